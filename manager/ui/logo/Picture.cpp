/*
 * Loads pictures through the system's OLE picture loader and draws, measures or saves them.
 * LoadFromFile reads the whole file and passes it to LoadFromBuffer, which wraps a copy in a
 * stream for the loader. The picture's HIMETRIC extents then become pixels, and a trial draw
 * decides whether it is kept. Both stretched draws end in Render, which reports failure only by
 * its return value. The pixel size is set by LoadFromFile or UpdateSizeOnDC, not by
 * LoadFromBuffer.
 */
#include "Picture.h"

#include <mfclite/olecalls.h>

#include <cstring>
#include <new>

const char CPicture::kErrorCaption[] = "CPicture Error";

namespace {

const char kNoMemory[] = "Can not allocate enough memory\t";
const char kNoInterface[] = "IPicture interface is not supported\t";
// A HIMETRIC unit is 0.01 mm, so an inch of 25.4 mm has 2540.
const int kHimetricPerInch = 2540;
const int kScreenDpi = 96;

// The boxes are in English whatever the program's language.
void ShowError(LPCSTR text) {
    AfxShowMessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, text,
                      CPicture::kErrorCaption, MB_ICONHAND);
}

void ShowFileError(CFileException& error) {
    char text[256] = {};
    // Without a system text the box shows the file's name, cut to 255 characters and the
    // terminator.
    if (!error.GetErrorMessage(text, sizeof(text))) lstrcpynA(text, error.m_strFileName, sizeof(text));
    ShowError(text);
}

// The OLE picture loader, OLEPRO32.DLL's ordinal 251, loaded once for the
// life of the program (the pictures it makes use its code).
typedef HRESULT(WINAPI* PictureLoader)(LPSTREAM, LONG, BOOL, REFIID, LPVOID*);
PictureLoader GetPictureLoader() {
    // A failed lookup is remembered too: later calls return the same null without trying again.
    static const PictureLoader loader = []() -> PictureLoader {
        HMODULE module = ::LoadLibraryA("OLEPRO32.DLL");
        if (!module) return nullptr;
        return reinterpret_cast<PictureLoader>(
            reinterpret_cast<void*>(::GetProcAddress(module, MAKEINTRESOURCEA(251))));
    }();
    return loader;
}

}  // namespace

CPicture::CPicture() = default;

CPicture::~CPicture() {
    if (picture) FreePicture();
}

void CPicture::FreePicture() {
    if (picture) picture->Release();
    picture = nullptr;
    height = size = width = 0;
}

CSize CPicture::GetHimetricSize() const {
    OLE_XSIZE_HIMETRIC cx = 0;
    OLE_YSIZE_HIMETRIC cy = 0;
    if (picture) {
        picture->get_Width(&cx);
        picture->get_Height(&cy);
    }
    return CSize(cx, cy);
}

BOOL CPicture::LoadFromFile(LPCSTR path) {
    // The old picture goes first, so a failed load leaves the object empty instead of showing the
    // previous file.
    FreePicture();
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        ShowFileError(error);
        return FALSE;
    }
    const DWORD length = file.GetLength();
    // The loader takes a signed byte count; a file beyond that is no picture we could show.
    if (length > 0x7FFFFFFF) {
        ShowError(kNoMemory);
        return FALSE;
    }
    BYTE* buffer = new (std::nothrow) BYTE[length ? length : 1];
    if (!buffer) {
        ShowError(kNoMemory);
        return FALSE;
    }
    // A read that fails or comes up short would hand the loader part of a file.
    BOOL read = FALSE;
    try {
        read = file.Read(buffer, length) == length;
    } catch (CFileException* e) {
        ShowFileError(*e);
        e->Delete();
        delete[] buffer;
        return FALSE;
    }
    // The return value is not needed: whether picture is set tells the result, also when the read
    // came up short.
    if (read) LoadFromBuffer(buffer, static_cast<int>(length));
    // Abort closes the file without throwing, so the buffer below is still freed.
    file.Abort();
    delete[] buffer;

    // Set even when the data proves to be no picture; only the failed trial draw below resets it
    // to 0.
    size = static_cast<int>(length);
    if (!picture) {
        height = width = 0;
        return FALSE;
    }
    const CSize himetric = GetHimetricSize();
    // MulDiv rounds to the nearest pixel: 1000 units give 1000 * 96 / 2540 = 37.8, so 38.
    height = MulDiv(himetric.cy, kScreenDpi, kHimetricPerInch);
    width = MulDiv(himetric.cx, kScreenDpi, kHimetricPerInch);
    // Drawing says nothing when it fails (it runs from WM_PAINT, where a box
    // would repaint its owner and fail again): a picture that cannot be drawn
    // is told once, here.
    if (!CanRender()) {
        // Released before the box opens, because the box runs a message loop and a paint handled
        // meanwhile must find no picture.
        FreePicture();
        ShowError(kNoMemory);
        return FALSE;
    }
    return TRUE;
}

