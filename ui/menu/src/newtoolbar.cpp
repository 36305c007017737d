// CNewToolBar: set-up, layout, painting in the four looks, and drop-down menus.
#include "menu/newtoolbar.h"

// Paints and lays out an MFC toolbar itself, in one of four looks derived from the current menu
// style whenever something is drawn. The background goes from OnNcPaint or the erase message into
// EraseBar, and the buttons go from OnPaint or the custom draw handler into DrawButtonFace and
// then DrawButtonContent. Child controls live in separators that carry the control's ID; a layout
// pass sets m_nLayoutDock so that DefWindowProc reports those places differently while sizes are
// computed. Drop-down tracking marks its button as indeterminate, which the painting code reads as
// "menu open", and shares the bar with a message hook through two static variables.
IMPLEMENT_DYNAMIC(CNewToolBar, CToolBar)

BEGIN_MESSAGE_MAP(CNewToolBar, CToolBar)
ON_WM_NCPAINT()
ON_WM_ERASEBKGND()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

ToolBarLook ToolBarLookOf(int nStyle) {
    // Styles go in pairs to a look: 2 and 3 are flat, 6 and 7 gradient, 8 and 9 themed. Every
    // other value, 4 and 5 included, falls back to classic.
    switch (nStyle) {
        case 2:
        case 3:
            return kLookFlat;
        case 6:
        case 7:
            return kLookGradient;
        case 8:
        case 9:
            return kLookThemed;
        default:
            return kLookClassic;
    }
}

// The look is read again on each call and not cached, so painting follows a changed menu style at
// once. Borders and the control's colour scheme are different: they are set in OnCreate and
// OnBarStyleChange and stay until one of those runs again.
static ToolBarLook CurrentLook() {
    return ToolBarLookOf(GetMenuStyle());
}

static COLORREF Sys(int index) {
    return ::GetSysColor(index);
}

static void FillSolid(CDC* pDC, const RECT& r, COLORREF c) {
    pDC->FillSolidRect(&r, c);
}

// The three gradient colours of a bar and the optional fourth (CLR_INVALID: none).
struct BarColors {
    COLORREF first, second, third, fourth;
};

static BarColors ThemedBarColors() {
    // The values are COLORREFs, so the bytes run blue, green, red: 0xF5C2A3 is red A3, green C2,
    // blue F5. EraseBar blends first to second over one half of the bar and second to third over
    // the other, and uses fourth for the dark edge line.
    if (IsMenuThemeActive()) {
        COLORREF b = GetThemeBaseColor();
        switch (b) {
            case 0xAADADA:
                return {0xDEF7F4, 0xACDED1, 0x91C6B7, 0x588060};
            case 0xE5D7D7:
                return {0xFAF4F3, 0xECE2E1, 0xB59799, 0x947C7C};
            case 0xF5C2A3:
                return {0xFEECDD, 0xF9DBC4, 0xE2A981, 0x9C613B};
            // An unlisted base colour still gives a full set, with all four shades derived from
            // the base itself.
            default:
                return {LightenColor(140, b), LightenColor(115, b), DarkenColor(40, b), DarkenColor(110, b)};
        }
    }
    // Without an active theme the bar runs from b through a blend to a. CLR_INVALID as the fourth
    // colour makes EraseBar derive the dark edge from the menu background instead.
    COLORREF a, b;
    GetMenuThemeColors(&a, &b, FALSE);
    return {b, BlendColor(a, b, 100), a, CLR_INVALID};
}

CNewToolBar::~CNewToolBar() {
    m_ImageList.DeleteImageList();
    m_DisabledImageList.DeleteImageList();
}

// ---------------------------------------------------------------------------
// Set-up

int CNewToolBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // A failed base creation must be passed on as -1 before any message is sent, since there is no
    // usable control to receive it.
    if (CToolBar::OnCreate(lpCreateStruct) == -1) return -1;
    ToolBarLook look = CurrentLook();
    if (look == kLookFlat || look == kLookThemed) {
        COLORREF base = GetBarFaceColor();
        if (look == kLookThemed) {
            SetBorders(3, 1, 3, 1);
            base = GetThemeBaseColor();
        }
        // The control checks dwSize, so it has to be filled in before the message. CLR_DEFAULT
        // leaves the highlight to the control, while the shadow follows the bar face or, in the
        // themed look, the theme base colour.
        COLORSCHEME scheme = {};
        scheme.dwSize = sizeof(scheme);
        scheme.clrBtnHighlight = CLR_DEFAULT;
        scheme.clrBtnShadow = DarkenShadowColor(base);
        SendMessage(TB_SETCOLORSCHEME, 0, reinterpret_cast<LPARAM>(&scheme));
    }
    return 0;
}

void CNewToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
    int style = GetMenuStyle();
    // Styles 6 to 9 are the gradient and themed looks. A floating bar gives up its borders and a
    // docked one gets 3 pixels left and right and 1 above and below. This happens before the base
    // call so that the base class already works with the new borders.
    if (style >= 6 && style <= 9) {
        if (dwNewStyle & CBRS_FLOATING)
            SetBorders(0, 0, 0, 0);
        else
            SetBorders(3, 1, 3, 1);
    }
    CToolBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
}

BOOL CNewToolBar::LoadToolBar(LPCTSTR lpszResourceName) {
    // The base call comes first because it reads the toolbar resource and sets m_sizeImage, which
    // LoadImages needs to cut the bitmap into images. The value returned is that of the base call
    // alone; a failure in LoadImages does not show in it.
    BOOL result = CToolBar::LoadToolBar(lpszResourceName);
    LoadImages(lpszResourceName, 0xFF000000);
    return result;
}

// Recreates pList from the bitmap: image size of the bar, masked with crMask.
static void FillImageList(CImageList& list, CBitmap* pBitmap, SIZE size, COLORREF crMask) {
    // An existing list has to go first, because CImageList::Create expects an object without a
    // handle. Add then splits the bitmap strip by the image width, so a strip of 160 pixels with
    // 16 pixel images gives 10 entries.
    list.DeleteImageList();
    list.Create(size.cx, size.cy, ILC_COLORDDB | ILC_MASK, 0, 10);
    list.Add(pBitmap, crMask);
}

