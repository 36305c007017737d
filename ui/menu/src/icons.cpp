// Icon sets and the library-wide list of them.
#include "menu/icons.h"

#include "menu/options.h"

#include <cstring>

// Image lists here are kept in groups of three: for the ID at position k, image 3k is the normal
// picture, 3k + 1 the darkened and 3k + 2 the faded one. CNewMenuIcons loads a whole strip of
// plain pictures and then expands it once with BuildVariants, while CNewMenuBitmaps grows by one
// group at a time. Sets are reference counted, and a library-wide list lets menus find a loaded
// set again without owning it.
IMPLEMENT_DYNAMIC(CNewMenuIcons, CObject)
IMPLEMENT_DYNAMIC(CNewMenuBitmaps, CNewMenuIcons)

static const UINT kListFlags = ILC_COLORDDB | ILC_MASK;

// Returns a reference to the pointer, so that the functions below can both create the list and
// reset it.
static CObList*& IconSetList() {
    static CObList* list = nullptr;
    return list;
}

// With bCreate FALSE the result may be null. Release asks this way so that dropping a set after
// the list is gone does not create a new one.
CObList* MenuIconSetList(BOOL bCreate) {
    CObList*& list = IconSetList();
    if (!list && bCreate)
        list = new CObList(10);
    return list;
}

void DeleteMenuIconSetList() {
    CObList*& list = IconSetList();
    // The sets belong to the item records that still hold them; Release
    // deletes them later without the list.
    delete list;
    // The null tells a later Release that there is no list to search.
    list = nullptr;
}

// Resource names made by MAKEINTRESOURCE are small numbers in a pointer. They must not be read as
// strings or freed.
static bool IsIntResource(LPCTSTR name) {
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}

// ---------------------------------------------------------------------------

CNewMenuIcons::CNewMenuIcons() = default;

CNewMenuIcons::~CNewMenuIcons() {
    SetResourceName(nullptr);
}

int CNewMenuIcons::AddRef() {
    return ++m_dwRefCount;
}

// Takes the set out of the shared list before deleting it, so no later search meets a dead
// pointer. After a return of 0 the caller must not touch the set.
int CNewMenuIcons::Release() {
    int count = --m_dwRefCount;
    if (count <= 0) {
        if (CObList* list = MenuIconSetList(FALSE)) {
            if (POSITION pos = list->Find(this))
                list->RemoveAt(pos);
        }
        delete this;
        return 0;
    }
    return count;
}

// Stores a number as it is and a string as an owned copy. The old copy is freed before the new
// name is read, so the argument must not be the stored string itself.
void CNewMenuIcons::SetResourceName(LPCTSTR lpszResourceName) {
    if (m_lpszResourceName && !IsIntResource(m_lpszResourceName))
        delete[] const_cast<char*>(m_lpszResourceName);
    m_lpszResourceName = nullptr;
    if (!lpszResourceName || IsIntResource(lpszResourceName)) {
        m_lpszResourceName = lpszResourceName;
        return;
    }
    size_t n = strlen(lpszResourceName);
    char* copy = new char[n + 1];
    memcpy(copy, lpszResourceName, n + 1);
    m_lpszResourceName = copy;
}

BOOL CNewMenuIcons::GetIconSize(int* pWidth, int* pHeight) const {
    int cx = 0, cy = 0;
    if (!m_IconsList.GetSafeHandle() || !::ImageList_GetIconSize(m_IconsList.GetSafeHandle(), &cx, &cy))
        return FALSE;
    if (pWidth)
        *pWidth = cx;
    if (pHeight)
        *pHeight = cy;
    return TRUE;
}

CSize CNewMenuIcons::GetIconSize() const {
    int cx = 0, cy = 0;
    if (!GetIconSize(&cx, &cy))
        return CSize(0, 0);
    return CSize(cx, cy);
}

// Returns an image index, not a position in m_IDs: the ID at position 3 gives 9. The search runs
// from the end, so the last of several equal IDs wins.
int CNewMenuIcons::FindIndex(UINT nID) const {
    for (INT_PTR k = m_IDs.GetSize() - 1; k >= 0; --k) {
        if (m_IDs[k] == nID)
            return static_cast<int>(3 * k);
    }
    return -1;
}

