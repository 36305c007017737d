// Control bars, dock bars and the toolbar.
#include "afxext.h"

#include <vector>

#include "afximpl.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNCREATE(CDockBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

static LPCSTR BarWndClass() {
    // Windows takes a system colour in place of a brush handle when it is given as the colour's
    // index plus one.
    return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                               reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

// ---------------------------------------------------------------------------
// CControlBar

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
END_MESSAGE_MAP()

void CControlBar::PostNcDestroy() {
    // A bar with m_bAutoDelete set must have been allocated with new, and nothing may use it once
    // its window is gone.
    if (m_bAutoDelete) delete this;
}

// Only stores the widths. A window that already exists shows them after its next frame change or
// layout.
void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
    const DWORD old = m_dwStyle;
    // The new style is stored first, so an OnBarStyleChange override finds m_dwStyle already up to
    // date. An unchanged style causes neither a notification nor a redraw.
    m_dwStyle = dwStyle;
    if (old == dwStyle) return;
    OnBarStyleChange(old, dwStyle);
    // Borders and gripper may have changed with the style.
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CControlBar::OnBarStyleChange(DWORD, DWORD) {}

CFrameWnd* CControlBar::GetDockingFrame() const {
    CFrameWnd* frame = GetParentFrame();
    // A floating bar belongs to the frame that owns its mini frame.
    if (frame && frame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
        CWnd* owner = frame->GetOwner();
        if (owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(owner);
    }
    return frame;
}

// Shrinks the rectangle by the border widths, by one pixel for each drawn edge, and by the
// gripper, which lies at the left of a horizontal bar and at the top of a vertical one. A floating
// bar has no gripper. The result may be inverted: the layout methods rely on that and OnNcCalcSize
// corrects it.
void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const {
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
    if (m_dwStyle & CBRS_BORDER_LEFT) ++rect.left;
    if (m_dwStyle & CBRS_BORDER_TOP) ++rect.top;
    if (m_dwStyle & CBRS_BORDER_RIGHT) --rect.right;
    if (m_dwStyle & CBRS_BORDER_BOTTOM) --rect.bottom;
    if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) == CBRS_GRIPPER) {
        if (bHorz)
            rect.left += AFX_CX_GRIPPER;
        else
            rect.top += AFX_CX_GRIPPER;
    }
}

// A bar stretched along its side takes all the length there is.
static CSize Stretched(CSize size, BOOL bStretch, BOOL bHorz) {
    // A length larger than the screen stands for "all there is"; whoever lays out the bar has to
    // cut it to the space available.
    if (bStretch) (bHorz ? size.cx : size.cy) = 32767;
    return size;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CRect r(0, 0, 0, 0);
    // Shrinking an empty rectangle yields the space taken by borders as a negative size. Borders
    // of 4, 2, 4, 2 without edges or gripper give (4, 2, -4, -2), whose width is -8 and height -4,
    // so the bar measures 8 by 4.
    CalcInsideRect(r, bHorz);
    return Stretched(CSize(-r.Width(), -r.Height()), bStretch, bHorz);
}

CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode) {
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

// Draws the one-pixel edges and takes each of them off rect, so the caller gets back the area
// within them. Top and bottom come first and own the corners; the side lines are shortened
// accordingly.
void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_dwStyle & CBRS_BORDER_TOP) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, light);
        ++rect.top;
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, shadow);
        --rect.bottom;
    }
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), light);
        ++rect.left;
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), shadow);
        --rect.right;
    }
}

void CControlBar::DrawGripper(CDC* pDC, const CRect& rect) {
    // The same test as in CalcInsideRect, so a gripper is drawn just when room was reserved for
    // it.
    if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) != CBRS_GRIPPER) return;
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    // The strip is 3 pixels thick and stays one pixel clear of the borders at both ends. A
    // horizontal bar 28 high with top and bottom borders of 2 gets a strip of 28 - 2 - 2 - 2 = 22.
    if (m_dwStyle & CBRS_ORIENT_HORZ)
        pDC->Draw3dRect(rect.left + m_cxLeftBorder + 1, rect.top + m_cyTopBorder + 1, 3,
                        rect.Height() - m_cyTopBorder - m_cyBottomBorder - 2, light, shadow);
    else
        pDC->Draw3dRect(rect.left + m_cxLeftBorder + 1, rect.top + m_cyTopBorder + 1,
                        rect.Width() - m_cxLeftBorder - m_cxRightBorder - 2, 3, light, shadow);
}

void CControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
    CRect r(lpncsp->rgrc[0]);
    // Worked out from a zero origin and moved back to the window's position afterwards; what is
    // returned in rgrc[0] becomes the client area.
    CRect inside(0, 0, r.Width(), r.Height());
    CalcInsideRect(inside, (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || IsFloating());
    // A window smaller than its borders, such as a bar just created with an empty rectangle, gets
    // an empty client area instead of an inverted one.
    if (inside.right < inside.left) inside.right = inside.left;
    if (inside.bottom < inside.top) inside.bottom = inside.top;
    inside.OffsetRect(r.left, r.top);
    lpncsp->rgrc[0] = inside;
}

void CControlBar::GetNonClientRects(CRect& rectWindow, CRect& rectClient) const {
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &rectClient);
    ClientToScreen(&rectClient);
    // Both rectangles are made relative to the window's top left corner, which is the origin of
    // the CWindowDC that EraseNonClient draws with.
    rectClient.OffsetRect(-window.left, -window.top);
    rectWindow.SetRect(0, 0, window.right - window.left, window.bottom - window.top);
}

void CControlBar::EraseNonClient() {
    CWindowDC dc(this);
    CRect window, client;
    GetNonClientRects(window, client);
    CRect rect(window);
    // The order matters here. The client area is clipped out first so that nothing is painted over
    // it. DrawBorders then reduces rect to the part within the edges, and clipping to that keeps
    // the background erase from wiping them out. The gripper comes last, on top of the fresh
    // background.
    dc.ExcludeClipRect(&client);
    DrawBorders(&dc, rect);
    dc.IntersectClipRect(&rect);
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    DrawGripper(&dc, window);
}

void CControlBar::OnNcPaint() {
    EraseNonClient();
}

// ---------------------------------------------------------------------------
// CDockBar

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
ON_WM_ERASEBKGND()
ON_WM_NCPAINT()
END_MESSAGE_MAP()

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    // The CBRS_ bits are the library's own and are kept in m_dwStyle; only the remaining bits go
    // to the system as window styles.
    m_dwStyle = dwStyle & CBRS_ALL;
    SetBorders(0, 0, 0, 0);
    RECT none = {0, 0, 0, 0};
    return CWnd::CreateEx(0, BarWndClass(), nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD, none, pParentWnd, nID);
}

void CDockBar::DockControlBar(CControlBar* pBar) {
    if (!pBar || !pBar->m_hWnd) return;
    ::SetParent(pBar->m_hWnd, m_hWnd);
    // Set before SetBarStyle, so that an OnBarStyleChange override already finds the new dock.
    pBar->m_pDockBar = this;
    DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    // A floating dock without a side counts as a top one, which makes the bar horizontal.
    if (m_bFloating && !align) align = CBRS_ALIGN_TOP;
    // A floating bar takes the floating dock's orientation, a docked one its side's.
    DWORD style = (pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | align;
    if (m_bFloating) style |= CBRS_FLOATING;
    pBar->SetBarStyle(style);
    // Shows the bar without activating it, so the focus stays where the user is working.
    pBar->ShowWindow(SW_SHOWNA);
}

// Places the bars as well as measuring them: visible children are set one after the other in a
// single row or column, in their window order. Bars of 100 by 28 and 60 by 30 in a horizontal dock
// go to x = 0 and x = 100 and give 160 by 30.
CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    int along = 0, across = 0;
    DWORD mode = bHorz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
    if (m_bFloating) mode = bHorz ? LM_HORZ : 0;
    // The bars are moved to the computed size straight away, so they must also arrange their
    // buttons for it.
    mode |= LM_COMMIT;
    // The walk follows the z-order, which must not change on the way; hence SWP_NOZORDER in the
    // calls below.
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        CWnd* pWnd = FromHandlePermanent(h);
        // The bar's own style bit is tested and not IsWindowVisible, which would also report a bar
        // as hidden while the dock or its frame is.
        if (!pWnd || !pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)) ||
            !(::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE))
            continue;
        CSize size = static_cast<CControlBar*>(pWnd)->CalcDynamicLayout(-1, mode);
        if (bHorz) {
            ::SetWindowPos(h, nullptr, along, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            along += size.cx;
            if (size.cy > across) across = size.cy;
        } else {
            ::SetWindowPos(h, nullptr, 0, along, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            along += size.cy;
            if (size.cx > across) across = size.cx;
        }
    }
    // An empty dock keeps a length of 0, so a side without bars takes up no room.
    if (bStretch && along > 0) along = 32767;
    return bHorz ? CSize(along, across) : CSize(across, along);
}