BOOL CNewToolBar::LoadImages(LPCTSTR lpszBitmap, COLORREF clrMask) {
    int colors = 0;
    // When the bitmap cannot be loaded, both image lists and the control's setting stay as they
    // were.
    HBITMAP hbm = LoadBitmapResource(lpszBitmap, nullptr, &colors);
    if (!hbm) return FALSE;
    CBitmap bitmap;
    // From here the CBitmap owns the handle and deletes it on every return. The image lists keep
    // their own copies of the pixels, so they outlive it.
    bitmap.Attach(hbm);
    // 0xFF000000 is the marker for "no mask given"; the top left pixel of the bitmap is then taken
    // as the transparent colour. The bitmap must be selected out of the DC again before it goes to
    // the image list, which cannot take one that is still selected.
    if (clrMask == 0xFF000000) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, hbm);
        clrMask = dc.GetPixel(0, 0);
        ::SelectObject(dc, old);
    }
    // The normal list is filled before the bitmap is handed to MakeTintedGrayBitmap. The same
    // bitmap object then feeds the disabled list, with the mask colour that call returned in place
    // of clrMask.
    FillImageList(m_ImageList, &bitmap, m_sizeImage, clrMask);
    // The control only borrows the list, so m_ImageList has to live as long as the control uses
    // it. DrawButtonContent reads the member directly and not through the control.
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_ImageList.GetSafeHandle()));
    int style = GetMenuStyle();
    COLORREF tint = LightenColor(115, (style == 8 || style == 9) ? GetThemeBaseColor() : GetBarFaceColor());
    COLORREF tintedMask = MakeTintedGrayBitmap(&bitmap, 110, tint);
    FillImageList(m_DisabledImageList, &bitmap, m_sizeImage, tintedMask);
    return TRUE;
}

BOOL CNewToolBar::SetDropDownButton(UINT nID) {
    int index = CommandToIndex(nID);
    // A command that is not on the bar ends here, before any style is touched.
    if (index == -1) return FALSE;
    SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    TBBUTTON b = {};
    if (!SendMessage(TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&b))) return FALSE;
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof(info);
    // TBIF_BYINDEX makes the message take index as a position; without it the value would be read
    // as a command ID. The old style bits are kept and the drop-down bit added, but the state is
    // written whole as enabled and not merged with the previous one.
    info.dwMask = TBIF_STYLE | TBIF_STATE | TBIF_BYINDEX;
    info.fsStyle = static_cast<BYTE>(b.fsStyle | TBSTYLE_DROPDOWN);
    info.fsState = TBSTATE_ENABLED;
    SendMessage(TB_SETBUTTONINFOA, index, reinterpret_cast<LPARAM>(&info));
    return TRUE;
}

BOOL CNewToolBar::InsertControl(int nIndex, CWnd* pControl) {
    // The control must already have a window, because its width, font and ID are all read from it.
    // It should also be a child of this bar with a nonzero ID: CalcDynamicLayout finds it with
    // GetDlgItem, and a separator with ID 0 counts as an ordinary one.
    if (!pControl || !pControl->m_hWnd) return FALSE;
    pControl->SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), TRUE);
    RECT r;
    pControl->GetWindowRect(&r);
    TBBUTTON b = {};
    // For a separator, iBitmap holds a width in pixels and not an image index. A control 120
    // pixels wide thus reserves a place of 120.
    b.iBitmap = r.right - r.left;
    b.idCommand = pControl->GetDlgCtrlID();
    b.fsStyle = TBSTYLE_SEP;
    b.iString = -1;
    int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    // A negative index or one past the end means append.
    if (nIndex < 0 || nIndex > count) nIndex = count;
    if (!SendMessage(TB_INSERTBUTTONA, nIndex, reinterpret_cast<LPARAM>(&b))) return FALSE;
    // Tells CToolBar that its layout is out of date, so it is computed again before it is next
    // needed. The control itself is not moved here but when a layout is committed.
    m_bDelayedButtonLayout = TRUE;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Layout

LRESULT CNewToolBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CToolBar::DefWindowProc(message, wParam, lParam);
    // While a layout is computed, a control's place takes no room in a
    // vertical bar and its full width in a horizontal one.
    if (m_nLayoutDock != 0 && message == TB_GETBUTTON && result && lParam) {
        // The result is changed after the control has filled it in, so only the caller's copy
        // differs and the button stored in the control keeps its state. CToolBar reads its buttons
        // through this method while it computes sizes, which is why the override reaches them.
        auto* b = reinterpret_cast<TBBUTTON*>(lParam);
        // A separator with a command ID is the place of a control; one with ID 0 is an ordinary
        // gap and passes unchanged.
        if ((b->fsStyle & TBSTYLE_SEP) && b->idCommand != 0) {
            if (m_nLayoutDock == 1)
                b->fsState |= TBSTATE_HIDDEN;
            else
                b->fsState &= ~TBSTATE_HIDDEN;
        }
    }
    return result;
}