// Drops all images but leaves m_IDs alone; the caller has to bring the two back into step.
BOOL CNewMenuIcons::CreateList(int cx, int cy) {
    m_IconsList.DeleteImageList();
    return m_IconsList.Create(cx, cy, kListFlags, 0, 10);
}

// Fills the list with plain pictures only, so BuildVariants must follow before FindIndex results
// fit. If the resource cannot be loaded, the old list stays as it was.
BOOL CNewMenuIcons::LoadBitmap(int nWidth, int nHeight, LPCTSTR lpszResourceName, HINSTANCE hInst) {
    m_nColors = 0;
    HBITMAP hBitmap = LoadBitmapResource(lpszResourceName, hInst, &m_nColors);
    if (!hBitmap)
        return FALSE;
    CreateList(nWidth, nHeight);
    CBitmap bitmap;
    // The wrapper owns the handle from here and deletes it on return; the image list keeps its own
    // copy of the pixels.
    bitmap.Attach(hBitmap);
    m_IconsList.Add(&bitmap, m_crTransparent);
    // A bitmap narrower than one icon adds nothing, though the list may
    // still answer with an index.
    return m_IconsList.GetImageCount() > 0;
}

BOOL CNewMenuIcons::LoadToolBar(LPCTSTR lpszResourceName, HINSTANCE hInst) {
    SetResourceName(lpszResourceName);
    m_hInst = hInst;
    HINSTANCE resources = AfxGetResourceHandle();
    // The given module is searched first, then the application's resource module. The picture is
    // later loaded from the module where the toolbar was found.
    HINSTANCE search = hInst ? hInst : resources;
    HRSRC res = ::FindResourceA(search, lpszResourceName, MAKEINTRESOURCE(241));
    if (!res && search != resources) {
        search = resources;
        res = ::FindResourceA(search, lpszResourceName, MAKEINTRESOURCE(241));
    }
    if (!res)
        return FALSE;
    HGLOBAL global = ::LoadResource(search, res);
    if (!global)
        return FALSE;
    auto* words = static_cast<const WORD*>(::LockResource(global));
    DWORD size = ::SizeofResource(search, res);
    if (!words || size < 8)
        return FALSE;
    WORD count = words[3];
    // The header takes four words and each entry one more, so five entries need at least 18 bytes.
    // This keeps the loop below inside the resource.
    if (size < 8u + 2u * count)
        return FALSE;
    BOOL result = FALSE;
    if (LoadBitmap(words[1], words[2], lpszResourceName, search)) {
        m_IDs.RemoveAll();
        for (WORD i = 0; i < count; ++i) {
            // Zero entries are separators and have no picture in the strip. Skipping them keeps
            // the k-th ID next to the k-th picture.
            if (words[4 + i] != 0) {
                m_IDs.Add(words[4 + i]);
                result = TRUE;
            }
        }
    }
    BuildVariants();
    return result;
}

// The table holds the bitmap's resource number, the icon width and height, and then the command
// IDs, which must end with a zero.
BOOL CNewMenuIcons::LoadToolBar(const WORD* pToolInfo, COLORREF crTransparent) {
    if (!pToolInfo)
        return FALSE;
    // Must be set before LoadBitmap, which uses it to build the masks.
    m_crTransparent = crTransparent;
    if (!LoadBitmap(pToolInfo[1], pToolInfo[2], MAKEINTRESOURCE(pToolInfo[0]), nullptr))
        return FALSE;
    SetResourceName(MAKEINTRESOURCE(pToolInfo[0]));
    m_IDs.RemoveAll();
    for (const WORD* id = pToolInfo + 3; *id; ++id)
        m_IDs.Add(*id);
    BuildVariants();
    return m_IDs.GetSize() > 0;
}

