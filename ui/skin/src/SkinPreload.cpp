// The pictures read ahead: one read at a time, on its own thread; the readers
// take its results on the thread that started it.
#include <skin/SkinPreload.h>

#include <new>
#include <vector>

#include <skin/SkinImage.h>
#include <skin/SkinIni.h>

namespace {

// A read that has not ended by then is left to itself: the load reads its
// files as it would without it (a file that never ends reading, say).
const DWORD kWaitMilliseconds = 5000;

struct PreloadedImage {
    CString strPath;
    HBITMAP hBitmap;
};

struct PreloadedValue {
    CString strKey;
    CString strValue;
};

struct Preload {
    CString strPlainBmpPath;
    CString strSkinPath;
    CString strSection;
    struct Row {
        int nKey;
        bool bImage;  // a button or progress entry
    };
    std::vector<Row> rows;
    HANDLE hThread = nullptr;
    // Filled by the thread: the plain BMP once hPlainBmpRead is set, the rest
    // once the thread has ended.
    HANDLE hPlainBmpRead = nullptr;
    HBITMAP hPlainBmp = nullptr;
    SIZE plainBmpSize = {0, 0};
    std::vector<PreloadedValue> values;
    std::vector<PreloadedImage> images;
    CString strBackgroundPath;
    COLORREF crTransparent = 0;
    SkinPreloadedBackground background;
};

Preload* g_preload = nullptr;

DWORD WINAPI ReadPictures(LPVOID param) {
    Preload& p = *static_cast<Preload*>(param);
    if (!p.strPlainBmpPath.IsEmpty()) {
        CBitmap picture;
        if (LoadPlainBmpFile(p.strPlainBmpPath, picture, &p.plainBmpSize))
            p.hPlainBmp = static_cast<HBITMAP>(picture.Detach());
    }
    ::SetEvent(p.hPlainBmpRead);
    if (p.strSkinPath.IsEmpty()) return 0;
    const CString strDir = GetFileDirectory(p.strSkinPath);
    for (const Preload::Row& row : p.rows) {
        CString strKey;
        strKey.Format("%d", row.nKey);
        p.values.push_back({strKey, ReadIniString(p.strSection, strKey, "", p.strSkinPath)});
        if (!row.bImage) continue;
        // The file as the loaders cut it from the entry.
        CString strValue = p.values.back().strValue.Left(kSkinValueMax);
        if (strValue.IsEmpty()) continue;
        const CString strPath = strDir + NextToken(strValue);
        bool bRead = false;
        for (const PreloadedImage& image : p.images)
            bRead = bRead || image.strPath == strPath;
        CBitmap image;
        SIZE size;
        if (!bRead && LoadImageFile(strPath, image, &size))
            p.images.push_back({strPath, static_cast<HBITMAP>(image.Detach())});
    }
    p.values.push_back({"main", ReadIniString(p.strSection, "main", "", p.strSkinPath)});
    CString strValue = p.values.back().strValue;
    if (strValue.IsEmpty()) return 0;
    p.strBackgroundPath = strDir + NextToken(strValue);
    p.crTransparent = ParseColor(strValue);
    p.background.hBitmap =
        static_cast<HBITMAP>(::LoadImageA(nullptr, p.strBackgroundPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (p.background.hBitmap)
        p.background.hRegion =
            CreateRegionFromBitmap(p.background.hBitmap, p.crTransparent, &p.background.size);
    return 0;
}

// The read, once its thread has ended; null when there is none, or when it
// does not end in time (it is then dropped, and left to end by itself).
Preload* EndedPreload() {
    if (g_preload == nullptr || g_preload->hThread == nullptr) return g_preload;
    if (::WaitForSingleObject(g_preload->hThread, kWaitMilliseconds) != WAIT_OBJECT_0) {
        g_preload = nullptr;
        return nullptr;
    }
    ::CloseHandle(g_preload->hThread);
    g_preload->hThread = nullptr;
    return g_preload;
}

// Whatever no load took goes when the program ends.
struct PreloadEnd {
    ~PreloadEnd() { EndPreloadedPictures(); }
} g_end;

}  // namespace

void PreloadPictures(const CString& strPlainBmp, const CString& strSkinPath, const SkinDialogTable* pTable) {
    EndPreloadedPictures();
    const bool bSkin = !strSkinPath.IsEmpty() && pTable != nullptr;
    if (strPlainBmp.IsEmpty() && !bSkin) return;
    Preload* p = new (std::nothrow) Preload;
    if (p == nullptr) return;
    p->strPlainBmpPath = strPlainBmp;
    if (bSkin) {
        p->strSkinPath = strSkinPath;
        p->strSection.LoadString(pTable->nSectionId);
        for (int i = 0; i < pTable->nRowCount; ++i) {
            const SkinControlEntry& row = pTable->pRows[i];
            p->rows.push_back(
                {row.nLanguageKeyId, row.nSkinType == SKIN_BUTTON || row.nSkinType == SKIN_PROGRESS});
        }
    }
    p->hPlainBmpRead = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (p->hPlainBmpRead) p->hThread = ::CreateThread(nullptr, 0, ReadPictures, p, 0, nullptr);
    if (p->hThread == nullptr) {
        if (p->hPlainBmpRead) ::CloseHandle(p->hPlainBmpRead);
        delete p;
        return;
    }
    g_preload = p;
}

bool TakePreloadedPlainBmp(const CString& strPath, CBitmap& bitmap, SIZE* size) {
    Preload* p = g_preload;
    if (p == nullptr || p->strPlainBmpPath.IsEmpty() || p->strPlainBmpPath != strPath ||
        ::WaitForSingleObject(p->hPlainBmpRead, kWaitMilliseconds) != WAIT_OBJECT_0 ||
        p->hPlainBmp == nullptr)
        return false;
    bitmap.DeleteObject();
    bitmap.Attach(p->hPlainBmp);
    p->hPlainBmp = nullptr;
    if (size != nullptr) *size = p->plainBmpSize;
    return true;
}

HBITMAP TakePreloadedSkinImage(const CString& strPath) {
    Preload* p = EndedPreload();
    if (p == nullptr) return nullptr;
    for (PreloadedImage& image : p->images) {
        if (image.strPath != strPath || image.hBitmap == nullptr) continue;
        const HBITMAP hBitmap = image.hBitmap;
        image.hBitmap = nullptr;
        return hBitmap;
    }
    return nullptr;
}

bool TakePreloadedSkinValue(const CString& strSkinPath, const CString& strSection, const CString& strKey,
                            CString& strValue) {
    Preload* p = EndedPreload();
    if (p == nullptr || p->strSkinPath.IsEmpty() || p->strSkinPath != strSkinPath ||
        p->strSection != strSection)
        return false;
    for (const PreloadedValue& entry : p->values) {
        if (entry.strKey != strKey) continue;
        strValue = entry.strValue;
        return true;
    }
    return false;
}

bool TakePreloadedSkinBackground(const CString& strPath, COLORREF crTransparent,
                                 SkinPreloadedBackground& background) {
    Preload* p = EndedPreload();
    if (p == nullptr || p->background.hBitmap == nullptr || p->strBackgroundPath != strPath ||
        p->crTransparent != crTransparent)
        return false;
    background = p->background;
    p->background = SkinPreloadedBackground();
    return true;
}

void EndPreloadedPictures() {
    Preload* p = EndedPreload();
    if (p == nullptr) return;
    g_preload = nullptr;
    ::CloseHandle(p->hPlainBmpRead);
    if (p->hPlainBmp) ::DeleteObject(p->hPlainBmp);
    for (const PreloadedImage& image : p->images)
        if (image.hBitmap) ::DeleteObject(image.hBitmap);
    if (p->background.hBitmap) ::DeleteObject(p->background.hBitmap);
    if (p->background.hRegion) ::DeleteObject(p->background.hRegion);
    delete p;
}