CSize CNewToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
    const bool vertical = (dwMode & LM_VERTDOCK) != 0;
    // 1 stands for a vertical layout, 2 for any other, and 0 for no layout in progress. The value
    // has to go back to 0 right after the base call, so that the loop below and all later callers
    // get the control's real states.
    m_nLayoutDock = vertical ? 1 : 2;
    CSize size = CToolBar::CalcDynamicLayout(nLength, dwMode);
    m_nLayoutDock = 0;
    // Calls without LM_COMMIT only ask for a size, so no window may be moved or hidden for them.
    if (dwMode & LM_COMMIT) {
        int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
        for (int i = 0; i < count; ++i) {
            TBBUTTON b = {};
            if (!SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)) || !(b.fsStyle & TBSTYLE_SEP) ||
                b.idCommand == 0)
                continue;
            HWND control = ::GetDlgItem(m_hWnd, b.idCommand);
            if (!control) continue;
            if (vertical) {
                // A vertical bar is too narrow for the control, so both its place and its window
                // are hidden.
                SendMessage(TB_HIDEBUTTON, b.idCommand, MAKELONG(TRUE, 0));
                ::ShowWindow(control, SW_HIDE);
                continue;
            }
            // The place has to be shown again before its rectangle is read, because TB_GETITEMRECT
            // gives none for a hidden button.
            SendMessage(TB_HIDEBUTTON, b.idCommand, MAKELONG(FALSE, 0));
            RECT item;
            if (!SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item))) continue;
            ::InflateRect(&item, -1, -1);
            RECT cr;
            ::GetWindowRect(control, &cr);
            const int height = cr.bottom - cr.top;
            // The control keeps its own height and is centred in its place. With a place from 1 to
            // 23 and a control 20 high, top is 1 + (22 - 20) / 2 = 2. The width comes from the
            // place, and SWP_NOSIZE spares the control a resize when it already fits.
            const int top = item.top + (item.bottom - item.top - height) / 2;
            UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
            if (cr.right - cr.left == item.right - item.left) flags |= SWP_NOSIZE;
            ::SetWindowPos(control, nullptr, item.left, top, item.right - item.left, height, flags);
        }
    }
    return size;
}

// ---------------------------------------------------------------------------
// Background, borders and gripper

BOOL CNewToolBar::OnEraseBkgnd(CDC* pDC) {
    EraseBar(pDC);
    // TRUE tells Windows that the background is done, so no default erasing follows.
    return TRUE;
}

void CNewToolBar::EraseBar(CDC* pDC) {
    const bool floating = IsFloating() != 0;
    CRect bar;
    if (floating) {
        GetClientRect(&bar);
    } else {
        // A docked bar is painted with its borders, so this rectangle is the whole window in
        // client coordinates and its left and top may be negative. A floating bar uses the client
        // area alone.
        GetWindowRect(&bar);
        ScreenToClient(&bar);
    }
    const bool horizontal = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    const int L = m_cxLeftBorder, R = m_cxRightBorder, T = m_cyTopBorder;
    const ToolBarLook look = CurrentLook();
    const bool many = GetScreenColorCount() >= 256;

    // The docked gradient and themed bars first get the menu bar's background over the whole
    // window, because the gradients below leave out the borders and would let old pixels show
    // there.
    if ((look == kLookGradient || look == kLookThemed) && !floating) {
        CRect window;
        GetWindowRect(&window);
        ScreenToClient(&window);
        if (CBrush* brush = GetMenuStyleBrush()) {
            RECT grand = {0, 0, 0, 0};
            HWND parent = ::GetParent(m_hWnd);
            HWND grandParent = parent ? ::GetParent(parent) : nullptr;
            if (grandParent) ::GetWindowRect(grandParent, &grand);
            CRect self;
            GetWindowRect(&self);
            brush->UnrealizeObject();
            // The brush origin is moved to the left edge of the grandparent window, so a pattern
            // runs on across neighbouring bars. With that edge at 100, the bar at 140 and
            // window.left at -3, the origin is -43. Without a grandparent the zero rectangle lines
            // the brush up with the screen's left edge.
            CPoint old = pDC->SetBrushOrg(grand.left - self.left + window.left, 0);
            pDC->FillRect(&window, brush);
            pDC->SetBrushOrg(old);
        } else {
            FillSolid(pDC, window, GetMenuBarColor(nullptr));
        }
    }

    auto gradients = [&](const BarColors& c) {
        // A horizontal bar blends from top to bottom in two halves that meet in the second colour
        // at bar.bottom / 2. With top -3 and bottom 27 a docked bar gets -1 to 13 and 13 to 25.
        if (horizontal) {
            const int bottom = floating ? bar.bottom : bar.bottom - 2;
            RECT upper = {bar.left + L, bar.top + 2, bar.right - R, bar.bottom / 2};
            RECT lower = {bar.left + L, bar.bottom / 2, bar.right - R, bottom};
            FillGradient(pDC, &upper, c.first, c.second, FALSE);
            FillGradient(pDC, &lower, c.second, c.third, FALSE);
            // A floating bar may hold several rows, so each row gets its own gradient over the one
            // just painted.
            if (floating) GradientRows(pDC, bar.left + L, bar.right - R, c.first, c.second, c.third);
            if (!floating) {
                // The edge lines come after the gradients because they lie on top of them. With
                // bottom 27 the dark line takes row 24, the last one the lower gradient filled.
                RECT light = {bar.left + L, bar.top + T + 1, bar.right - R, bar.top + T + 2};
                FillSolid(pDC, light, LightenColor(125, GetMenuBackgroundColor(nullptr)));
                RECT dark = {bar.left + L, bar.bottom - 3, bar.right - R, bar.bottom - 2};
                FillSolid(
                    pDC, dark,
                    c.fourth != CLR_INVALID ? c.fourth : DarkenColor(150, GetMenuBackgroundColor(nullptr)));
            }
        } else {
            // In a vertical bar the two edge lines lie just outside the gradient area, one pixel
            // left of it and one right of it. The blend here runs from left to right.
            if (!floating) {
                RECT light = {bar.left + L - 1, bar.top + R, bar.left + L, bar.bottom - R};
                FillSolid(pDC, light, LightenColor(125, GetMenuBackgroundColor(nullptr)));
                RECT dark = {bar.right - R, bar.top + R, bar.right - R + 1, bar.bottom - R};
                FillSolid(
                    pDC, dark,
                    c.fourth != CLR_INVALID ? c.fourth : DarkenColor(150, GetMenuBackgroundColor(nullptr)));
            }
            RECT left = {bar.left + L, bar.top + L, bar.right / 2, bar.bottom - R};
            RECT right = {bar.right / 2, bar.top + L, bar.right - R, bar.bottom - R};
            FillGradient(pDC, &left, c.first, c.second, TRUE);
            FillGradient(pDC, &right, c.second, c.third, TRUE);
        }
    };
    auto inset = [&]() {
        CRect r(bar.left + L, bar.top + T, bar.right - R, bar.bottom - m_cyBottomBorder);
        // For a docked horizontal bar the plain fill uses the same 2 pixel margins above and below
        // as the gradient it replaces on screens with few colours.
        if (horizontal && !floating) {
            r.top = bar.top + 2;
            r.bottom = bar.bottom - 2;
        }
        return r;
    };

    switch (look) {
        case kLookFlat:
            FillSolid(pDC, bar, MixColor86(GetBarFaceColor(), Sys(COLOR_WINDOW)));
            break;
        case kLookGradient:
            if (many) {
                COLORREF c = GetMenuBackgroundColor(nullptr);
                gradients({LightenColor(60, c), c, DarkenColor(60, c), CLR_INVALID});
            } else {
                FillSolid(pDC, inset(), DarkenColor(30, GetMenuBarColor(nullptr)));
            }
            break;
        case kLookThemed:
            if (many)
                gradients(ThemedBarColors());
            else
                FillSolid(pDC, inset(), DarkenColor(30, GetHighlightBackColor()));
            break;
        default:
            FillSolid(pDC, bar, Sys(COLOR_3DLIGHT));
            break;
    }
}