BOOL CNewMenuIcons::LoadBitmap(HBITMAP hBitmap, int nWidth, int nHeight, const UINT* pID,
                               COLORREF crTransparent) {
    m_nColors = 0;
    BITMAP bm;
    if (!hBitmap || !::GetObjectA(hBitmap, sizeof(bm), &bm))
        return FALSE;
    m_crTransparent = crTransparent;
    // Kept only so that IsSameBitmap can recognise the handle; the caller's bitmap is neither
    // changed nor deleted.
    m_hBitmap = hBitmap;
    CreateList(nWidth, nHeight);
    CBitmap copy;
    // Works on a copy because the CBitmap deletes whatever it holds when it goes.
    copy.Attach(static_cast<HBITMAP>(::CopyImage(hBitmap, IMAGE_BITMAP, 0, 0, 0)));
    if (copy.GetSafeHandle())
        m_IconsList.Add(&copy, crTransparent);
    m_IDs.RemoveAll();
    for (const UINT* id = pID; id && *id; ++id)
        m_IDs.Add(*id);
    BuildVariants();
    return m_IDs.GetSize() > 0;
}

BOOL CNewMenuIcons::IsSameResource(LPCTSTR lpszResourceName, HINSTANCE hInst) const {
    if (hInst != m_hInst || !lpszResourceName || !m_lpszResourceName)
        return FALSE;
    // Numbers compare by value and strings by content. A number against a string must be ruled out
    // first, since strcmp would read the number as an address.
    bool a = IsIntResource(lpszResourceName), b = IsIntResource(m_lpszResourceName);
    if (a != b)
        return FALSE;
    if (a)
        return lpszResourceName == m_lpszResourceName;
    return strcmp(lpszResourceName, m_lpszResourceName) == 0;
}

BOOL CNewMenuIcons::IsSameTable(const WORD* pToolInfo, COLORREF crTransparent) const {
    if (crTransparent != m_crTransparent || !pToolInfo || pToolInfo[0] == 0 ||
        m_lpszResourceName != MAKEINTRESOURCE(pToolInfo[0]))
        return FALSE;
    const WORD* ids = pToolInfo + 3;
    for (INT_PTR k = 0; k < m_IDs.GetSize(); ++k) {
        // The test for zero stops at the end of the caller's table, so a table shorter than the
        // set is refused and not read past its end.
        if (ids[k] == 0 || ids[k] != m_IDs[k])
            return FALSE;
    }
    return TRUE;
}

BOOL CNewMenuIcons::IsSameBitmap(HBITMAP hBitmap, int nWidth, int nHeight, const UINT* pID) const {
    if (!pID || hBitmap != m_hBitmap)
        return FALSE;
    CSize size = GetIconSize();
    if (size.cx != nWidth || size.cy != nHeight)
        return FALSE;
    for (INT_PTR k = 0; k < m_IDs.GetSize(); ++k) {
        if (pID[k] == 0 || pID[k] != m_IDs[k])
            return FALSE;
    }
    return TRUE;
}

// Loads the pictures again and rebuilds the variants, while IDs and image indexes stay valid. Sets
// made from a bitmap handle have no resource name and are left alone.
void CNewMenuIcons::Reload() {
    int cx, cy;
    if (!m_lpszResourceName || !GetIconSize(&cx, &cy))
        return;
    if (LoadBitmap(cx, cy, m_lpszResourceName, m_hInst))
        BuildVariants();
}

// Turns a list of plain pictures into groups of three. It must run just once after each load: 4
// pictures become 12, and a second run would treat all 12 as plain and make 36.
BOOL CNewMenuIcons::BuildVariants() {
    int n = m_IconsList.GetSafeHandle() ? m_IconsList.GetImageCount() : 0;
    if (n == 0)
        return FALSE;
    // The copy is the source for the loop, because CreateList throws the member list's images
    // away. The icon size is read before that for the same reason.
    CImageList copy;
    copy.Create(&m_IconsList);
    CSize size = GetIconSize();
    CreateList(size.cx, size.cy);
    for (int i = 0; i < n; ++i) {
        HICON icon = copy.ExtractIcon(i);
        m_IconsList.Add(icon);
        MakeDarkenedImage(icon, -1);
        MakeFadedImage(icon, -1);
        ::DestroyIcon(icon);
    }
    return TRUE;
}

