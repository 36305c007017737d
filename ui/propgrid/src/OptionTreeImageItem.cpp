// A row whose value is one image of a set.
#include "propgrid/OptionTreeImageItem.h"

#include "propgrid/OptionTree.h"

namespace {
// The image sits this far below the row's top; the row is this much taller.
const int kImageTop = 10;
// Twice kImageTop, so the image has equal space above and below: one 32 high makes a row of 52,
// with 10 on either side.
const int kRowExtra = 20;
}  // namespace

BEGIN_MESSAGE_MAP(COptionTreeImageItem, COptionTreeWindowItem<CWnd>)
    ON_WM_LBUTTONUP()
    ON_WM_KILLFOCUS()
    ON_WM_SETFOCUS()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_OTIMAGE_SELECT, OnImageSelect)
END_MESSAGE_MAP()

COptionTreeImageItem::COptionTreeImageItem() {
    SetItemKind(OT_ITEM_IMAGE);
}

COptionTreeImageItem::~COptionTreeImageItem() {
    if (m_images.GetSafeHandle()) m_images.DeleteImageList();
}

// Sets the bits when on is exactly 1; other values clear them.
void COptionTreeImageItem::SetOption(DWORD dwBits, int on) {
    if (on == 1) m_dwOptions |= dwBits;
    else
        m_dwOptions &= ~dwBits;
}

// Has to come before images are added, since it makes the list and sets the size that resources
// are loaded at. A result of 0 can also mean that the window was made but the image list was not.
int COptionTreeImageItem::CreateWindowItem(DWORD dwOptions, int cx, int cy, int nColumns) {
    if (!GetTree() || m_hWnd) return 0;
    if (!CreateValueWindow()) return 0;
    m_dwOptions = dwOptions;
    if (m_images.GetSafeHandle()) m_images.DeleteImageList();
    // The list starts with room for one image and grows by 100 at a time. ILC_MASK gives it the
    // mask that AddBitmap's transparent colour needs.
    const BOOL listMade = m_images.Create(cx, cy, ILC_COLORDDB | ILC_MASK, 1, 100);
    SetHeight(cy + kRowExtra);
    m_nColumns = nColumns;
    m_size = CSize(cx, cy);
    return listMade ? 1 : 0;
}

void COptionTreeImageItem::AddIcon(HICON hIcon, LPCSTR lpszText) {
    m_images.Add(hIcon);
    // A text is added even when it is empty, because texts and images are paired by index.
    m_texts.Add(lpszText ? lpszText : "");
}

void COptionTreeImageItem::AddIconResource(LPCSTR lpszResource, LPCSTR lpszText) {
    if (IS_INTRESOURCE(lpszResource))
        lpszResource = MAKEINTRESOURCE(LOWORD(reinterpret_cast<ULONG_PTR>(lpszResource)));
    HICON icon = static_cast<HICON>(
        ::LoadImageA(AfxGetResourceHandle(), lpszResource, IMAGE_ICON, m_size.cx, m_size.cy, LR_DEFAULTCOLOR));
    AddIcon(icon, lpszText);
    // The image list keeps its own copy, so the loaded icon can go.
    if (icon) ::DestroyIcon(icon);
}

void COptionTreeImageItem::AddBitmap(CBitmap* pBitmap, COLORREF crMask, LPCSTR lpszText) {
    m_images.Add(pBitmap, crMask);
    m_texts.Add(lpszText ? lpszText : "");
}

void COptionTreeImageItem::AddBitmapResource(LPCSTR lpszResource, COLORREF crMask, LPCSTR lpszText) {
    CBitmap bitmap;
    bitmap.LoadBitmap(lpszResource);
    // The local bitmap is freed on return, which is fine because the list has copied it.
    AddBitmap(&bitmap, crMask, lpszText);
}

