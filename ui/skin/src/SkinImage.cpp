#include <skin/SkinImage.h>

#include <mfclite/olecalls.h>
#include <olectl.h>

#include <cstring>
#include <vector>

namespace {

// A plain BMP file (a Windows 3 or later header, uncompressed, bottom-up rows,
// its colours and pixels within the file) made into a bitmap compatible with
// the screen, as the picture loader makes it from such a file, without
// starting COM for it. Null for every other file, which the picture loader reads.
HBITMAP DecodePlainBmp(const BYTE* data, DWORD size) {
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER header;
    if (size < sizeof(file) + sizeof(header)) return nullptr;
    std::memcpy(&file, data, sizeof(file));
    std::memcpy(&header, data + sizeof(file), sizeof(header));
    if (file.bfType != 0x4D42 || header.biSize < sizeof(header) || header.biCompression != BI_RGB ||
        header.biPlanes != 1 || header.biWidth <= 0 || header.biHeight <= 0)
        return nullptr;
    const WORD bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    const ULONGLONG colors = header.biClrUsed ? header.biClrUsed : (bits <= 8 ? 1u << bits : 0u);
    if (bits <= 8 && colors > (1u << bits)) return nullptr;
    const ULONGLONG infoBytes = header.biSize + colors * sizeof(RGBQUAD);
    const ULONGLONG stride = (static_cast<ULONGLONG>(header.biWidth) * bits + 31) / 32 * 4;
    if (sizeof(file) + infoBytes > size || file.bfOffBits >= size ||
        stride * static_cast<ULONGLONG>(header.biHeight) > size - file.bfOffBits)
        return nullptr;
    // The header and colours copied out: in the file they follow the 14-byte file header, unaligned.
    std::vector<DWORD> info(static_cast<size_t>((infoBytes + 3) / 4));
    std::memcpy(info.data(), data + sizeof(file), static_cast<size_t>(infoBytes));
    const BITMAPINFO* pInfo = reinterpret_cast<const BITMAPINFO*>(info.data());
    HDC hScreen = ::GetDC(nullptr);
    if (hScreen == nullptr) return nullptr;
    HBITMAP hBitmap =
        ::CreateDIBitmap(hScreen, &pInfo->bmiHeader, CBM_INIT, data + file.bfOffBits, pInfo, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, hScreen);
    return hBitmap;
}

// Any other picture through the system's picture loader: a copy of the
// bitmap it makes. The stream takes hGlobal over.
HBITMAP LoadPictureBitmap(HGLOBAL hGlobal, DWORD dwSize) {
    // The picture object needs COM on this thread; an initialisation that
    // fails because the thread chose another model still leaves COM usable.
    const HRESULT hrInit = ComInitialize();
    IStream* pStream = nullptr;
    HBITMAP hCopy = nullptr;
    if (SUCCEEDED(ComCreateStreamOnHGlobal(hGlobal, TRUE, &pStream))) {
        IPicture* pPicture = nullptr;
        if (SUCCEEDED(ComLoadPicture(pStream, static_cast<LONG>(dwSize), FALSE, IID_IPicture,
                                     reinterpret_cast<void**>(&pPicture))) &&
            pPicture != nullptr) {
            SHORT nType = PICTYPE_UNINITIALIZED;
            OLE_HANDLE hPicture = 0;
            if (SUCCEEDED(pPicture->get_Type(&nType)) && nType == PICTYPE_BITMAP &&
                SUCCEEDED(pPicture->get_Handle(&hPicture)) && hPicture != 0) {
                // The picture owns its bitmap and dies with it: keep a copy of our own.
                HBITMAP hPictureBitmap =
                    reinterpret_cast<HBITMAP>(static_cast<LONG_PTR>(static_cast<LONG>(hPicture)));
                hCopy = static_cast<HBITMAP>(::CopyImage(hPictureBitmap, IMAGE_BITMAP, 0, 0, 0));
            }
            pPicture->Release();
        }
        pStream->Release();
    } else {
        ::GlobalFree(hGlobal);
    }
    if (SUCCEEDED(hrInit)) ComUninitialize();
    return hCopy;
}

}  // namespace