// A negative index appends and returns the new index; otherwise the image is replaced in place.
// The result is -1 on failure.
int CNewMenuIcons::PutImage(HBITMAP hColor, HBITMAP hMask, int nIndex) {
    HIMAGELIST list = m_IconsList.GetSafeHandle();
    if (nIndex < 0)
        return ::ImageList_Add(list, hColor, hMask);
    return ::ImageList_Replace(list, nIndex, hColor, hMask) ? nIndex : -1;
}

namespace {

// The icon's pictures in a memory DC; transparent pixels are kept black so
// that the copies draw through the mask like the icon itself.
struct IconPictures {
    ICONINFO info = {};
    BOOL ok = FALSE;
    // GetIconInfo hands out new bitmaps that the destructor must delete. An icon without a colour
    // bitmap counts as not ok, but its mask is still freed.
    explicit IconPictures(HICON icon) { ok = icon && ::GetIconInfo(icon, &info) && info.hbmColor; }
    ~IconPictures() {
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
    }
    // Both bitmaps must be free of any other DC at this point, so callers deselect the colour
    // bitmap first.
    void ClearTransparent() {
        HDC screen = ::GetDC(nullptr);
        HDC color = ::CreateCompatibleDC(screen);
        HDC mask = ::CreateCompatibleDC(screen);
        ::ReleaseDC(nullptr, screen);
        BITMAP bm;
        ::GetObjectA(info.hbmColor, sizeof(bm), &bm);
        HGDIOBJ oc = ::SelectObject(color, info.hbmColor);
        HGDIOBJ om = ::SelectObject(mask, info.hbmMask);
        ::SetTextColor(color, RGB(0, 0, 0));
        ::SetBkColor(color, RGB(255, 255, 255));
        ::BitBlt(color, 0, 0, bm.bmWidth, bm.bmHeight, mask, 0, 0, 0x00220326);  // dest AND NOT mask
        ::SelectObject(color, oc);
        ::SelectObject(mask, om);
        ::DeleteDC(color);
        ::DeleteDC(mask);
    }
};

}  // namespace

// Draws on the copy from GetIconInfo, so hIcon itself is unchanged. Returns the image's index, or
// -1 for a null icon or one without colours.
int CNewMenuIcons::MakeDarkenedImage(HICON hIcon, int nIndex) {
    IconPictures pictures(hIcon);
    if (!pictures.ok)
        return -1;
    CSize size = GetIconSize();
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, pictures.info.hbmColor);
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x)
            ::SetPixelV(dc, x, y, DarkenColor(50, ::GetPixel(dc, x, y)));
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    pictures.ClearTransparent();
    return PutImage(pictures.info.hbmColor, pictures.info.hbmMask, nIndex);
}

// Reduces the icon to grey tinted with the background of the current menu style. The result is
// therefore out of date when the style or the system colours change, until Reload or
// RefreshVariants runs.
int CNewMenuIcons::MakeFadedImage(HICON hIcon, int nIndex) {
    IconPictures pictures(hIcon);
    if (!pictures.ok)
        return -1;
    COLORREF base;
    switch (GetMenuStyle()) {
    case 2:
    case 3: base = GetBarFaceColor(); break;
    case 8:
    case 9: base = GetThemeBaseColor(); break;
    default: base = GetMenuBarColor(nullptr); break;
    }
    CBitmap color;
    // The handle is only lent to the CBitmap. Without the Detach below, both it and IconPictures
    // would delete the bitmap.
    color.Attach(pictures.info.hbmColor);
    // A base channel of 100 is lightened to 170; a white pixel then becomes 205 and a black one
    // 96, which leaves little contrast.
    MakeTintedGrayBitmap(&color, 110, LightenColor(115, base));
    color.Detach();
    // Needed after tinting, which also colours the transparent pixels.
    pictures.ClearTransparent();
    return PutImage(pictures.info.hbmColor, pictures.info.hbmMask, nIndex);
}

// ---------------------------------------------------------------------------