void CNewToolBar::GradientRows(CDC* pDC, int left, int right, COLORREF first, COLORREF second,
                               COLORREF third) {
    // The rows as the control placed them: a row runs from its first button's
    // top to its lowest bottom; the gap under a row that ends in a wrapped
    // separator is the separator's own row.
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    auto paintRow = [&](int top, int bottom) {
        // Also swallows the first call from the loop, where no row has been collected yet and
        // bottom is still -1.
        if (bottom <= top) return;
        const int middle = top + (bottom - top) / 2;
        RECT upper = {left, top, right, middle};
        RECT lower = {left, middle, right, bottom};
        FillGradient(pDC, &upper, first, second, FALSE);
        FillGradient(pDC, &lower, second, third, FALSE);
    };
    int top = 0, bottom = -1;
    bool wrappedSeparator = false;
    for (int i = 0; i < count; ++i) {
        TBBUTTON b = {};
        RECT r;
        if (!SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)) || (b.fsState & TBSTATE_HIDDEN) ||
            !SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)))
            continue;
        // A button that starts at or below the lowest bottom so far opens a new row. The finished
        // row is painted first, because only now is its full height known.
        if (bottom < 0 || r.top >= bottom) {
            paintRow(top, bottom);
            // The gap blends from the third colour back to the first, so it joins the end of the
            // row above to the start of the row below.
            if (wrappedSeparator && r.top > bottom) {
                RECT gap = {left, bottom, right, r.top};
                FillGradient(pDC, &gap, third, first, FALSE);
            }
            top = r.top;
            bottom = r.bottom;
        } else if (r.bottom > bottom) {
            bottom = r.bottom;
        }
        // Set after the row test, so that at the next row it still describes the last visible
        // button of the row before. Hidden buttons are skipped above and leave it alone.
        wrappedSeparator = (b.fsStyle & TBSTYLE_SEP) && (b.fsState & TBSTATE_WRAP);
    }
    // The last row has no following button to close it, so it is painted here.
    paintRow(top, bottom);
}

void CNewToolBar::OnNcPaint() {
    CWindowDC dc(this);
    CRect rect, client;
    GetNonClientRects(rect, client);
    // DrawBorders takes rect by reference and may shrink it, while the gripper needs the full
    // window rectangle.
    const CRect whole(rect);
    // Keeps the client area out of this pass; it is erased by its own background message.
    dc.ExcludeClipRect(&client);
    int style = GetMenuStyle();
    // The test leaves borders to exactly those styles that ToolBarLookOf maps to classic.
    if (!(style == 2 || style == 3 || (style >= 6 && style <= 9))) DrawBorders(&dc, rect);
    dc.IntersectClipRect(&rect);
    // The background handler paints in client coordinates.
    CPoint old(0, 0);
    if (!IsFloating()) {
        CRect inClient;
        GetWindowRect(&inClient);
        ScreenToClient(&inClient);
        // Shifts the window DC so that client coordinates land in the right place. With borders of
        // 3 and 1, inClient starts at (-3, -1) and that point becomes the DC's corner. The origin
        // is put back before the gripper, which is placed in window coordinates.
        old = dc.SetWindowOrg(inClient.left, inClient.top);
    }
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    if (!IsFloating()) dc.SetWindowOrg(old);
    DrawLookGripper(&dc, whole);
}