namespace {

// The whole file in movable memory (what the picture loader's stream takes),
// or null when it cannot be read or is empty.
HGLOBAL ReadWholeFile(LPCTSTR lpszPath, DWORD& dwSize) {
    if (lpszPath == nullptr) return nullptr;
    HANDLE hFile =
        ::CreateFileA(lpszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return nullptr;
    dwSize = ::GetFileSize(hFile, nullptr);
    HGLOBAL hGlobal =
        (dwSize != 0 && dwSize != INVALID_FILE_SIZE) ? ::GlobalAlloc(GMEM_MOVEABLE, dwSize) : nullptr;
    bool bRead = false;
    if (hGlobal != nullptr) {
        void* pData = ::GlobalLock(hGlobal);
        DWORD dwRead = 0;
        bRead = pData != nullptr && ::ReadFile(hFile, pData, dwSize, &dwRead, nullptr) && dwRead == dwSize;
        ::GlobalUnlock(hGlobal);
    }
    ::CloseHandle(hFile);
    if (!bRead && hGlobal != nullptr) {
        ::GlobalFree(hGlobal);
        hGlobal = nullptr;
    }
    return hGlobal;
}

HBITMAP DecodePlainBmp(HGLOBAL hGlobal, DWORD dwSize) {
    HBITMAP hBitmap = nullptr;
    if (const void* pData = ::GlobalLock(hGlobal)) {
        hBitmap = DecodePlainBmp(static_cast<const BYTE*>(pData), dwSize);
        ::GlobalUnlock(hGlobal);
    }
    return hBitmap;
}

// Makes bitmap hold hLoaded (its old bitmap deleted) and size its size.
bool TakeBitmap(HBITMAP hLoaded, CBitmap& bitmap, SIZE* size) {
    if (hLoaded == nullptr) return false;
    BITMAP bm;
    if (!::GetObjectA(hLoaded, sizeof(bm), &bm)) {
        ::DeleteObject(hLoaded);
        return false;
    }
    bitmap.DeleteObject();
    bitmap.Attach(hLoaded);
    if (size != nullptr) {
        size->cx = bm.bmWidth;
        size->cy = bm.bmHeight;
    }
    return true;
}

}  // namespace

SharedBitmap ShareBitmap(HBITMAP hBitmap) {
    if (hBitmap == nullptr) return SharedBitmap();
    return SharedBitmap(hBitmap, [](HBITMAP h) { ::DeleteObject(h); });
}

bool LoadImageFile(LPCTSTR lpszPath, CBitmap& bitmap, SIZE* size) {
    DWORD dwSize = 0;
    HGLOBAL hGlobal = ReadWholeFile(lpszPath, dwSize);
    if (hGlobal == nullptr) return false;
    HBITMAP hLoaded = DecodePlainBmp(hGlobal, dwSize);
    if (hLoaded != nullptr)
        ::GlobalFree(hGlobal);
    else
        hLoaded = LoadPictureBitmap(hGlobal, dwSize);
    return TakeBitmap(hLoaded, bitmap, size);
}

bool LoadPlainBmpFile(LPCTSTR lpszPath, CBitmap& bitmap, SIZE* size) {
    DWORD dwSize = 0;
    HGLOBAL hGlobal = ReadWholeFile(lpszPath, dwSize);
    if (hGlobal == nullptr) return false;
    HBITMAP hLoaded = DecodePlainBmp(hGlobal, dwSize);
    ::GlobalFree(hGlobal);
    return TakeBitmap(hLoaded, bitmap, size);
}

BOOL CopyBitmapRect(CDC* pDC, CBitmap& target, CBitmap& source, int left, int top, int right, int bottom) {
    const int width = right - left;
    const int height = bottom - top;
    if (source.m_hObject == nullptr || width <= 0 || height <= 0) return FALSE;
    CDC dcSource, dcTarget;
    if (!dcSource.CreateCompatibleDC(pDC) || !dcTarget.CreateCompatibleDC(pDC)) return FALSE;
    // A re-skin copies into a target that still holds the last skin's bitmap.
    target.DeleteObject();
    if (!target.CreateCompatibleBitmap(pDC, width, height)) return FALSE;
    HGDIOBJ hOldSource = ::SelectObject(dcSource, source.m_hObject);
    HGDIOBJ hOldTarget = ::SelectObject(dcTarget, target.m_hObject);
    const BOOL bCopied = dcTarget.BitBlt(0, 0, width, height, &dcSource, left, top, SRCCOPY);
    ::SelectObject(dcSource, hOldSource);
    ::SelectObject(dcTarget, hOldTarget);
    return bCopied;
}

namespace {

// Collects the opaque runs of a scan, one rectangle per run, and turns them
// into a region. The rectangles go to the system in blocks: one region of
// thousands of rectangles is more than some systems make.
class RunCollector {
public:
    explicit RunCollector(size_t nFlushAt = 2000) : m_nFlushAt(nFlushAt) {}
    ~RunCollector() {
        if (m_hRegion) ::DeleteObject(m_hRegion);
    }