BOOL CDockBar::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}

void CDockBar::OnNcPaint() {
    EraseNonClient();
}

// ---------------------------------------------------------------------------
// CToolBar

CToolBar::CToolBar() : m_sizeImage(16, 15), m_sizeButton(23, 22) {
    SetBorders(4, 2, 4, 2);
}

CToolBar::~CToolBar() {
    // The control object only borrows the bar's window handle, so it must let go of it before its
    // own destructor runs.
    m_wndCtrl.m_hWnd = nullptr;
    if (m_hbmImageWell) ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    // An all-zero rectangle means that no borders were asked for, and those set by the constructor
    // remain.
    if (!rcBorders.IsRectNull()) SetBorders(rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
    m_dwStyle = dwStyle & CBRS_ALL;
    // The CCS_ styles stop the control from moving or sizing itself within its parent; position
    // and size come from the bar's layout.
    const DWORD ws = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | WS_CHILD | CCS_NOPARENTALIGN | CCS_NOMOVEY |
                     CCS_NODIVIDER | CCS_NORESIZE;
    RECT none = {0, 0, 0, 0};
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, ws, none, pParentWnd, nID)) return FALSE;
    // The control needs to know the structure's size before any button is added.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    // Before the window exists the sizes are just remembered; CreateEx calls this again to send
    // them.
    if (!m_hWnd) return;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
    m_bDelayedButtonLayout = TRUE;
}