void CNewToolBar::DrawLookGripper(CDC* pDC, const CRect& rect) {
    // Only a docked bar with a gripper passes: the gripper bit must be set and the floating bit
    // clear.
    if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) != CBRS_GRIPPER) return;
    const ToolBarLook look = CurrentLook();
    if (look == kLookClassic) {
        DrawGripper(pDC, rect);
        return;
    }
    const bool horizontal = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    const int L = m_cxLeftBorder, R = m_cxRightBorder, T = m_cyTopBorder, B = m_cyBottomBorder;
    const int width = rect.Width(), height = rect.Height();
    // (x, y) along the bar's run; turned by a quarter for a vertical bar.
    auto at = [&](int across, int along) {
        return horizontal ? CPoint(across, along) : CPoint(along, across);
    };
    auto square = [&](CPoint p, COLORREF c) { pDC->FillSolidRect(p.x, p.y, 2, 2, c); };
    auto corners = [&](const CRect& g, COLORREF c) {
        // Each corner is marked by three pixels in an L shape, given as offsets from the corner
        // pixel. Right and bottom are exclusive, hence the - 1: for a rectangle ending at (11, 20)
        // the last corner is (10, 19), with (9, 19) and (10, 18) beside it.
        const CPoint marks[4][3] = {{{1, 0}, {0, 0}, {0, 1}},
                                    {{-1, 0}, {0, 0}, {0, 1}},
                                    {{1, 0}, {0, 0}, {0, -1}},
                                    {{-1, 0}, {0, 0}, {0, -1}}};
        const CPoint origin[4] = {
            {g.left, g.top}, {g.right - 1, g.top}, {g.left, g.bottom - 1}, {g.right - 1, g.bottom - 1}};
        for (int k = 0; k < 4; ++k)
            for (const CPoint& m : marks[k])
                pDC->SetPixelV(origin[k].x + m.x, origin[k].y + m.y, c);
    };
    if (look == kLookFlat) {
        CPen pen(PS_SOLID, 1, DarkenShadowColor(GetBarFaceColor()));
        CPen* old = pDC->SelectObject(&pen);
        const int bound = horizontal ? height - T - B - 8 : width - L - R - 4;
        for (int y = (horizontal ? T : L) + 4; y < bound; y += 2) {
            pDC->MoveTo(at(4, y));
            pDC->LineTo(at(7, y));
        }
        pDC->SelectObject(old);
        return;
    }
    const int bound = horizontal ? height - T - B - 8 : width - R - 4;
    const int start = (horizontal ? T : L) + 4;
    CRect grip = horizontal ? CRect(L + 3, start, L + 8, bound + 3) : CRect(start, T + 3, bound + 3, T + 8);
    if (look == kLookGradient) {
        COLORREF c = DarkenColor(100, GetMenuBackgroundColor(nullptr));
        for (int y = start; y < bound; y += 4)
            square(at(L + 4, y + 1), c);
        corners(grip, Sys(COLOR_3DLIGHT));
    } else {
        // The white squares are drawn first and lie one pixel further right and down. The coloured
        // squares then cover the shared pixel, which leaves the white as a raised edge.
        for (int y = start; y < bound; y += 4)
            square(at(L + 5, y + 2), RGB(255, 255, 255));
        COLORREF c = DarkenColor(10, Sys(COLOR_ACTIVECAPTION));
        for (int y = start; y < bound; y += 4)
            square(at(L + 4, y + 1), c);
        corners(grip, GetThemeBaseColor());
    }
}

// ---------------------------------------------------------------------------
// Buttons

ToolBarLook CNewToolBar::ButtonLook() const {
    ToolBarLook look = CurrentLook();
    // With no theme active the buttons turn flat, while the background, gripper and separators go
    // by CurrentLook and stay themed.
    if (look == kLookThemed && !IsMenuThemeActive()) return kLookFlat;
    return look;
}