    void Pixel(bool bOpaque, int x, int y) {
        if (bOpaque && m_nRunStart < 0) {
            m_nRunStart = x;
        } else if (!bOpaque && m_nRunStart >= 0) {
            Add(m_nRunStart, y, x);
            m_nRunStart = -1;
        }
    }
    void EndRow(int width, int y) {
        if (m_nRunStart >= 0) Add(m_nRunStart, y, width);
        m_nRunStart = -1;
    }
    // The region of every run; the caller owns it. Null when a part of it
    // could not be made: a region that missed opaque parts would cut them off.
    HRGN Finish() {
        Flush();
        if (m_bFailed) return nullptr;
        if (m_hRegion == nullptr) m_hRegion = ::CreateRectRgn(0, 0, 0, 0);
        HRGN hResult = m_hRegion;
        m_hRegion = nullptr;
        return hResult;
    }

private:
    void Add(int left, int y, int right) {
        m_rects.push_back(RECT{left, y, right, y + 1});
        if (m_rects.size() >= m_nFlushAt) Flush();
    }
    // Merges the collected rectangles into the region.
    void Flush() {
        if (m_rects.empty()) return;
        std::vector<BYTE> data(sizeof(RGNDATAHEADER) + m_rects.size() * sizeof(RECT));
        RGNDATAHEADER header = {};
        header.dwSize = sizeof(RGNDATAHEADER);
        header.iType = RDH_RECTANGLES;
        header.nCount = static_cast<DWORD>(m_rects.size());
        header.nRgnSize = static_cast<DWORD>(m_rects.size() * sizeof(RECT));
        header.rcBound = m_rects.front();
        for (const RECT& r : m_rects)
            UnionRect(&header.rcBound, &header.rcBound, &r);
        std::memcpy(data.data(), &header, sizeof(header));
        std::memcpy(data.data() + sizeof(header), m_rects.data(), m_rects.size() * sizeof(RECT));
        HRGN hPart = ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                       reinterpret_cast<RGNDATA*>(data.data()));
        m_rects.clear();
        if (hPart == nullptr) {
            m_bFailed = true;
            return;
        }
        if (m_hRegion == nullptr) {
            m_hRegion = hPart;
        } else {
            if (::CombineRgn(m_hRegion, m_hRegion, hPart, RGN_OR) == ERROR) m_bFailed = true;
            ::DeleteObject(hPart);
        }
    }

    size_t m_nFlushAt;
    std::vector<RECT> m_rects;
    HRGN m_hRegion = nullptr;
    int m_nRunStart = -1;
    bool m_bFailed = false;
};

// The colour in the byte order of a DIB pixel (blue in the low byte).
DWORD PixelOrder(COLORREF cr) {
    return (static_cast<DWORD>(GetRValue(cr)) << 16) | (static_cast<DWORD>(GetGValue(cr)) << 8) |
           GetBValue(cr);
}

// An 8-bit channel value placed into the bits of mask.
DWORD Pack(BYTE value, DWORD mask) {
    if (mask == 0) return 0;
    int shift = 0, bits = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    while (shift + bits < 32 && (mask & (1u << (shift + bits))))
        ++bits;
    const DWORD v =
        bits >= 8 ? static_cast<DWORD>(value) << (bits - 8) : static_cast<DWORD>(value) >> (8 - bits);
    return (v << shift) & mask;
}

}  // namespace