// Draws at full size onto a 1 by 1 bitmap: the DC clips the rest, so a renderer's failure shows
// without a large canvas. Tiny pictures fail at once, since 13 HIMETRIC units round to 0 pixels.
BOOL CPicture::CanRender() {
    if (width <= 0 || height <= 0) return FALSE;
    CDC screen;
    // This DC comes from GetDC, so it has to be detached for ReleaseDC; left attached, the CDC
    // destructor would call DeleteDC on it.
    screen.Attach(::GetDC(nullptr));
    CDC memory;
    CBitmap canvas;
    BOOL drawn = FALSE;
    if (memory.CreateCompatibleDC(&screen) && canvas.CreateCompatibleBitmap(&screen, 1, 1)) {
        CBitmap* previous = memory.SelectObject(&canvas);
        const CRect whole(0, 0, width, height);
        drawn = Render(&memory, &whole);
        // The canvas is destroyed before the memory DC, and a bitmap still selected into a DC
        // cannot be deleted.
        memory.SelectObject(previous);
    }
    ::ReleaseDC(nullptr, screen.Detach());
    return drawn;
}

// The loader writes straight into picture without releasing what it held, so call FreePicture
// first, as LoadFromFile does.
BOOL CPicture::LoadFromBuffer(const BYTE* data, int bytes) {
    if (bytes < 0) bytes = 0;
    // A movable block of zero bytes cannot be locked, so empty data still gets one byte.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes ? bytes : 1);
    if (!memory) {
        ShowError(kNoMemory);
        return FALSE;
    }
    if (void* target = ::GlobalLock(memory)) {
        if (bytes) memcpy(target, data, bytes);
        ::GlobalUnlock(memory);
    }
    IStream* stream = nullptr;
    if (FAILED(ComCreateStreamOnHGlobal(memory, TRUE, &stream)) || !stream) {
        ::GlobalFree(memory);
        return FALSE;
    }
    // The stream owns the memory from here on: releasing it frees both.
    PictureLoader load = GetPictureLoader();
    // A missing loader is turned into E_NOINTERFACE and so ends in the same box as a loader that
    // lacks the interface.
    const HRESULT result =
        load ? load(stream, bytes, FALSE, IID_IPicture, reinterpret_cast<LPVOID*>(&picture)) : E_NOINTERFACE;
    stream->Release();
    if (result == E_NOINTERFACE) {
        if (picture) picture->Release();
        picture = nullptr;
        ShowError(kNoInterface);
        return FALSE;
    }
    // A loader that failed may still have written to the pointer.
    if (FAILED(result) && picture) {
        picture->Release();
        picture = nullptr;
    }
    return TRUE;
}

BOOL CPicture::Render(CDC* pDC, LPCRECT rect) {
    if (!pDC || !pDC->GetSafeHdc() || !picture || !rect) return FALSE;
    const CSize himetric = GetHimetricSize();
    // HIMETRIC y runs upwards and pixels run downwards, so the source starts at the full height
    // and has a negative height; otherwise the picture would be upside down.
    if (FAILED(picture->Render(pDC->GetSafeHdc(), rect->left, rect->top, rect->right - rect->left,
                               rect->bottom - rect->top, 0, himetric.cy, himetric.cx, -himetric.cy, rect)))
        return FALSE;
    return TRUE;
}