void CNewToolBar::DrawButtonFace(CDC* pDC, const RECT& rect, UINT nState, BOOL bDropDown) {
    const ToolBarLook look = ButtonLook();
    const COLORREF h = Sys(COLOR_HIGHLIGHT);
    // The indeterminate bit stands for an open drop-down menu; TrackDropDownMenu sets it on the
    // button and OnPaint passes it on.
    const bool open = (nState & CDIS_INDETERMINATE) != 0;
    const bool hot = (nState & CDIS_HOT) != 0;
    // A button held down counts as pressed only while the cursor is over it. Once the cursor
    // leaves, an unchecked button loses its face.
    const bool pressed = hot && (nState & CDIS_SELECTED);
    const bool checked = (nState & CDIS_CHECKED) != 0;
    CRect r(rect);
    auto frame = [&](const RECT& fr, COLORREF topLeft, COLORREF bottomRight) {
        pDC->Draw3dRect(&fr, topLeft, bottomRight);
    };
    auto gradient = [&](const RECT& gr, COLORREF from, COLORREF to) {
        FillGradient(pDC, &gr, from, to, FALSE);
    };
    const COLORREF flatOpenFrame =
        GetMenuPlatform().highContrast ? Sys(COLOR_BTNTEXT) : DarkenColor(128, GetMenuBarColor(nullptr));
    bool drawn = false;  // a hot, pressed or checked face
    COLORREF arrowTL = 0, arrowBR = 0;
    // An open menu takes precedence over hot and checked. drawn stays false in this branch, so the
    // arrow part gets no frame of its own.
    if (open) {
        switch (look) {
            case kLookClassic:
                frame(r, Sys(COLOR_BTNSHADOW), Sys(COLOR_HIGHLIGHTTEXT));
                break;
            case kLookFlat:
                FillSolid(pDC, r, MixColor86(GetMenuBarColor(nullptr), Sys(COLOR_WINDOW)));
                frame(r, flatOpenFrame, flatOpenFrame);
                break;
            case kLookGradient:
                if (GetScreenColorCount() < 256) {
                    FillSolid(pDC, r, LightenColor(60, h));
                } else {
                    COLORREF c = GetMenuBackgroundColor(nullptr);
                    CRect upper(r.left, r.top, r.right, r.top + r.Height() / 2);
                    CRect lower(r.left, upper.bottom, r.right, r.bottom);
                    gradient(upper, LightenColor(60, c), c);
                    gradient(lower, c, DarkenColor(60, c));
                }
                frame(r, DarkenColor(60, h), DarkenColor(60, h));
                break;
            case kLookThemed: {
                COLORREF t = GetThemeBaseColor();
                if (GetScreenColorCount() < 257)
                    FillSolid(pDC, r, t);
                else
                    gradient(r,
                             MixColor86(DarkenColor(10, Sys(COLOR_WINDOW)), GetMenuBackgroundColor(nullptr)),
                             t);
                frame(r, flatOpenFrame, flatOpenFrame);
                break;
            }
        }
    } else if (hot || checked) {
        drawn = true;
        switch (look) {
            case kLookClassic:
                // Light above and dark below looks raised, the reverse looks sunken. A hot button
                // is raised even when checked; a pressed one, or a checked one without the cursor,
                // is sunken.
                if (hot && !pressed) {
                    frame(r, Sys(COLOR_HIGHLIGHTTEXT), Sys(COLOR_BTNSHADOW));
                    arrowTL = Sys(COLOR_HIGHLIGHTTEXT);
                    arrowBR = Sys(COLOR_BTNSHADOW);
                } else {
                    frame(r, Sys(COLOR_BTNSHADOW), Sys(COLOR_HIGHLIGHTTEXT));
                    arrowTL = Sys(COLOR_BTNSHADOW);
                    arrowBR = Sys(COLOR_HIGHLIGHTTEXT);
                }
                break;
            case kLookFlat:
                FillSolid(pDC, r, GetHighlightBackColor());
                frame(r, h, h);
                arrowTL = arrowBR = h;
                break;
            case kLookGradient:
                if (pressed)
                    gradient(r, h, DarkenColor(60, h));
                else if (hot)
                    gradient(r, LightenColor(60, h), h);
                else
                    FillSolid(pDC, r, LightenColor(60, h));
                frame(r, DarkenColor(60, h), DarkenColor(60, h));
                arrowTL = arrowBR = DarkenColor(60, h);
                break;
            case kLookThemed:
                if (hot) {
                    frame(r, 0x840204, 0x840204);
                    CRect inside(r);
                    // The gradient stays one pixel inside so that it does not cover the frame.
                    // These constants are COLORREFs too: the frame 0x840204 is red 04, green 02,
                    // blue 84, a dark blue.
                    inside.DeflateRect(1, 1);
                    if (pressed)
                        gradient(inside, 0x6B97F2, 0xA3CAF9);
                    else
                        gradient(inside, 0xDBEFFA, 0x97D4FF);
                } else {
                    FillSolid(pDC, r, 0xC2EEFF);
                    frame(r, 0x840204, 0x840204);
                }
                arrowTL = arrowBR = 0x840204;
                break;
        }
    }
    if (!bDropDown) return;
    // The arrow part is the last 13 pixels. With r.right at 60 it spans 47 to 60 and its centre is
    // x = 53. The three lines below are then 5, 3 and 1 pixels long, since LineTo leaves out its
    // end point, and form a triangle pointing down.
    CRect arrow(r.right - 13, r.top, r.right, r.bottom);
    if (drawn) frame(arrow, arrowTL, arrowBR);
    CPoint c = arrow.CenterPoint();
    CPen pen(PS_SOLID, 1, Sys((nState & CDIS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    CPen* old = pDC->SelectObject(&pen);
    pDC->MoveTo(c.x - 2, c.y - 1);
    pDC->LineTo(c.x + 3, c.y - 1);
    pDC->MoveTo(c.x - 1, c.y);
    pDC->LineTo(c.x + 2, c.y);
    pDC->MoveTo(c.x, c.y + 1);
    pDC->LineTo(c.x + 1, c.y + 1);
    pDC->SelectObject(old);
}

void CNewToolBar::DrawButtonContent(CDC* pDC, const RECT& rect, UINT nState, BOOL bDropDown, int nImage,
                                    LPCTSTR lpszText, const RECT* pTextRect) {
    const bool disabled = (nState & CDIS_DISABLED) != 0;
    CImageList& list = disabled ? m_DisabledImageList : m_ImageList;
    const ToolBarLook look = ButtonLook();
    const bool pressed = (nState & CDIS_SELECTED) != 0;
    const bool hot = (nState & CDIS_HOT) != 0;
    CRect r(rect);
    if (bDropDown) r.right -= 14;  // the image sits 7 pixels left of the centre
    CPoint at(r.left + (r.Width() - m_sizeImage.cx) / 2, r.top + (r.Height() - m_sizeImage.cy) / 2);
    // This gives the same x as centring in the narrowed rectangle. For a button 54 wide and a 16
    // pixel image, (54 - 16) / 2 - 7 and (40 - 16) / 2 are both 12.
    if (bDropDown) at.x = rect.left + (rect.right - rect.left - m_sizeImage.cx) / 2 - 7;
    const bool hasText = lpszText && *lpszText;
    if (hasText) {
        // In list style the image moves to the left edge, otherwise to the top, to make room for
        // the label.
        if (GetStyle() & TBSTYLE_LIST)
            at.x = rect.left + 3;
        else
            at.y = rect.top + 4;
        // A stock font belongs to the system and must not be deleted, so putting the old font back
        // is all the clean-up it needs.
        CFont* font = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT)));
        CFont* oldFont = pDC->SelectObject(font);
        int oldMode = pDC->SetBkMode(TRANSPARENT);
        COLORREF oldColor = pDC->SetTextColor(Sys(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        RECT tr = pTextRect ? *pTextRect : rect;
        pDC->DrawText(lpszText, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pDC->SetTextColor(oldColor);
        pDC->SetBkMode(oldMode);
        pDC->SelectObject(oldFont);
    }
    // The label is already painted at this point, so a button without a valid image still shows
    // its text.
    if (!list.GetSafeHandle() || nImage < 0 || nImage >= list.GetImageCount()) return;
    if (look == kLookFlat || look == kLookThemed) {
        // A hot flat button seems to float: a one-colour shadow goes one pixel right and down, and
        // the image itself one pixel left and up.
        if (look == kLookFlat && hot && !pressed) {
            HICON icon = ::ImageList_GetIcon(list.GetSafeHandle(), nImage, ILD_NORMAL);
            CBrush shadow(DarkenShadowColor(GetHighlightBackColor()));
            ::DrawStateA(pDC->GetSafeHdc(), static_cast<HBRUSH>(shadow.GetSafeHandle()), nullptr,
                         reinterpret_cast<LPARAM>(icon), 0, at.x + 1, at.y + 1, m_sizeImage.cx,
                         m_sizeImage.cy, DST_ICON | DSS_MONO);
            ::DestroyIcon(icon);
            at.Offset(-1, -1);
        }
        ::ImageList_Draw(list.GetSafeHandle(), nImage, pDC->GetSafeHdc(), at.x, at.y, ILD_TRANSPARENT);
        return;
    }
    if (pressed) at.Offset(1, 1);
    // ImageList_GetIcon creates a new icon that the caller owns, so it must be destroyed after
    // drawing or each repaint would lose a handle.
    HICON icon = ::ImageList_GetIcon(list.GetSafeHandle(), nImage, ILD_NORMAL);
    ::DrawStateA(pDC->GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(icon), 0, at.x, at.y,
                 m_sizeImage.cx, m_sizeImage.cy, DST_ICON | (disabled ? DSS_DISABLED : DSS_NORMAL));
    ::DestroyIcon(icon);
}

void CNewToolBar::DrawSeparator(CDC* pDC, int nIndex, const RECT& rect, BOOL bWrapped) {
    const ToolBarLook look = CurrentLook();
    COLORREF dark, light;
    switch (look) {
        case kLookFlat:
            dark = light = DarkenColor(40, GetBarFaceColor());
            break;
        case kLookGradient:
            dark = light = LightenColor(150, Sys(COLOR_3DDKSHADOW));
            break;
        case kLookThemed: {
            COLORREF b = GetThemeBaseColor();
            dark = DarkenColor(40, b);
            light = LightenColor(140, b);
            break;
        }
        default:
            dark = Sys(COLOR_3DDKSHADOW);
            light = Sys(COLOR_3DLIGHT);
            break;
    }
    // Equal colours give a plain line of one pixel. Different ones give two pixels, dark on the
    // left and top and light on the right and bottom, which looks engraved.
    const int thick = dark == light ? 1 : 2;
    const bool horizontalBar = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0 || IsFloating();
    CRect line;
    if (horizontalBar && !bWrapped) {
        // An upright line in the middle of the gap: for a separator from 40 to 48, x is 43 and a
        // two pixel line covers 43 and 44.
        int x = (rect.left + rect.right) / 2 - 1;
        line.SetRect(x, rect.top + 3, x + thick, rect.bottom - 3);
    } else {
        // The line lies halfway between the bottom of the previous button and that of the
        // separator: 22 and 30 give y = 26. The first button has no predecessor and uses its own
        // rectangle. A wrapped separator spans the whole client width, as it divides two rows.
        RECT prev = rect;
        if (nIndex > 0) SendMessage(TB_GETITEMRECT, nIndex - 1, reinterpret_cast<LPARAM>(&prev));
        int y = (rect.bottom + prev.bottom) / 2;
        if (bWrapped) {
            CRect client;
            GetClientRect(&client);
            line.SetRect(client.left + 3, y, client.right - 3, y + thick);
        } else {
            line.SetRect(rect.left + 3, y, prev.right - 3, y + thick);
        }
    }
    pDC->Draw3dRect(&line, dark, light);
}

LRESULT CNewToolBar::NotifyParent(NMTBCUSTOMDRAW* pDraw, DWORD dwStage) {
    // Sends the notification a toolbar control would send, so the parent still hears of each stage
    // although OnPaint does the drawing. MFC can reflect it back to OnCustomDraw.
    pDraw->nmcd.dwDrawStage = dwStage;
    return ::SendMessageA(::GetParent(m_hWnd), WM_NOTIFY, pDraw->nmcd.hdr.idFrom,
                          reinterpret_cast<LPARAM>(pDraw));
}

void CNewToolBar::OnPaint() {
    CPaintDC dc(this);
    HWND top = m_hWnd;
    // Climbs to the first window that is not a child, which is the frame around the bar.
    while (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD)
        top = ::GetParent(top);
    // A floating bar's frame is a tool window of the main frame.
    HWND owner = ::GetWindow(top, GW_OWNER);
    // Buttons light up only while this frame or its owner is the active window, so bars in
    // background windows do not react to the cursor.
    const bool active = ::GetActiveWindow() == top || (owner && ::GetActiveWindow() == owner);

    NMTBCUSTOMDRAW cd = {};
    cd.nmcd.hdr.hwndFrom = m_hWnd;
    cd.nmcd.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    cd.nmcd.hdr.code = NM_CUSTOMDRAW;
    cd.nmcd.hdc = dc.GetSafeHdc();
    GetClientRect(&cd.nmcd.rc);
    COLORSCHEME scheme = {};
    scheme.dwSize = sizeof(scheme);
    if (SendMessage(TB_GETCOLORSCHEME, 0, reinterpret_cast<LPARAM>(&scheme))) {
        cd.clrBtnHighlight = scheme.clrBtnHighlight;
        cd.clrHighlightHotTrack = scheme.clrBtnShadow;
    }
    // OnPaint ignores the answers to these notifications and sends none for single items; the loop
    // below draws every visible button itself.
    NotifyParent(&cd, CDDS_PREPAINT);
    NotifyParent(&cd, CDDS_PREERASE);
    NotifyParent(&cd, CDDS_POSTERASE);

    POINT cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const bool floating = IsFloating() != 0;
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
        TBBUTTON b = {};
        if (!SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b)) || (b.fsState & TBSTATE_HIDDEN))
            continue;
        RECT r;
        if (!SendMessage(TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r))) continue;
        if (b.fsStyle & TBSTYLE_SEP) {
            // A separator with a command ID is skipped because the control placed there paints
            // itself. Wrapping matters only in a floating bar, where it turns the line between two
            // buttons into one between two rows.
            if (b.idCommand == 0) DrawSeparator(&dc, i, r, floating && (b.fsState & TBSTATE_WRAP));
            continue;
        }
        UINT state = 0;
        if (b.fsState & TBSTATE_CHECKED) state |= CDIS_CHECKED;
        if (!(b.fsState & TBSTATE_ENABLED)) state |= CDIS_DISABLED;
        if (b.fsState & TBSTATE_INDETERMINATE) state |= CDIS_INDETERMINATE;
        if (b.fsState & TBSTATE_PRESSED) state |= CDIS_SELECTED;
        // Hot is worked out from the cursor position at the time of painting and not from the
        // control's own hot item.
        if (active && ::PtInRect(&r, cursor)) state |= CDIS_HOT;
        const BOOL dropDown = (b.fsStyle & TBSTYLE_DROPDOWN) != 0;
        DrawButtonFace(&dc, r, state, dropDown);
        char text[128] = "";
        if (b.iString != -1) SendMessage(TB_GETBUTTONTEXTA, b.idCommand, reinterpret_cast<LPARAM>(text));
        DrawButtonContent(&dc, r, state, dropDown, b.iBitmap, text, &r);
    }
    NotifyParent(&cd, CDDS_POSTPAINT);
}