HRGN CreateRegionFromBitmap(HBITMAP hBitmap, COLORREF crTransparent, SIZE* size) {
    BITMAP bm;
    if (hBitmap == nullptr || !::GetObjectA(hBitmap, sizeof(bm), &bm)) return nullptr;
    const int width = bm.bmWidth;
    const int height = bm.bmHeight;
    if (size != nullptr) {
        size->cx = width;
        size->cy = height;
    }

    // The pixels are read in one of four layouts: 8 bits compare the palette
    // colours, 16 bits are read as 5-6-5 whatever the bitmap's own layout (so
    // that the key packed 5-6-5 can match a 5-5-5 bitmap), 24 bits as three
    // bytes, and every other depth (1 and 4 bits included) as 32 bits.
    int nBits = bm.bmBitsPixel * bm.bmPlanes;
    if (nBits != 8 && nBits != 16 && nBits != 24) nBits = 32;

    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(nBits);
    info.header.biCompression = BI_RGB;
    if (nBits == 16) {
        info.header.biCompression = BI_BITFIELDS;
        DWORD* masks = reinterpret_cast<DWORD*>(info.colors);
        masks[0] = 0xF800;
        masks[1] = 0x07E0;
        masks[2] = 0x001F;
    }
    const size_t stride = ((static_cast<size_t>(width) * nBits + 31) / 32) * 4;
    std::vector<BYTE> bits(stride * static_cast<size_t>(height > 0 ? height : 0));

    HDC hIC = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    if (hIC == nullptr) return nullptr;
    const int nRows = bits.empty() ? 0
                                   : ::GetDIBits(hIC, hBitmap, 0, static_cast<UINT>(height), bits.data(),
                                                 reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ::DeleteDC(hIC);
    if (nRows != height) return nullptr;

    const DWORD key = PixelOrder(crTransparent);
    // The key packed as the 16-bit pixels are: in the layout asked for, or in
    // the one the system reports back when it keeps the bitmap's own.
    const DWORD* masks = reinterpret_cast<const DWORD*>(info.colors);
    const WORD key16 = info.header.biCompression == BI_BITFIELDS && masks[0] != 0
                           ? static_cast<WORD>(Pack(GetRValue(crTransparent), masks[0]) |
                                               Pack(GetGValue(crTransparent), masks[1]) |
                                               Pack(GetBValue(crTransparent), masks[2]))
                           : static_cast<WORD>(Pack(GetRValue(crTransparent), 0x7C00) |
                                               Pack(GetGValue(crTransparent), 0x03E0) |
                                               Pack(GetBValue(crTransparent), 0x001F));
    RunCollector runs;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = bits.data() + stride * static_cast<size_t>(height - 1 - y);  // bottom-up rows
        for (int x = 0; x < width; ++x) {
            bool bOpaque;
            switch (nBits) {
                case 8: {
                    const RGBQUAD& q = info.colors[row[x]];
                    bOpaque = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue) != (crTransparent & 0xFFFFFF);
                    break;
                }
                case 16:
                    bOpaque = static_cast<WORD>(row[2 * x] | (row[2 * x + 1] << 8)) != key16;
                    break;
                case 24: {
                    const BYTE* p = row + 3 * x;
                    bOpaque = static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16)) != key;
                    break;
                }
                default: {
                    // The fourth byte is padding (or alpha): the colour is in the other three.
                    const BYTE* p = row + 4 * x;
                    bOpaque = static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16)) != key;
                    break;
                }
            }
            runs.Pixel(bOpaque, x, y);
        }
        runs.EndRow(width, y);
    }
    return runs.Finish();
}

HRGN CreateRegionFromBitmapRange(HBITMAP hBitmap, COLORREF crLow, COLORREF crTolerance, SIZE* size) {
    BITMAP bm;
    if (hBitmap == nullptr || !::GetObjectA(hBitmap, sizeof(bm), &bm)) return nullptr;
    HDC hMemDC = ::CreateCompatibleDC(nullptr);
    if (hMemDC == nullptr) return nullptr;
    const int width = bm.bmWidth;
    const int height = bm.bmHeight;
    if (size != nullptr) {
        size->cx = width;
        size->cy = height;
    }

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pvBits = nullptr;
    HBITMAP hSection = ::CreateDIBSection(hMemDC, &info, DIB_RGB_COLORS, &pvBits, nullptr, 0);
    if (hSection == nullptr) {
        ::DeleteDC(hMemDC);
        return nullptr;
    }
    HGDIOBJ hOldSection = ::SelectObject(hMemDC, hSection);
    HDC hSourceDC = ::CreateCompatibleDC(hMemDC);
    HGDIOBJ hOldSource = ::SelectObject(hSourceDC, hBitmap);
    ::BitBlt(hMemDC, 0, 0, width, height, hSourceDC, 0, 0, SRCCOPY);
    ::SelectObject(hSourceDC, hOldSource);
    ::DeleteDC(hSourceDC);
    ::GdiFlush();

    auto high = [](BYTE low, BYTE tolerance) {
        return static_cast<BYTE>(low + tolerance > 255 ? 255 : low + tolerance);
    };
    const BYTE lr = GetRValue(crLow), lg = GetGValue(crLow), lb = GetBValue(crLow);
    const BYTE hr = high(lr, GetRValue(crTolerance)), hg = high(lg, GetGValue(crTolerance)),
               hb = high(lb, GetBValue(crTolerance));
    RunCollector runs;
    const DWORD* pixels = static_cast<const DWORD*>(pvBits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const DWORD p = pixels[static_cast<size_t>(y) * width + x];
            const BYTE r = static_cast<BYTE>(p >> 16), g = static_cast<BYTE>(p >> 8),
                       b = static_cast<BYTE>(p);
            const bool bTransparent = r >= lr && r <= hr && g >= lg && g <= hg && b >= lb && b <= hb;
            runs.Pixel(!bTransparent, x, y);
        }
        runs.EndRow(width, y);
    }
    ::SelectObject(hMemDC, hOldSection);
    ::DeleteObject(hSection);
    ::DeleteDC(hMemDC);
    return runs.Finish();
}