// Returns a new icon that the caller must destroy, or null when there is no icon, it has no colour
// bitmap, or a GDI step fails.
HICON COptionTreeImageItem::MakeGreyIcon(HICON hIcon) {
    ICONINFO info = {};
    // GetIconInfo creates two bitmaps for the caller, which are deleted at the end.
    if (!hIcon || !::GetIconInfo(hIcon, &info)) return nullptr;
    HICON grey = nullptr;
    BITMAP bm = {};
    // An icon's hotspot is its centre, so twice that is its size: 16 gives 32.
    const int cx = static_cast<int>(info.xHotspot) * 2;
    const int cy = static_cast<int>(info.yHotspot) * 2;
    HDC screen = ::GetDC(nullptr);
    HDC src = screen ? ::CreateCompatibleDC(screen) : nullptr;
    HDC dst = screen ? ::CreateCompatibleDC(screen) : nullptr;
    HBITMAP copy = nullptr;
    if (src && dst && info.hbmColor && ::GetObjectA(info.hbmColor, sizeof(bm), &bm) && cx > 0 && cy > 0)
        copy = ::CreateBitmap(cx, cy, bm.bmPlanes, bm.bmBitsPixel, nullptr);
    if (copy) {
        HGDIOBJ oldSrc = ::SelectObject(src, info.hbmColor);
        HGDIOBJ oldDst = ::SelectObject(dst, copy);
        ::BitBlt(dst, 0, 0, cx, cy, src, 0, 0, SRCCOPY);
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) {
                const COLORREF c = ::GetPixel(dst, x, y);
                // Black would stay black anyway, and skipping it saves work on the transparent
                // area, which is usually black.
                if (c == 0 || c == CLR_INVALID) continue;
                // Weighted by how bright each colour looks: RGB(200, 100, 50) gives 59.8 + 58.7 +
                // 5.7 = 124.2, stored as 124 in all three channels.
                const int g = static_cast<int>(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
                ::SetPixelV(dst, x, y, RGB(g, g, g));
            }
        ::SelectObject(src, oldSrc);
        ::SelectObject(dst, oldDst);
        // Reusing the original mask keeps the same parts transparent. Both bitmaps have left their
        // DCs by now, and the new icon copies them, so the working copy can be deleted.
        ICONINFO made = info;
        made.hbmColor = copy;
        grey = ::CreateIconIndirect(&made);
        ::DeleteObject(copy);
    }
    if (src) ::DeleteDC(src);
    if (dst) ::DeleteDC(dst);
    if (screen) ::ReleaseDC(nullptr, screen);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    return grey;
}

// Takes ownership of hIcon and destroys it. pBitmap must not hold a bitmap yet, since one is
// created in it here.
int COptionTreeImageItem::DrawIconToBitmap(CDC* pDC, HICON hIcon, CBitmap* pBitmap) {
    // Made to match pDC, because a new memory DC holds a monochrome bitmap and would give a
    // monochrome result.
    pBitmap->CreateCompatibleBitmap(pDC, m_size.cx, m_size.cy);
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    CBitmap* old = mem.SelectObject(pBitmap);
    mem.FillSolidRect(0, 0, m_size.cx, m_size.cy, ::GetSysColor(COLOR_MENU));
    ::DrawIconEx(mem.GetSafeHdc(), 0, 0, hIcon, m_size.cx, m_size.cy, 0, nullptr, DI_NORMAL);
    mem.SelectObject(old);
    ::DestroyIcon(hIcon);
    return 1;
}

void COptionTreeImageItem::DrawEmbossedBitmap(CDC* pDC, int x, int y, int cx, int cy, CBitmap* pSource, int sx,
                                              int sy) {
    CDC src, mono;
    src.CreateCompatibleDC(pDC);
    mono.CreateCompatibleDC(pDC);
    CBitmap mask;
    mask.CreateBitmap(cx, cy, 1, 1, nullptr);
    CBitmap* oldSrc = src.SelectObject(pSource);
    CBitmap* oldMono = mono.SelectObject(&mask);

    // White where the source shows the face or the highlight colour.
    mono.PatBlt(0, 0, cx, cy, WHITENESS);
    // Copying colour to monochrome turns pixels of the source's background colour white and the
    // others black. The second pass uses SRCPAINT to add the highlight pixels to those of the face
    // colour.
    src.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    mono.BitBlt(0, 0, cx, cy, &src, sx, sy, SRCCOPY);
    src.SetBkColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    mono.BitBlt(0, 0, cx, cy, &src, sx, sy, SRCPAINT);

    // From here pSource itself is the drawing surface and its picture is overwritten, so the mask
    // must be complete before this.
    src.FillSolidRect(0, 0, cx, cy, ::GetSysColor(COLOR_BTNFACE));
    // Going from monochrome to colour, black mask pixels take the text colour and white ones the
    // background, so the shape now comes out white on black.
    src.SetBkColor(RGB(0, 0, 0));
    src.SetTextColor(RGB(255, 255, 255));

    CBrush highlight(::GetSysColor(COLOR_BTNHIGHLIGHT));
    CBrush* oldBrush = src.SelectObject(&highlight);
    src.BitBlt(0, 0, cx, cy, &mono, 0, 0, 0xE20746);
    // The highlight goes one pixel right of and below the shadow drawn later, which gives the
    // raised edge.
    pDC->BitBlt(x + 1, y + 1, cx, cy, &src, 0, 0, SRCCOPY);
    src.BitBlt(1, 1, cx, cy, &mono, 0, 0, 0xE20746);

    CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
    src.SelectObject(&shadow);
    src.BitBlt(0, 0, cx, cy, &mono, 0, 0, 0xE20746);
    pDC->BitBlt(x, y, cx, cy, &src, 0, 0, SRCCOPY);

    // Brushes and bitmaps leave their DCs before the locals are destroyed, as GDI cannot delete an
    // object that is still selected.
    src.SelectObject(oldBrush);
    src.SelectObject(oldSrc);
    mono.SelectObject(oldMono);
}