void CNewToolBar::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(pNMHDR);
    switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            *pResult = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT | CDRF_SKIPDEFAULT;
            break;
        case CDDS_POSTPAINT:
        case CDDS_ITEMPOSTPAINT:
            *pResult = CDRF_NOTIFYITEMDRAW | CDRF_SKIPDEFAULT;
            break;
        case CDDS_ITEMPREPAINT: {
            CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
            TBBUTTON b = {};
            int index = CommandToIndex(static_cast<UINT>(cd->nmcd.dwItemSpec));
            // If the command is not found, b stays zeroed, which means no drop-down arrow and
            // image 0. No text is passed on this path, so only the face and the image are drawn.
            if (index >= 0) SendMessage(TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&b));
            const BOOL dropDown = (b.fsStyle & TBSTYLE_DROPDOWN) != 0;
            DrawButtonFace(dc, cd->nmcd.rc, cd->nmcd.uItemState, dropDown);
            DrawButtonContent(dc, cd->nmcd.rc, cd->nmcd.uItemState, dropDown, b.iBitmap, nullptr,
                              &cd->rcText);
            *pResult = CDRF_SKIPDEFAULT;
            break;
        }
        // Zero is the default answer, so stages not handled here, such as pre-erase, go on as
        // usual.
        default:
            *pResult = 0;
            break;
    }
}