// The layout of a toolbar resource: version 1, image size, button ids.
struct ToolBarResource {
    WORD wVersion;
    WORD wWidth;
    WORD wHeight;
    WORD wItemCount;
    // The ids follow directly after the 8-byte header, wItemCount of them.
    WORD* Items() { return reinterpret_cast<WORD*>(this + 1); }
};

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName) {
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, lpszResourceName, MAKEINTRESOURCEA(241));
    HGLOBAL hGlobal = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    auto* data = hGlobal ? static_cast<ToolBarResource*>(::LockResource(hGlobal)) : nullptr;
    // The item count is checked against the real size of the resource before the ids are read: 3
    // items need at least 8 + 3 * 2 = 14 bytes.
    if (!data || data->wVersion != 1 ||
        ::SizeofResource(hInst, hRes) < sizeof(ToolBarResource) + data->wItemCount * sizeof(WORD))
        return FALSE;
    std::vector<UINT> ids(data->wItemCount);
    for (int i = 0; i < data->wItemCount; ++i)
        ids[i] = data->Items()[i];
    // Comes before the bitmap is added, as the control cuts the bitmap into images of this size.
    // The 7 extra pixels leave room around the image: 16 by 15 gives buttons of 23 by 22.
    SetSizes(CSize(data->wWidth + 7, data->wHeight + 7), CSize(data->wWidth, data->wHeight));
    BOOL ok = SetButtons(ids.data(), static_cast<int>(ids.size()));
    // The bitmap has the same resource name as the button list. It is loaded even when setting the
    // buttons failed, but the result is then FALSE.
    return LoadBitmap(lpszResourceName) && ok;
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName) {
    HBITMAP hbm = ::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName);
    if (!hbm) return FALSE;
    BITMAP bm = {};
    ::GetObjectA(hbm, sizeof(bm), &bm);
    TBADDBITMAP ab = {nullptr, reinterpret_cast<UINT_PTR>(hbm)};
    // The first bitmap is added and later ones replace it, so image indexes still start at 0. The
    // count is the bitmap's width over the image width, 64 / 16 = 4 for example. If the control
    // refuses the new bitmap, that one is freed and the old one stays in use.
    if (m_hbmImageWell) {
        TBREPLACEBITMAP rb = {nullptr, reinterpret_cast<UINT_PTR>(m_hbmImageWell), nullptr,
                              reinterpret_cast<UINT_PTR>(hbm),
                              m_sizeImage.cx ? bm.bmWidth / m_sizeImage.cx : 0};
        if (!SendMessage(TB_REPLACEBITMAP, 0, reinterpret_cast<LPARAM>(&rb))) {
            ::DeleteObject(hbm);
            return FALSE;
        }
        ::DeleteObject(m_hbmImageWell);
    } else if (SendMessage(TB_ADDBITMAP, m_sizeImage.cx ? bm.bmWidth / m_sizeImage.cx : 0,
                           reinterpret_cast<LPARAM>(&ab)) == -1) {
        ::DeleteObject(hbm);
        return FALSE;
    }
    // The control uses this bitmap without owning it, so it is kept until it is replaced or the
    // bar is destroyed.
    m_hbmImageWell = hbm;
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    if (!m_hWnd) return FALSE;
    // Deleted from the end, so the indexes of the buttons still to go do not shift.
    for (int n = static_cast<int>(SendMessage(TB_BUTTONCOUNT)); n > 0; --n)
        SendMessage(TB_DELETEBUTTON, n - 1);
    std::vector<TBBUTTON> buttons(nIDCount > 0 ? nIDCount : 0);
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON& b = buttons[i];
        b.iString = -1;
        UINT id = lpIDArray ? lpIDArray[i] : 0;
        // An id of 0 makes a separator and uses up no image: ids 10, 0, 11 get image 0, a gap,
        // image 1. Without an array all nIDCount entries become separators, to be filled in by
        // SetButtonInfo.
        if (id == 0) {
            b.fsStyle = TBSTYLE_SEP;
            b.iBitmap = 6;  // the separator's width
        } else {
            b.idCommand = static_cast<int>(id);
            b.fsStyle = TBSTYLE_BUTTON;
            b.fsState = TBSTATE_ENABLED;
            b.iBitmap = image++;
        }
    }
    m_bDelayedButtonLayout = TRUE;
    // A count of 0 just empties the bar and succeeds.
    return buttons.empty() ||
           SendMessage(TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
    return static_cast<int>(::SendMessageA(m_hWnd, TB_COMMANDTOINDEX, nIDFind, 0));
}

UINT CToolBar::GetItemID(int nIndex) const {
    TBBUTTON b = {};
    // The result 0 stands for an index out of range as well as for a separator made by SetButtons.
    if (!::SendMessageA(m_hWnd, TB_GETBUTTON, nIndex, reinterpret_cast<LPARAM>(&b))) return 0;
    return static_cast<UINT>(b.idCommand);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    // The control gives no rectangle for a hidden button or a bad index, and the caller then gets
    // an empty one instead of leftover values.
    if (!::SendMessageA(m_hWnd, TB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)))
        ::SetRectEmpty(lpRect);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
    TBBUTTON b = {};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, nIndex, reinterpret_cast<LPARAM>(&b));
    nID = static_cast<UINT>(b.idCommand);
    // The style goes in the low word and the state in the high word, the same packing
    // SetButtonInfo takes apart. A bad index leaves the structure zeroed, so all three results are
    // 0.
    nStyle = MAKELONG(b.fsStyle, b.fsState);
    iImage = b.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
    TBBUTTON b = {};
    // Starts from the present button, so the fields not given here, such as its text and data,
    // survive the delete and insert below. A bad index changes nothing.
    if (!::SendMessageA(m_hWnd, TB_GETBUTTON, nIndex, reinterpret_cast<LPARAM>(&b))) return;
    b.idCommand = static_cast<int>(nID);
    b.fsStyle = static_cast<BYTE>(LOWORD(nStyle));
    b.fsState = static_cast<BYTE>(HIWORD(nStyle));
    b.iBitmap = iImage;
    SendMessage(TB_DELETEBUTTON, nIndex);
    SendMessage(TB_INSERTBUTTONA, nIndex, reinterpret_cast<LPARAM>(&b));
    m_bDelayedButtonLayout = TRUE;
}