void COptionTreeImageItem::PaintValue(CDC* pDC, const RECT* rect) {
    const ValueDCState saved = PrepareValueDC(pDC);
    const int count = m_images.GetSafeHandle() ? m_images.GetImageCount() : 0;
    CString text;
    CRect textRect(*rect);
    HICON icon = nullptr, grey = nullptr;
    // Covers the case of no choice yet as well as an index past the end; without an image list the
    // count is 0, so every index ends here.
    if (m_nSelected < 0 || m_nSelected >= count) {
        text = kNoSelection;
        textRect.left += 1;
    } else {
        const CPoint at(rect->left + 1, rect->top + kImageTop);
        if (!IsReadOnly() && IsTreeEnabled()) {
            m_images.Draw(pDC, m_nSelected, at, ILD_NORMAL);
        } else {
            // A read-only item or a disabled tree shows a grey copy. Both icons belong to us and
            // are destroyed at the end.
            icon = m_images.ExtractIcon(m_nSelected);
            grey = MakeGreyIcon(icon);
            if (grey) pDC->DrawState(at, m_size, grey, DST_ICON | DSS_NORMAL, static_cast<HBRUSH>(nullptr));
        }
        // One pixel of margin, the image and a gap of 5: a row starting at 100 with a 32-pixel
        // image puts the text at 138.
        textRect.left = rect->left + 1 + m_size.cx + 5;
        if ((m_dwOptions & OTII_SHOW_TEXT) && m_nSelected < m_texts.GetSize()) text = m_texts[m_nSelected];
    }
    pDC->DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER);
    RestoreValueDC(pDC, saved);
    if (icon) ::DestroyIcon(icon);
    if (grey) ::DestroyIcon(grey);
}

void COptionTreeImageItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    // While the item has the focus its own window is visible and paints the value in OnPaint.
    if (m_bFocus || !GetTree() || !m_hWnd) return;
    SetWindowPos(nullptr, valueRect->left, valueRect->top, valueRect->right - valueRect->left,
                 valueRect->bottom - valueRect->top, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    PaintValue(pDC, valueRect);
}

void COptionTreeImageItem::OnPaint() {
    // Constructed before the early return, because it validates the window; otherwise WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
    if (!m_bFocus) return;
    CRect client;
    GetClientRect(&client);
    PaintValue(&dc, &client);
}

BOOL COptionTreeImageItem::OnEraseBkgnd(CDC*) {
    return 0;
}

void COptionTreeImageItem::ActivateWindow() {
    ShowWithFocus();
}

void COptionTreeImageItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    CWnd::OnSetFocus(pOldWnd);
}

void COptionTreeImageItem::OnKillFocus(CWnd* pNewWnd) {
    m_bFocus = 0;
    // While a popup of ours is open the choice is not made yet: its report
    // commits.
    if (!m_bPopupOpen) CommitChanges();
    CWnd::OnKillFocus(pNewWnd);
}

void COptionTreeImageItem::OnLButtonUp(UINT nFlags, CPoint point) {
    CPoint at;
    ::GetCursorPos(&at);
    // Set before the window is hidden and the popup made: both can take the focus away, and
    // OnKillFocus would then commit the old choice.
    m_bPopupOpen = TRUE;
    ShowWindow(SW_HIDE);
    COptionTree* tree = GetTree();
    // The popup gets a pointer to our image list, so the list must outlive it.
    auto* popup =
        new COptionTreeImagePopup(at.x, at.y, m_size.cx, m_size.cy, m_nColumns, &m_images, tree, m_texts, m_nSelected, this);
    if (!popup->GetSafeHwnd()) {
        // A popup without a window never reports nor deletes itself.
        delete popup;
        m_bPopupOpen = FALSE;
        // If the focus has already gone, OnKillFocus skipped its commit because the flag was set,
        // so it is made up for here.
        if (::GetFocus() != m_hWnd) CommitChanges();
    }
    if (tree) tree->Relayout();
    CWnd::OnLButtonUp(nFlags, point);
}

LRESULT COptionTreeImageItem::OnImageSelect(WPARAM, LPARAM lParam) {
    // lParam is the chosen index. It is stored before the relayout, so that the redrawn row shows
    // the new image.
    m_nSelected = static_cast<int>(lParam);
    ShowWindow(SW_HIDE);
    // Cleared before the relayout, since DrawValue leaves the row alone while the flag is set.
    m_bFocus = 0;
    if (COptionTree* tree = GetTree()) tree->Relayout();
    // A later report from the same popup still updates the selection but does not commit a second
    // time.
    if (m_bPopupOpen) {
        // The popup's first report is the choice.
        m_bPopupOpen = FALSE;
        CommitChanges();
    }
    return 1;
}