// ---------------------------------------------------------------------------
// Drop-down menus

static CNewToolBar* g_pDropDownBar = nullptr;
// A hook procedure gets no user data, so the bar reaches it through g_pDropDownBar. Both variables
// are set only while a menu is being tracked, and there is room for one tracked menu at a time.
static HHOOK g_hDropDownHook = nullptr;

LRESULT CALLBACK DropDownMsgFilter(int nCode, WPARAM wParam, LPARAM lParam) {
    CNewToolBar* bar = g_pDropDownBar;
    // The filter also runs for dialogs and other message loops; only menu messages carry this
    // code. Every path ends in CallNextHookEx, so nothing is swallowed.
    if (nCode == MSGF_MENU && bar && lParam) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg->message == WM_MOUSEMOVE) {
            POINT pt = msg->pt;
            if (::WindowFromPoint(pt) == bar->m_hWnd) {
                ::ScreenToClient(bar->m_hWnd, &pt);
                int index = static_cast<int>(
                    ::SendMessageA(bar->m_hWnd, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
                TBBUTTON b = {};
                // Closes the menu only over a different button with a command. TB_HITTEST gives a
                // negative index over separators and empty space, and the button that opened the
                // menu is ruled out by m_nDropDownIndex.
                if (index >= 0 &&
                    ::SendMessageA(bar->m_hWnd, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&b)) &&
                    b.idCommand != 0 && index != bar->m_nDropDownIndex) {
                    // The message goes to the same window that owns the popup in
                    // TrackDropDownMenu, with the same fallback to the parent. It is posted, so
                    // the menu ends after the hook has returned. The other button's menu is not
                    // opened here.
                    CWnd* frame = bar->GetParentFrame();
                    ::PostMessageA(frame ? frame->m_hWnd : ::GetParent(bar->m_hWnd), WM_CANCELMODE, 0, 0);
                }
            }
        }
    }
    return ::CallNextHookEx(g_hDropDownHook, nCode, wParam, lParam);
}

void CNewToolBar::TrackDropDownMenu(UINT nID, CMenu* pMenu) {
    int index = CommandToIndex(nID);
    if (!pMenu || index == -1) return;
    RECT rect;
    GetItemRect(index, &rect);
    ClientToScreen(&rect);
    // The extra state bit makes DrawButtonFace show the button as open. UpdateWindow paints it at
    // once, before the menu's own message loop takes over.
    SendMessage(TB_SETSTATE, nID, MAKELONG(SendMessage(TB_GETSTATE, nID) | TBSTATE_INDETERMINATE, 0));
    UpdateWindow();
    if (pMenu->IsKindOf(RUNTIME_CLASS(CNewMenu))) {
        CMenu* parent = CMenu::FromHandlePermanent(static_cast<CNewMenu*>(pMenu)->GetParentMenu());
        if (parent && parent->IsKindOf(RUNTIME_CLASS(CNewMenu)))
            static_cast<CNewMenu*>(parent)->SetMenuBarItemRect(&rect);
    }
    MSG msg;
    // Pending paint messages of this thread are handled first, so that the menu does not open over
    // areas still waiting to be drawn.
    while (::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        ::DispatchMessageA(&msg);
    // The index and the bar have to be in place before the hook is installed, because the filter
    // reads both.
    m_nDropDownIndex = index;
    g_pDropDownBar = this;
    g_hDropDownHook = ::SetWindowsHookExA(WH_MSGFILTER, DropDownMsgFilter, nullptr, ::GetCurrentThreadId());
    CWnd* frame = GetParentFrame();
    // Returns only when the menu has closed, by a choice, by the user or by the filter's
    // WM_CANCELMODE. Everything set up above is taken down after it, the hook first.
    pMenu->TrackPopupMenu(TPM_LEFTALIGN, rect.left, rect.bottom, frame ? frame : GetParent(), &rect);
    if (g_hDropDownHook) ::UnhookWindowsHookEx(g_hDropDownHook);
    g_hDropDownHook = nullptr;
    g_pDropDownBar = nullptr;
    m_nDropDownIndex = -1;
    // The state is read again and only the one bit cleared, so a change made to the button while
    // the menu was open is kept.
    SendMessage(TB_SETSTATE, nID, MAKELONG(SendMessage(TB_GETSTATE, nID) & ~TBSTATE_INDETERMINATE, 0));
}