CToolBarCtrl& CToolBar::GetToolBarCtrl() const {
    // Refreshed on every call, as the bar's window may have been created since the last one. The
    // result is the same window seen as a control, so it must not be destroyed through it.
    m_wndCtrl.m_hWnd = m_hWnd;
    return m_wndCtrl;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // Measures without committing, so the buttons' wrap states stay as they are.
    return Stretched(CalcLayout(!bHorz, FALSE), bStretch, bHorz);
}

CSize CToolBar::CalcDynamicLayout(int, DWORD dwMode) {
    // Docked at a side, or floating upright (no LM_HORZ): one button per row.
    return CalcLayout((dwMode & (LM_HORZ | LM_VERTDOCK)) != LM_HORZ, (dwMode & LM_COMMIT) != 0);
}

// Adds up the rows of a bar whose buttons have been wrapped one per row. Rows with tops at 0, 22
// and 30, the last one 22 high, give 22 + 8 + 22 = 52. Hidden buttons have no row and are passed
// over.
int CToolBar::MeasuredColumn(int nCount) {
    int along = 0;
    for (int i = 0; i < nCount; ++i) {
        TBBUTTON b = {};
        RECT item;
        if (!SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)) || (b.fsState & TBSTATE_HIDDEN) ||
            !SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)))
            continue;
        // The step to the next row the control placed, or this row's height at the end.
        int step = item.bottom - item.top;
        for (int k = i + 1; k < nCount; ++k) {
            RECT next;
            if (SendMessage(TB_GETITEMRECT, k, reinterpret_cast<LPARAM>(&next)) && next.top > item.top) {
                step = next.top - item.top;
                break;
            }
        }
        along += step;
    }
    return along;
}

// Measures the bar in one row or one column; with bCommit it also sets the wrap state of each
// button to match. Three buttons of 23 by 22 and a separator of 6 make a row of 75; with borders
// of 4, 2, 4, 2 and no edges or gripper that is 83 by 26. As a column they are estimated at 3 * 22
// + 6 * 2 / 3 = 70, so 31 by 74.
CSize CToolBar::CalcLayout(BOOL bVert, BOOL bCommit) {
    if (!m_hWnd) return CSize(0, 0);
    const DWORD buttonSize = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
    const int cx = LOWORD(buttonSize), cy = HIWORD(buttonSize);
    const int n = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    int along = 0;
    for (int i = 0; i < n; ++i) {
        TBBUTTON b = {};
        // Through the window procedure: a bar may report buttons differently while it lays out.
        if (!SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b))) continue;
        if (bCommit) {
            // One button per row when vertical; the state as the control keeps it.
            TBBUTTONINFOA info = {};
            info.cbSize = sizeof(info);
            info.dwMask = TBIF_STATE | TBIF_BYINDEX;
            if (SendMessage(TB_GETBUTTONINFOA, i, reinterpret_cast<LPARAM>(&info)) >= 0) {
                // Only the wrap bit is changed. Hidden buttons get it too, so they fall into place
                // when they are shown again.
                info.fsState =
                    static_cast<BYTE>(bVert ? (info.fsState | TBSTATE_WRAP) : (info.fsState & ~TBSTATE_WRAP));
                SendMessage(TB_SETBUTTONINFOA, i, reinterpret_cast<LPARAM>(&info));
            }
        }
        if (b.fsState & TBSTATE_HIDDEN) continue;
        if (b.fsStyle & TBSTYLE_SEP)
            along += bVert ? b.iBitmap * 2 / 3 : b.iBitmap;
        else
            along += bVert ? cy : cx;
    }
    // A wrapped separator is a row of the control's own height, which differs
    // between control versions: once the rows are set, take their run from
    // where the control put them.
    if (bVert && bCommit) along = MeasuredColumn(n);
    CRect inside(0, 0, 0, 0);
    // The inside of an empty rectangle is negative by the space for borders and gripper, so
    // subtracting it below adds that space.
    CalcInsideRect(inside, !bVert || IsFloating());
    // Only a committed layout settles the buttons; plain measuring leaves the flag set.
    if (bCommit) m_bDelayedButtonLayout = FALSE;
    return bVert ? CSize(cx - inside.Width(), along - inside.Height())
                 : CSize(along - inside.Width(), cy - inside.Height());
}