// The picture's pixels come from this DC's resolution, not the stored width and height. With
// baseWidth 10, scaleX 2 and a picture 2540 units wide at 96 dpi, the result is 10 + 2 * 96 = 202
// pixels wide.
BOOL CPicture::RenderScaled(CDC* pDC, int x, int y, int baseWidth, int baseHeight, int scaleX, int scaleY) {
    if (!pDC || !pDC->GetSafeHdc() || !picture) return FALSE;
    const CSize himetric = GetHimetricSize();
    const int pixelsX = MulDiv(himetric.cx, pDC->GetDeviceCaps(LOGPIXELSX), kHimetricPerInch);
    const int pixelsY = MulDiv(himetric.cy, pDC->GetDeviceCaps(LOGPIXELSY), kHimetricPerInch);
    const CRect bounds(x, y, x + baseWidth + scaleX * pixelsX, y + baseHeight + scaleY * pixelsY);
    return Render(pDC, &bounds);
}

// Independent of the loaded picture, which may be absent.
BOOL CPicture::DrawBitmapResource(CDC* pDC, UINT bitmapId, int x, int y) {
    if (!pDC || !pDC->GetSafeHdc()) return FALSE;
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId)) return FALSE;
    BITMAP info = {};
    bitmap.GetBitmap(&info);
    CDC memory;
    if (!memory.CreateCompatibleDC(pDC)) return FALSE;
    CBitmap* previous = memory.SelectObject(&bitmap);
    const BOOL drawn = pDC->BitBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
    return drawn;
}

BOOL CPicture::SaveAsBitmap(LPCSTR path) {
    if (!picture) return FALSE;
    // The picture writes its data into a stream in memory, and the file gets
    // exactly the bytes it wrote.
    IStream* stream = nullptr;
    if (FAILED(ComCreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream) {
        ShowError(kNoMemory);
        return FALSE;
    }
    LONG written = 0;
    // Borrowed from the stream, which still owns it: unlock it before the stream is released, and
    // do not free it here.
    HGLOBAL memory = nullptr;
    if (FAILED(picture->SaveAsFile(stream, TRUE, &written)) || written <= 0 ||
        FAILED(ComGetHGlobalFromStream(stream, &memory))) {
        stream->Release();
        ShowError(kNoMemory);
        return FALSE;
    }
    const BYTE* bytes = static_cast<const BYTE*>(::GlobalLock(memory));
    // The block may be larger than the data, so written, not the block's size, sets how much goes
    // to the file.
    if (!bytes || ::GlobalSize(memory) < static_cast<SIZE_T>(written)) {
        if (bytes) ::GlobalUnlock(memory);
        stream->Release();
        ShowError(kNoMemory);
        return FALSE;
    }
    BOOL saved = FALSE;
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error)) {
        ShowFileError(error);
    } else {
        try {
            file.Write(bytes, static_cast<UINT>(written));
            // Closed inside the try block, so an error on closing also counts as a failed save.
            file.Close();
            saved = TRUE;
        } catch (CFileException* e) {
            // A disk that fills up must not leave a cut-off file that looks saved.
            ShowFileError(*e);
            e->Delete();
            // The handle must be closed before the file can be deleted. As modeCreate has already
            // emptied any earlier file at path, that one is lost too.
            file.Abort();
            ::DeleteFileA(path);
        }
    }
    ::GlobalUnlock(memory);
    stream->Release();
    return saved;
}

// Replaces the 96 dpi size from LoadFromFile: 2540 units become 120 pixels on a 120 dpi screen but
// stay 96 when printing. Without a DC the size becomes 0 while the picture is kept.
BOOL CPicture::UpdateSizeOnDC(CDC* pDC) {
    if (!pDC || !picture) {
        height = width = 0;
        return FALSE;
    }
    const CSize himetric = GetHimetricSize();
    const int dpiX = pDC->IsPrinting() ? kScreenDpi : pDC->GetDeviceCaps(LOGPIXELSX);
    const int dpiY = pDC->IsPrinting() ? kScreenDpi : pDC->GetDeviceCaps(LOGPIXELSY);
    width = MulDiv(himetric.cx, dpiX, kHimetricPerInch);
    height = MulDiv(himetric.cy, dpiY, kHimetricPerInch);
    return TRUE;
}