BOOL CNewMenuBitmaps::FitList(int cx, int cy) {
    // The first picture fixes the size for the whole set; pictures of another size are refused.
    if (m_IconsList.GetSafeHandle()) {
        CSize size = GetIconSize();
        return size.cx == cx && size.cy == cy;
    }
    return CreateList(cx, cy);
}

// Must follow directly after the picture at b was appended, so that the variants land at b + 1 and
// b + 2.
void CNewMenuBitmaps::AppendVariants(int b) {
    HICON icon = m_IconsList.ExtractIcon(b);
    MakeDarkenedImage(icon, -1);
    MakeFadedImage(icon, -1);
    if (icon)
        ::DestroyIcon(icon);
}

// Redraws the variants from the normal pictures in place, so image indexes already handed out stay
// valid.
void CNewMenuBitmaps::RefreshVariants() {
    for (INT_PTR k = 0; k < m_IDs.GetSize(); ++k) {
        int i = static_cast<int>(3 * k);
        HICON icon = m_IconsList.ExtractIcon(i);
        MakeDarkenedImage(icon, i + 1);
        MakeFadedImage(icon, i + 2);
        if (icon)
            ::DestroyIcon(icon);
    }
}

// A known ID returns its present index without loading anything, even if crTransparent differs.
// Returns -1 on failure.
int CNewMenuBitmaps::AddBitmapResource(UINT nID, COLORREF crTransparent) {
    int existing = FindIndex(nID);
    if (existing >= 0)
        return existing;
    CBitmap bitmap;
    bitmap.Attach(LoadBitmapResource(MAKEINTRESOURCE(LOWORD(nID)), nullptr, nullptr));
    BITMAP bm;
    if (!bitmap.GetSafeHandle() || !bitmap.GetObject(sizeof(bm), &bm))
        return -1;
    if (!FitList(bm.bmWidth, bm.bmHeight))
        return -1;
    int b = m_IconsList.Add(&bitmap, crTransparent);
    if (b < 0)
        return -1;
    m_TransparentColors.Add(crTransparent);
    m_IDs.Add(nID);
    AppendVariants(b);
    return b;
}

// Replaces the group of a known ID in place or appends a new one. An nID of 0 skips the search, so
// such icons are always appended.
int CNewMenuBitmaps::AddIcon(HICON hIcon, UINT nID) {
    ICONINFO info;
    if (!hIcon || !::GetIconInfo(hIcon, &info))
        return -1;
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    BITMAP bm;
    // The size has to be read before the bitmap is deleted. The bitmaps from GetIconInfo serve
    // only for this.
    BOOL described = info.hbmColor && ::GetObjectA(info.hbmColor, sizeof(bm), &bm);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (!described || !FitList(bm.bmWidth, bm.bmHeight))
        return -1;
    if (nID != 0) {
        int k3 = FindIndex(nID);
        if (k3 >= 0) {
            if (m_IconsList.Replace(k3, hIcon) < 0)
                return -1;
            MakeDarkenedImage(hIcon, k3 + 1);
            MakeFadedImage(hIcon, k3 + 2);
            return k3;
        }
    }
    int b = m_IconsList.Add(hIcon);
    if (b < 0)
        return -1;
    // An icon brings its own mask, so there is no transparent colour to record. The entry keeps
    // this array in step with m_IDs.
    m_TransparentColors.Add(CLR_INVALID);
    m_IDs.Add(nID);
    MakeDarkenedImage(hIcon, -1);
    MakeFadedImage(hIcon, -1);
    return b;
}

int CNewMenuBitmaps::AddBitmap(CBitmap* pBitmap, COLORREF crTransparent) {
    BITMAP bm;
    if (!pBitmap || !pBitmap->GetSafeHandle() || !pBitmap->GetObject(sizeof(bm), &bm))
        return -1;
    if (!FitList(bm.bmWidth, bm.bmHeight))
        return -1;
    int b = m_IconsList.Add(pBitmap, crTransparent);
    if (b < 0)
        return -1;
    m_TransparentColors.Add(crTransparent);
    // The 0 stands for a picture without a command; it must be stored so that later IDs still
    // match their groups.
    m_IDs.Add(0);
    AppendVariants(b);
    return b;
}
