// The draw styles: measuring and painting owner-drawn menu items.
#include "menu/newmenu.h"
#include "menuimpl.h"

#include <algorithm>

// Returns a reference so that FixState can both compare and replace the stored position. The value
// has the packed form of GetMessagePos.
DWORD& LastKeyDownPos() {
    static DWORD pos = 0;
    return pos;
}

namespace {

const UINT kBarOpen = 0x800;     // menu-bar item whose popup is open
const UINT kVertical = 0x8000;   // item of a vertical menu bar

// Masks the low four bits, which Windows uses internally in WM_SYSCOMMAND, and all bits above the
// low sixteen. So 0xF063 counts as 0xF060 and is accepted, 0xF15F is still in range and 0xF160 is
// not.
bool IsSysCommand(UINT_PTR id) {
    UINT c = static_cast<UINT>(id) & 0xFFF0;
    return c >= 0xF000 && c <= 0xF150;
}

// The structure starts zeroed, so a failed query yields an all-zero LOGFONT and not random data.
// Apart from the weight, bold and plain are the same font, which lets MeasureText and ItemFont
// agree.
LOGFONT MenuFont(bool bold) {
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    if (bold)
        ncm.lfMenuFont.lfWeight = FW_BOLD;
    return ncm.lfMenuFont;
}

// The colour the DC can really show, as a plain RGB value without the top byte, so that two
// results can be compared. A failed lookup (CLR_INVALID) comes out as white.
COLORREF Nearest(HDC dc, COLORREF c) {
    return ::GetNearestColor(dc, c) & 0xFFFFFF;
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
}

// The hollow brush keeps the inside of the rectangle untouched. The pen has to be selected out of
// the DC before it is deleted.
void Outline(HDC dc, const RECT& r, COLORREF c) {
    HPEN pen = ::CreatePen(PS_SOLID, 0, c);
    HGDIOBJ op = ::SelectObject(dc, pen);
    HGDIOBJ ob = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
    ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    ::SelectObject(dc, ob);
    ::SelectObject(dc, op);
    ::DeleteObject(pen);
}

// Fills r with the menu's own background brush, its pattern lined up with the
// window the DC draws in (a DC of no window: with the DC), so that the items
// of a bar join the bar around them without a seam. False when the menu has
// no brush.
bool FillMenuBrush(HDC dc, const RECT& r, HMENU menu) {
    MENUINFO mi = {};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIM_BACKGROUND;
    if (!::GetMenuInfo(menu, &mi) || !mi.hbrBack) return false;
    // Stays at (0,0) for a DC without a window. For a window at x = 100 whose DC starts at x = 104
    // the origin becomes -4, so the pattern starts at the window's corner and not at the DC's.
    POINT origin = {0, 0};
    HWND wnd = ::WindowFromDC(dc);
    RECT window;
    POINT dcOrigin;
    if (wnd && ::GetWindowRect(wnd, &window) && ::GetDCOrgEx(dc, &dcOrigin))
        origin = {window.left - dcOrigin.x, window.top - dcOrigin.y};
    FillBrushFrom(dc, r, mi.hbrBack, origin);
    return true;
}

void Frame3D(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    CDC::FromHandle(dc)->Draw3dRect(&r, topLeft, bottomRight);
}

// An item's text split at its tabs: the label (to the first tab) and the
// accelerator text (after the last tab).
struct ItemText {
    CString label;
    CString accel;
    bool hasAccel = false;
};

// Text between the first and the last tab is dropped: "Open\tx\tCtrl+O" gives "Open" and "Ctrl+O".
// A text that ends in a tab has hasAccel set with an empty accel.
ItemText SplitText(const CString& text) {
    ItemText t;
    int first = text.Find('\t');
    t.hasAccel = first >= 0;
    if (!t.hasAccel) {
        t.label = text;
        return t;
    }
    t.label = text.Left(first);
    t.accel = text.Mid(text.ReverseFind('\t') + 1);
    return t;
}

// The item data is cast to a record only when the menu recognises the pointer. Anything else gives
// null, which callers must check before they use the result.
CNewMenuItemData* RecordOf(const CNewMenu* menu, ULONG_PTR data) {
    return menu->IsRecord(reinterpret_cast<void*>(data)) ? reinterpret_cast<CNewMenuItemData*>(data) : nullptr;
}

// State fix-ups shared by the draw functions; FALSE for a focus mark.
UINT FixState(CNewMenu* menu, LPDRAWITEMSTRUCT lpDIS, CNewMenuItemData* rec, BOOL bar, bool& focus) {
    // rec must not be null, as the bar branch reads its flags. Besides returning the state, this
    // function reports bar rectangles to the menu and updates LastKeyDownPos, so it should run
    // once per drawing.
    UINT state = lpDIS->itemState;
    focus = false;
    // The default item was measured in bold; some systems do not mark it
    // ODS_DEFAULT when they ask for the drawing.
    UINT def = ::GetMenuDefaultItem(menu->m_hMenu, FALSE, 0);
    // The lookup is by command ID, not by position, and gives -1 when the menu has no default
    // item.
    if (def != static_cast<UINT>(-1) && def == lpDIS->itemID)
        state |= ODS_DEFAULT;
    if (bar) {
        // Two cases turn a pressed look into a hot one: an item with the open bit but no popup of
        // its own, and a selected item that is not open while the menu counts no open popups.
        if (!(rec->m_nFlags & MF_POPUP) && (state & kBarOpen)) {
            state &= ~(kBarOpen | ODS_SELECTED);
            state |= ODS_HOTLIGHT;
        } else if (!(state & kBarOpen) && menu->m_nOpenPopups == 0 && (state & ODS_SELECTED)) {
            state = (state & ~ODS_SELECTED) | ODS_HOTLIGHT;
        }
        // Tested after the changes above, so an item that has just been turned from selected to
        // hot still reports its rectangle.
        if (state & (ODS_SELECTED | ODS_HOTLIGHT))
            menu->SetMenuBarItemRect(lpDIS->hDC, &lpDIS->rcItem);
    }
    // A grayed item loses its selection and may get a focus mark instead. The first drawing at a
    // message position stores that position and leaves focus false; a further one at the same
    // position sets it. Once the position has changed, the new one is stored and focus is false
    // again.
    if ((state & ODS_GRAYED) && (state & ODS_SELECTED) && !GetMenuFlagA()) {
        state &= ~ODS_SELECTED;
        DWORD pos = ::GetMessagePos();
        if (pos == LastKeyDownPos())
            focus = true;
        else
            LastKeyDownPos() = pos;
    }
    return state;
}

void DrawLabel(HDC dc, const RECT& area, const CString& label, const CString& accel, bool hasAccel, UINT state,
               BOOL bar) {
    // ODS_NOACCEL means that the underlines of the mnemonics are to stay hidden; the ampersand is
    // still taken out of the text.
    UINT prefix = (state & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
    RECT r = area;
    if (bar) {
        // Turns the label with the font of a vertical bar, which DrawText cannot.
        DrawMnemonicText(dc, label, label.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | prefix);
        return;
    }
    ::DrawTextA(dc, label, label.GetLength(), &r, DT_VCENTER | DT_SINGLELINE | prefix);
    // The accelerator goes into the same rectangle as the label, aligned right. The two stay apart
    // only because the measured width has room for both.
    if (hasAccel)
        ::DrawTextA(dc, accel, accel.GetLength(), &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | prefix);
}

// The 4-pixel shade that an open flat menu-bar item casts beside itself: at
// its right edge, or at its bottom on a vertical bar. The shaded colour is the
// bar's, or with fromScreen the pixel already there.
void DrawOpenBarShade(HDC dc, const RECT& rc, bool vertical, COLORREF bar, bool fromScreen) {
    int length = vertical ? rc.right - rc.left : rc.bottom - rc.top;
    // i counts inwards from the shaded edge and n runs along it. With rc.right = 100, i from 1 to
    // 4 gives x from 99 down to 96, which is the strip DrawFlatKind leaves free of the item's box.
    auto at = [&](int i, int n) {
        return vertical ? POINT{rc.left + n, rc.bottom - i} : POINT{rc.right - i, rc.top + n};
    };
    if (GetScreenColorCount() <= 256) {
        COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
        // On a palette screen the shade is one solid colour, two pixels wide next to the item, and
        // starts four pixels along.
        for (int i = 3; i <= 4; ++i)
            for (int n = 4; n < length; ++n) {
                POINT p = at(i, n);
                ::SetPixel(dc, p.x, p.y, shadow);
            }
        return;
    }
    for (int i = 1; i <= 4; ++i) {
        for (int n = 0; n < length; ++n) {
            POINT p = at(i, n);
            COLORREF base = fromScreen ? (::GetPixel(dc, p.x, p.y) & 0xFFFFFF) : bar;
            // The first four pixels along the edge stay unshaded, the next four fade in and the
            // rest is even. For i = 2 the amount is 12 at n = 4, 48 at n = 7 and 60 from n = 8 on.
            // The line next to the item, i = 4, is the darkest, with 120.
            COLORREF c = n < 4 ? base : DarkenColor(n < 8 ? i * 6 * (n - 3) : i * 30, base);
            ::SetPixel(dc, p.x, p.y, c);
        }
    }
}

// The caller owns the font and must delete it. The angle is in tenths of a degree, so -900 makes
// the text of a vertical bar run downwards.
HFONT ItemFont(UINT state) {
    LOGFONT lf = MenuFont((state & ODS_DEFAULT) != 0);
    if (state & kVertical)
        lf.lfEscapement = lf.lfOrientation = -900;
    return ::CreateFontIndirectA(&lf);
}

// What an item painter starts from: the item's record (null for data that is
// none of ours: nothing is drawn), the DC to draw in and the state after the
// fix-ups. Popup items other than separators are drawn in a buffer and reach
// the menu in one copy; menu-bar items and separators are drawn in place.
class ItemPaint {
public:
    // DrawClassicKind and DrawFlatKind unpack this with structured bindings, which go by position.
    // A member that is added, removed or moved here has to be changed in both of them too.
    struct Parts {
        CNewMenuItemData* rec;
        HDC dc;
        CDC* cdc;
        RECT rc;
        bool focus;
        UINT state;
        bool hc;
    };

    // m_buffer is built before the constructor body runs, so Buffered has to look the record up
    // for itself; parts.rec is not set yet.
    ItemPaint(CNewMenu* menu, LPDRAWITEMSTRUCT lpDIS, BOOL bar)
        : m_buffer(Buffered(menu, lpDIS, bar) ? &lpDIS->rcItem : &kInPlace, lpDIS->hDC) {
        // Without a buffer the memory DC is the target itself.
        parts.rec = RecordOf(menu, lpDIS->itemData);
        parts.dc = m_buffer.m_hDC;
        parts.cdc = CDC::FromHandle(parts.dc);
        parts.rc = lpDIS->rcItem;
        parts.focus = false;
        // FixState reads the record, so it is skipped for foreign data. The painters return at
        // once in that case and never use the state.
        parts.state = parts.rec ? FixState(menu, lpDIS, parts.rec, bar, parts.focus) : 0;
        parts.hc = GetMenuPlatform().highContrast != 0;
    }
    Parts parts;

private:
    static constexpr RECT kInPlace = {0, 0, 0, 0};
    static bool Buffered(CNewMenu* menu, LPDRAWITEMSTRUCT lpDIS, BOOL bar) {
        CNewMenuItemData* rec = RecordOf(menu, lpDIS->itemData);
        return rec && !bar && !(rec->m_nFlags & MF_SEPARATOR);
    }
    // Lives as long as the ItemPaint. A LabelInk declared after it in a painter is destroyed
    // first, so the DC has its old font back before the buffer goes.
    CNewMemDC m_buffer;
};

// The font, transparent mode and text colour of an item's label, put back as
// they were when it goes.
class LabelInk {
public:
    LabelInk(HDC dc, UINT state, COLORREF color)
        : m_dc(dc),
          m_font(ItemFont(state)),
          m_oldFont(::SelectObject(dc, m_font)),
          m_oldMode(::SetBkMode(dc, TRANSPARENT)),
          m_oldColor(::SetTextColor(dc, color)) {}
    // The font can be deleted only after the old one has been selected back into the DC.
    ~LabelInk() {
        ::SetTextColor(m_dc, m_oldColor);
        ::SetBkMode(m_dc, m_oldMode);
        ::SelectObject(m_dc, m_oldFont);
        ::DeleteObject(m_font);
    }
    // A copy would restore the DC and delete the same font a second time.
    LabelInk(const LabelInk&) = delete;
    LabelInk& operator=(const LabelInk&) = delete;
    // Leaves m_oldColor alone, so the destructor still restores the colour from before the object
    // was made, however often this is called.
    void Color(COLORREF color) { ::SetTextColor(m_dc, color); }

private:
    // The order of these members matters: they are initialised in this order, and m_oldFont needs
    // both m_dc and m_font to be set.
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_oldFont;
    int m_oldMode;
    COLORREF m_oldColor;
};

}  // namespace

// Gives the image to draw from m_checkmaps: 1 for a selected item, 0 for the ordinary mark, -1 for
// none. An item with an icon gets -1, since the icon takes the place of the mark. A selected item
// falls back to image 0 when m_selectcheck is not positive.
int CNewMenu::CheckListImage(UINT nState, BOOL bHasIcon) const {
    if (bHasIcon || !(nState & ODS_CHECKED) || !m_checkmaps || !m_checkmaps->GetSafeHandle())
        return -1;
    bool selected = (nState & ODS_SELECTED) != 0;
    if (selected && m_selectcheck > 0)
        return 1;
    return m_unselectcheck > 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Measuring

SIZE CNewMenu::MeasureText(UINT_PTR nID, const CNewMenuItemData* pData, BOOL bTabs) const {
    HDC dc = ::GetDC(nullptr);
    UINT def = ::GetMenuDefaultItem(m_hMenu, FALSE, 0);
    // The default item is measured in bold because ItemFont draws it in bold; a plain measurement
    // would be too narrow.
    LOGFONT lf = MenuFont(def != static_cast<UINT>(-1) && def == static_cast<UINT>(nID));
    HFONT font = ::CreateFontIndirectA(&lf);
    HGDIOBJ old = ::SelectObject(dc, font);
    CString text = pData->GetText(GetShowAccelerators() ? m_hAccelToDraw : nullptr);
    // Three letters stand in for the gap between label and accelerator, so "File\tX" is measured
    // as "FilennnX".
    if (bTabs)
        text.Replace("\t", "nnn");
    // GetTextExtentPoint32 counts an ampersand as an ordinary character, so the width includes
    // mnemonic marks that are not drawn. MeasureCommon makes up for that on bars.
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(nullptr, dc);
    return size;
}

void CNewMenu::MeasureCommon(LPMEASUREITEMSTRUCT lpMIS, BOOL bar, int kind) {
    // For data that is no record of this menu the structure is left as it came.
    CNewMenuItemData* rec = RecordOf(this, lpMIS->itemData);
    if (!rec)
        return;
    if (rec->m_nFlags & MF_SEPARATOR) {
        // Bit 1 of the title flags tells a title from a plain separator. The plain one asks for
        // just 3 pixels each way, so the other items decide the width of the popup.
        if (!(rec->m_nTitleFlags & 1)) {
            lpMIS->itemWidth = lpMIS->itemHeight = 3;
            return;
        }
        // A title: its text in the title font, with its icon.
        HDC dc = ::GetDC(nullptr);
        LOGFONT lf;
        GetTitleFont(&lf);
        // Measured level even when the title is drawn upright, so text.cy is the thickness of the
        // line of text in both cases.
        lf.lfEscapement = lf.lfOrientation = 0;
        HFONT font = ::CreateFontIndirectA(&lf);
        HGDIOBJ old = ::SelectObject(dc, font);
        SIZE text = {0, 0};
        ::GetTextExtentPoint32A(dc, rec->m_szMenuText, rec->m_szMenuText.GetLength(), &text);
        ::SelectObject(dc, old);
        ::DeleteObject(font);
        ::ReleaseDC(nullptr, dc);
        SIZE icon = {0, 0};
        // The two extra pixels each way are repeated in DrawMenuTitle and have to stay the same
        // there.
        if (rec->m_pMenuIcon && rec->m_nMenuIconOffset != -1) {
            CSize s = rec->m_pMenuIcon->GetIconSize();
            if (s.cx || s.cy)
                icon = {s.cx + 2, s.cy + 2};
        }
        UINT flags = rec->m_nTitleFlags;
        // A vertical title reserves width but no height, as it is drawn over the full height of
        // the menu. The check-mark width taken off here is added back by DrawMenuTitle. With text
        // 16 high, an icon of 18, a check mark of 15 and flag 0x10 the width is 18 - 15 + 8 = 11,
        // and the title is drawn 26 wide.
        if (flags & 0x02) {
            int w = std::max(text.cy, icon.cx);
            if (!GetMenuPlatform().wine)
                w -= ::GetSystemMetrics(SM_CXMENUCHECK);
            lpMIS->itemHeight = 0;
            w += (flags & 0x10) ? 8 : (flags & 0x20) ? 4 : 0;
            lpMIS->itemWidth = static_cast<UINT>(std::max(w, 0));
        } else {
            lpMIS->itemWidth = static_cast<UINT>(text.cx + icon.cx);
            // The 8 extra pixels hold the two engraved lines that flag 0x10 draws along the
            // bottom.
            lpMIS->itemHeight = static_cast<UINT>(std::max(text.cy, icon.cy) + ((flags & 0x10) ? 8 : 0));
        }
        return;
    }
    // One set of formulas for the item itself and, with system commands, for the neighbour it is
    // compared with. Style A (kind 0) keeps tabs as they are in the text; the other two widen
    // them.
    auto measure = [&](UINT_PTR id, const CNewMenuItemData* data, UINT& width, UINT& height) {
        SIZE text = MeasureText(id, data, kind != 0);
        bool amp = data->m_szMenuText.Find('&') >= 0;
        int menuHeight = ::GetSystemMetrics(SM_CYMENU);
        int w, h;
        // Style C with 16-pixel icons, text 80 wide and a menu height of 20 gives a popup item 16
        // + 80 + 10 + 6 = 112 wide. Its height is 23, because 20 does not exceed 16 + 8; a menu
        // height of 25 would be used as it is.
        if (kind == 2) {
            w = bar ? text.cx - (amp ? 6 : 0) : m_iconX + text.cx + menuHeight / 2 + 6;
            h = menuHeight > m_iconY + 8 ? menuHeight : m_iconY + 7;
        } else {
            // With the same numbers styles A and B give 80 + 32 + 2 = 114 in width. The height is
            // 20 for A and 22 for B.
            w = bar ? text.cx - (amp ? ::GetSystemMetrics(SM_CXMENUCHECK) / 2 : 0) : text.cx + 2 * m_iconX + 2;
            h = std::max(menuHeight, m_iconY + (kind == 1 ? 6 : 4));
        }
        // A font taller than the icon or the system's menu height still gets enough room, and a
        // bar width that falls below zero after the ampersand correction is cut to 0 before the
        // cast to unsigned.
        h = std::max<int>(h, text.cy);
        width = static_cast<UINT>(std::max(w, 0));
        height = static_cast<UINT>(h);
    };
    measure(rec->m_nID, rec, lpMIS->itemWidth, lpMIS->itemHeight);
    if (IsSysCommand(rec->m_nID)) {
        // System commands line up with the widest neighbour that follows.
        for (INT_PTR i = 0; i + 1 < m_MenuItemList.GetSize(); ++i) {
            // The record's own place in the list has to be found first, since the measure
            // structure does not give it.
            if (GetRecord(i) != rec)
                continue;
            for (INT_PTR k = i + 1; k < m_MenuItemList.GetSize(); ++k) {
                CNewMenuItemData* next = GetRecord(k);
                // Records with ID 0 are passed over. The first other record is measured, may widen
                // this item, and ends the search.
                if (next->m_nID == 0)
                    continue;
                UINT w, h;
                measure(next->m_nID, next, w, h);
                lpMIS->itemWidth = std::max(lpMIS->itemWidth, w);
                break;
            }
            break;
        }
        // Replaces the height worked out above, so icon size and font do not affect the height of
        // a system command.
        lpMIS->itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYMENU));
    }
}

void CNewMenu::MeasureItemStyleA(LPMEASUREITEMSTRUCT lpMIS, BOOL bar) { MeasureCommon(lpMIS, bar, 0); }
void CNewMenu::MeasureItemStyleB(LPMEASUREITEMSTRUCT lpMIS, BOOL bar) { MeasureCommon(lpMIS, bar, 1); }
void CNewMenu::MeasureItemStyleC(LPMEASUREITEMSTRUCT lpMIS, BOOL bar) { MeasureCommon(lpMIS, bar, 2); }

// ---------------------------------------------------------------------------
// Title band

void CNewMenu::DrawMenuTitle(LPDRAWITEMSTRUCT lpDIS, BOOL) {
    CNewMenuItemData* rec = RecordOf(this, lpDIS->itemData);
    if (!rec)
        return;
    HDC dc = lpDIS->hDC;
    COLORREF back = ::GetSysColor(COLOR_ACTIVECAPTION);
    COLORREF second = MixColor86(::GetSysColor(COLOR_WINDOW), GetMenuBackgroundColor(m_hMenu));
    COLORREF text = ::GetSysColor(COLOR_CAPTIONTEXT);
    // Only the title class carries its own colours. 0xFF000000 marks a colour as not set; RGB
    // values have a zero top byte, so black can still be chosen.
    if (rec->IsKindOf(RUNTIME_CLASS(CNewMenuItemDataTitle))) {
        auto* t = static_cast<CNewMenuItemDataTitle*>(rec);
        if (t->m_clrRight != 0xFF000000)
            back = t->m_clrRight;
        if (t->m_clrLeft != 0xFF000000)
            second = t->m_clrLeft;
        if (t->m_clrTitle != 0xFF000000)
            text = t->m_clrTitle;
    }
    UINT flags = rec->m_nTitleFlags;
    bool vertical = (flags & 0x02) != 0;
    // The icon takes 2 pixels more each way, as in measuring.
    bool hasIcon = rec->m_pMenuIcon && rec->m_nMenuIconOffset >= 0;
    SIZE icon = {0, 0};
    if (hasIcon) {
        CSize size = rec->m_pMenuIcon->GetIconSize();
        if (size.cx || size.cy)
            icon = {size.cx + 2, size.cy + 2};
    }
    // A vertical title was measured with height 0, so its extent comes from the client area of the
    // menu window. A DC without a window uses its clip box instead.
    RECT area;
    HWND hWnd = ::WindowFromDC(dc);
    if (hWnd)
        ::GetClientRect(hWnd, &area);
    else
        ::GetClipBox(dc, &area);
    RECT r = lpDIS->rcItem;
    if (vertical) {
        r.top = area.top;
        r.bottom = area.bottom;
        // Wine measured the title without taking the check-mark width off.
        if (!GetMenuPlatform().wine)
            r.right += ::GetSystemMetrics(SM_CXMENUCHECK);
    }

    LOGFONT lf;
    GetTitleFont(&lf);
    // 900 tenths of a degree turn the text to run from bottom to top.
    lf.lfEscapement = lf.lfOrientation = vertical ? 900 : 0;
    HFONT font = ::CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    const CString& label = rec->m_szMenuText;
    SIZE extent = {0, 0};
    ::GetTextExtentPoint32A(dc, label, label.GetLength(), &extent);
    // Upright text starts at the bottom, above the icon. With r.bottom = 200 and an icon of 18 the
    // text starts at y = 178 and the icon is drawn from 180.
    POINT origin = vertical ? POINT{r.left + 2, r.bottom - icon.cy - 4} : POINT{r.left + icon.cx + 2, r.top};

    CDC* cdc = CDC::FromHandle(dc);
    if (flags & 0x04) {
        FillGradient(cdc, &r, vertical ? second : back, vertical ? back : second, !vertical);
    } else if (flags & 0x20) {
        Fill(dc, r, ::GetSysColor(COLOR_MENU));
        RECT box = r;
        // An upright box is only as wide as the line of text plus 4 pixels, not the whole title.
        if (vertical) {
            box.right = box.left + extent.cy + 4;
            origin.y -= 2;
        } else {
            // The text moves in by half of the free space but by no more than 10 pixels. With 200
            // available, text of 120 and an icon of 18, half of 62 is 31, so 10 is used. If the
            // text is too wide, the shift is negative.
            int spare = (r.right - r.left) - (extent.cx + icon.cx);
            origin.x += std::min(spare / 2, 10);
        }
        HBRUSH brush = ::CreateSolidBrush(back);
        HGDIOBJ oldBrush = ::SelectObject(dc, brush);
        HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
        ::RoundRect(dc, box.left, box.top, box.right, box.bottom, 10, 10);
        ::SelectObject(dc, oldPen);
        ::SelectObject(dc, oldBrush);
        ::DeleteObject(brush);
    } else {
        Fill(dc, r, back);
    }
    if (flags & 0x08)
        Frame3D(dc, r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    // This replaces the start set earlier, together with any shift for the rounded box. In a
    // length of 200 with text of 100 and an icon of 18 the horizontal start is 59 and the vertical
    // one 141; both ways the pair covers 41 to 159.
    if (flags & 0x40) {
        // Text and icon together in the middle.
        if (vertical)
            origin.y = r.top + ((r.bottom - r.top) + extent.cx + icon.cy) / 2 - icon.cy;
        else
            origin.x = r.left + ((r.right - r.left) - (extent.cx + icon.cx)) / 2 + icon.cx;
    }

    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldText = ::SetTextColor(dc, text);
    ::TextOutA(dc, origin.x, origin.y, label, label.GetLength());
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    if (hasIcon) {
        // ImageList_GetIcon makes a new icon that has to be destroyed after drawing. Its place is
        // derived from the final text origin, so it follows the text when the title is centred.
        HICON hIcon = ::ImageList_GetIcon(rec->m_pMenuIcon->m_IconsList, rec->m_nMenuIconOffset, ILD_NORMAL);
        POINT at = vertical ? POINT{origin.x, origin.y + 2} : POINT{origin.x - icon.cx, origin.y + 2};
        ::DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, at.x, at.y, 0, 0, DST_ICON);
        ::DestroyIcon(hIcon);
    }
    if (flags & 0x10) {
        // Engraved lines beside (vertical) or under the text.
        COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
        if (vertical) {
            RECT first = {r.left + 20, r.top + 5, r.left + 22, r.bottom - 5};
            RECT next = {first.left + 3, first.top + 10, first.right + 3, first.bottom - 10};
            Frame3D(dc, first, dark, light);
            Frame3D(dc, next, dark, light);
        } else {
            // With r.bottom = 40 the first line covers 33 to 35 and the second 36 to 38, inset by
            // 10 more pixels at each end.
            RECT raised = {r.left + 2, r.bottom - 7, r.right - 2, r.bottom - 5};
            RECT sunken = {raised.left + 10, raised.top + 3, raised.right - 10, raised.bottom + 3};
            Frame3D(dc, raised, light, dark);
            Frame3D(dc, sunken, dark, light);
        }
    }
}

// ---------------------------------------------------------------------------
// Classic, menu-bar flat and gradient

void CNewMenu::DrawClassicKind(LPDRAWITEMSTRUCT lpDIS, BOOL bar, BOOL gradient) {
    ItemPaint paint(this, lpDIS, bar);
    // These names are references into paint.parts, and rc is a copy of the item rectangle. Drawing
    // goes through dc, which for a popup item is the buffer; painting to lpDIS->hDC here would be
    // covered when the buffer is copied.
    auto& [rec, dc, cdc, rc, focus, state, hc] = paint.parts;
    if (!rec) return;
    COLORREF m = GetMenuBackgroundColor(m_hMenu);
    COLORREF back = bar ? GetMenuBarColor(m_hMenu) : ::GetSysColor(COLOR_MENU);
    // In high contrast both edges get the text colour, so the frames below become plain outlines
    // instead of raised or sunken ones.
    COLORREF edgeDark = hc ? ::GetSysColor(COLOR_BTNTEXT) : DarkenColor(60, m);
    COLORREF edgeLight = hc ? ::GetSysColor(COLOR_BTNTEXT) : LightenColor(60, m);
    if (gradient && !bar)
        back = m;
    if (rec->m_nFlags & MF_SEPARATOR) {
        if (rec->m_nTitleFlags & 1) {
            // DrawTitle takes lpDIS and not the parts. That works because separators are not
            // buffered, so both mean the same DC.
            DrawTitle(lpDIS, bar);
            return;
        }
        Fill(dc, rc, gradient ? edgeLight : back);
        RECT line = rc;
        // The etched line is the top edge of a rectangle that starts at half height. A separator
        // from 10 to 13 gets it at 11.
        line.top = (rc.top + rc.bottom) / 2;
        ::InflateRect(&line, -1, 0);
        ::DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    bool selected = (state & ODS_SELECTED) != 0;
    bool hot = (state & ODS_HOTLIGHT) != 0;
    // A lit bar item of the gradient styles is shaded like a popup item; the
    // others show the bar's own background.
    bool lit = !bar || ((selected || hot) && !(state & ODS_INACTIVE));
    // A gradient bar item that is not filled here first tries the menu's own brush, and the plain
    // fill steps in when there is none. Some background has to be painted in every case, since the
    // label is drawn transparently.
    if (gradient && lit && !hc)
        FillGradient(cdc, &rc, LightenColor(30, m), DarkenColor(30, m), FALSE);
    else if (!(gradient && bar && FillMenuBrush(dc, rc, m_hMenu)))
        Fill(dc, rc, back);
    bool hasIcon = rec->m_pMenuIcon && rec->m_nMenuIconOffset >= 0;
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_CHECKMARKS;
    ::GetMenuItemInfoA(m_hMenu, lpDIS->itemID, FALSE, &mii);
    bool checkImage = mii.hbmpChecked || mii.hbmpUnchecked;
    int h = rc.bottom - rc.top;
    // The icon's square, centred in height and then widened by 2 for its frame. For 16-pixel icons
    // in an item 22 high at (0,0) it goes from (3,3)-(19,19) to (1,1)-(21,21), which is why images
    // are drawn at +2.
    RECT cell = {rc.left + 3, rc.top + (h - m_iconY) / 2, rc.left + 3 + m_iconX, rc.top + (h - m_iconY) / 2 + m_iconY};
    ::InflateRect(&cell, 2, 2);
    if (!bar && selected) {
        RECT sel = rc;
        // The highlight starts right of the icon's frame, at 22 in the example above, so the frame
        // keeps its normal background. An item with nothing in that column is highlighted over its
        // full width.
        if (hasIcon || checkImage || (state & ODS_CHECKED))
            sel.left = rc.left + m_iconX + 6;
        COLORREF hi = ::GetSysColor(COLOR_HIGHLIGHT);
        if (gradient && !hc) {
            FillGradient(cdc, &sel, LightenColor(30, hi), DarkenColor(30, hi), FALSE);
            Frame3D(dc, sel, edgeDark, edgeLight);
        } else {
            Fill(dc, sel, hi);
        }
    } else if (bar && selected) {
        // Dark on top and light below looks pressed in. The hot case swaps the two colours and
        // looks raised.
        Frame3D(dc, rc, gradient ? edgeDark : ::GetSysColor(COLOR_BTNSHADOW),
                gradient ? edgeLight : ::GetSysColor(COLOR_BTNHIGHLIGHT));
    } else if (bar && hot && !(state & ODS_INACTIVE)) {
        Frame3D(dc, rc, gradient ? edgeLight : ::GetSysColor(COLOR_BTNHIGHLIGHT),
                gradient ? edgeDark : ::GetSysColor(COLOR_BTNSHADOW));
    }
    if (focus)
        ::DrawFocusRect(dc, &rc);
    // The order below decides what fills the icon column: an image from the check list, then the
    // item's icon, then a check mark or the item's own bitmap, then a system command glyph. Bar
    // items get none of these.
    int checkListImage = bar ? -1 : CheckListImage(state, hasIcon);
    if (checkListImage >= 0) {
        Frame3D(dc, cell, gradient ? edgeDark : ::GetSysColor(COLOR_BTNSHADOW),
                gradient ? edgeLight : ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::ImageList_Draw(m_checkmaps->GetSafeHandle(), checkListImage, dc, cell.left + 2, cell.top + 2,
                         ILD_TRANSPARENT);
    } else if (!bar) {
        if (hasIcon) {
            if (HasEdgeSupport() && (state & ODS_CHECKED))
                Frame3D(dc, cell, gradient ? edgeDark : ::GetSysColor(COLOR_BTNSHADOW),
                        gradient ? edgeLight : ::GetSysColor(COLOR_BTNHIGHLIGHT));
            else if (HasEdgeSupport() && selected && !(state & ODS_DISABLED))
                Frame3D(dc, cell, gradient ? edgeLight : ::GetSysColor(COLOR_BTNHIGHLIGHT),
                        gradient ? edgeDark : ::GetSysColor(COLOR_BTNSHADOW));
            HICON icon = ::ImageList_GetIcon(rec->m_pMenuIcon->m_IconsList, rec->m_nMenuIconOffset, ILD_NORMAL);
            UINT flags = DST_ICON;
            HBRUSH ink = nullptr;
            if (state & ODS_DISABLED) {
                // DSS_MONO paints the icon's shape with the brush in ink, so the gradient style
                // needs one. DSS_DISABLED gives the embossed look without a brush, and ink stays
                // null.
                if (gradient) {
                    ink = ::CreateSolidBrush(hc ? ::GetSysColor(COLOR_BTNSHADOW) : Nearest(dc, DarkenColor(70, edgeDark)));
                    flags |= DSS_MONO;
                } else {
                    flags |= DSS_DISABLED;
                }
            }
            ::DrawStateA(dc, ink, nullptr, reinterpret_cast<LPARAM>(icon), 0, cell.left + 2, cell.top + 2, m_iconX,
                         m_iconY, flags);
            if (ink)
                ::DeleteObject(ink);
            ::DestroyIcon(icon);
        } else if ((state & ODS_CHECKED) || mii.hbmpUnchecked) {
            DrawCheckMark(cdc, cell, mii.hbmpChecked, mii.hbmpUnchecked, state);
        } else if (IsSysCommand(rec->m_nID)) {
            DrawSysCommandGlyph(cdc, &cell, static_cast<UINT>(rec->m_nID), state);
        }
    }
    const auto [label, accel, hasAccel] =
        SplitText(rec->GetText(GetShowAccelerators() ? m_hAccelToDraw : nullptr));
    RECT area = rc;
    // A bar label moves down by one pixel while selected and sits one pixel to the left otherwise.
    // In popups the text starts past the icon column, at 28 for 16-pixel icons, and an accelerator
    // ends m_iconX before the right edge.
    if (bar) {
        ::OffsetRect(&area, selected ? 0 : -1, selected ? 1 : 0);
    } else {
        area.left = rc.left + m_iconX + 12;
        if (hasAccel)
            area.right -= m_iconX;
        ::OffsetRect(&area, 0, -1);
    }
    COLORREF color = selected && !bar ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : ::GetSysColor(COLOR_MENUTEXT);
    // On a bar in an inactive window the label is dimmed whatever its other state, so this comes
    // after the normal choice.
    if (bar && (state & ODS_INACTIVE))
        color = gradient ? DarkenColor(100, m) : ::GetSysColor(COLOR_GRAYTEXT);
    // Declared after paint and so destroyed before it, which puts the DC's font and colours back
    // while the buffer still exists.
    LabelInk ink(dc, state, color);
    // A grayed item that is still selected is written in the background colour, to show against
    // the highlight. Otherwise the classic style draws a light copy one pixel down and right and
    // then the gray text over it; the other order would hide the gray text. The gradient style
    // draws just the shifted copy, in one dark tone.
    if ((state & ODS_GRAYED) && selected) {
        ink.Color(back);
        DrawLabel(dc, area, label, accel, hasAccel, state, bar);
    } else if (state & ODS_GRAYED) {
        RECT shifted = area;
        ::OffsetRect(&shifted, 1, 1);
        if (gradient) {
            ink.Color(hc ? ::GetSysColor(COLOR_BTNSHADOW) : Nearest(dc, DarkenColor(70, edgeDark)));
            DrawLabel(dc, shifted, label, accel, hasAccel, state, bar);
        } else {
            ink.Color(::GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawLabel(dc, shifted, label, accel, hasAccel, state, bar);
            ink.Color(::GetSysColor(COLOR_GRAYTEXT));
            DrawLabel(dc, area, label, accel, hasAccel, state, bar);
        }
    } else {
        DrawLabel(dc, area, label, accel, hasAccel, state, bar);
    }
}

void CNewMenu::DrawItemClassic(LPDRAWITEMSTRUCT lpDIS, BOOL bar) { DrawClassicKind(lpDIS, bar, FALSE); }
void CNewMenu::DrawItemGradient(LPDRAWITEMSTRUCT lpDIS, BOOL bar) { DrawClassicKind(lpDIS, bar, TRUE); }

void CNewMenu::DrawItemMenuBarFlat(LPDRAWITEMSTRUCT lpDIS, BOOL bar) {
    if (!bar) {
        DrawClassicKind(lpDIS, bar, FALSE);
        return;
    }
    // Only bar items get here, and those are drawn in place, so this calls FixState itself instead
    // of going through ItemPaint.
    CNewMenuItemData* rec = RecordOf(this, lpDIS->itemData);
    if (!rec)
        return;
    bool focus;
    UINT state = FixState(this, lpDIS, rec, bar, focus);
    HDC dc = lpDIS->hDC;
    bool on = (state & (ODS_SELECTED | ODS_HOTLIGHT)) != 0;
    Fill(dc, lpDIS->rcItem, on ? ::GetSysColor(COLOR_HIGHLIGHT) : GetMenuBarColor(m_hMenu));
    // Bar items pass no accelerator table, and DrawLabel leaves out the accelerator part on a bar.
    const auto [label, accel, hasAccel] = SplitText(rec->GetText(nullptr));
    LabelInk ink(dc, state,
                 ::GetSysColor((state & ODS_GRAYED) ? COLOR_GRAYTEXT
                               : on                 ? COLOR_HIGHLIGHTTEXT
                                                    : COLOR_MENUTEXT));
    DrawLabel(dc, lpDIS->rcItem, label, accel, hasAccel, state, TRUE);
}

// ---------------------------------------------------------------------------
// Flat and themed flat

void CNewMenu::DrawFlatKind(LPDRAWITEMSTRUCT lpDIS, BOOL bar, BOOL themed) {
    ItemPaint paint(this, lpDIS, bar);
    auto& [rec, dc, cdc, rc, focus, state, hc] = paint.parts;
    if (!rec) return;
    bool few = GetScreenColorCount() <= 256;
    COLORREF window = ::GetSysColor(COLOR_WINDOW);
    COLORREF menuBar = GetMenuBarColor(m_hMenu);
    COLORREF base = DarkenColor(10, window);
    COLORREF field, column;
    // Field and icon column have to differ on the screen, not just in their values, so the test
    // compares what the DC can show. When they coincide, the themed style changes the field and
    // the plain one goes back to the unmixed window and bar colours.
    if (themed) {
        field = MixColor86(base, GetMenuBackgroundColor(m_hMenu));
        column = GetThemeBaseColor();
        if (Nearest(dc, field) == Nearest(dc, column))
            field = base;
    } else {
        field = MixColor86(window, menuBar);
        column = few ? ::GetSysColor(COLOR_BTNFACE) : MixColor86(menuBar, window);
        if (Nearest(dc, field) == Nearest(dc, column)) {
            field = window;
            column = menuBar;
        }
    }
    bool themeOn = themed && IsMenuThemeActive();
    COLORREF selection = themeOn ? RGB(0xFF, 0xEE, 0xC2) : GetHighlightBackColor();
    COLORREF pen = ::GetSysColor(hc ? COLOR_BTNTEXT : COLOR_HIGHLIGHT);
    // ODS_INACTIVE counts as lit in a popup but turns the light off on a bar, even for an item
    // that is also selected.
    bool selected = (state & (ODS_SELECTED | ODS_HOTLIGHT | ODS_INACTIVE)) != 0 && !(bar && (state & ODS_INACTIVE));
    bool hot = (state & ODS_HOTLIGHT) != 0;
    // Titles leave at once. A plain separator goes on, because it needs the column and field
    // background under its line.
    if (rec->m_nFlags & MF_SEPARATOR) {
        if (rec->m_nTitleFlags & 1) {
            DrawTitle(lpDIS, bar);
            return;
        }
    }
    // The icon column is m_iconX + 8 wide and the text starts 4 pixels after it: 24 and 28 for
    // 16-pixel icons.
    int textLeft = rc.left + m_iconX + 8 + 4;
    if (bar) {
        // Four pixels at the right, or at the bottom on a vertical bar, stay outside the box for
        // the shade of an open item. They are left free in every state, so the label does not move
        // when the popup opens.
        RECT item = rc;
        if (state & kVertical)
            item.bottom -= 4;
        else
            item.right -= 4;
        // Paints the whole of rc and not just the box, which also wipes out a shade left from when
        // the item was open.
        if (!(themed && FillMenuBrush(dc, rc, m_hMenu))) Fill(dc, rc, themed ? column : menuBar);
        if (selected) {
            COLORREF fill = hot ? selection : column;
            // Hot items use the selection colour. Open ones take the column colour and a darker
            // outline.
            bool open = (state & ODS_SELECTED) && !hot;
            if (themed && open && !few)
                FillGradient(cdc, &item, field, column, FALSE);
            else
                Fill(dc, item, fill);
            Outline(dc, item, open ? (hc ? ::GetSysColor(COLOR_BTNTEXT) : DarkenColor(128, menuBar)) : pen);
            // A themed bar may have a patterned brush, so its shade darkens the pixels already
            // drawn. A plain bar has one known colour, and reading the screen is not needed.
            if (open && !(state & ODS_INACTIVE))
                DrawOpenBarShade(dc, rc, (state & kVertical) != 0, menuBar, themed != FALSE);
        }
        const auto [label, accel, hasAccel] = SplitText(rec->GetText(nullptr));
        // Palette screens have no grey that reads on the themed bar.
        COLORREF grey = themed && few ? base : ::GetSysColor(COLOR_GRAYTEXT);
        LabelInk ink(dc, state, (state & (ODS_GRAYED | ODS_INACTIVE)) ? grey : ::GetSysColor(COLOR_MENUTEXT));
        DrawLabel(dc, item, label, accel, hasAccel, state, TRUE);
        return;
    }
    // The icon column and the item field.
    RECT col = rc;
    col.right = rc.left + m_iconX + 8;
    RECT rest = rc;
    rest.left = col.right;
    if (themed && !few)
        FillGradient(cdc, &col, field, column, TRUE);
    else
        Fill(dc, col, column);
    Fill(dc, rest, field);
    if (rec->m_nFlags & MF_SEPARATOR) {
        // One pixel high and starting at the text, so the icon column runs through unbroken. A
        // separator from 10 to 13 has its line at 11.
        RECT line = {textLeft, (rc.top + rc.bottom) / 2, rc.right, (rc.top + rc.bottom) / 2 + 1};
        Fill(dc, line, ::GetSysColor(COLOR_GRAYTEXT));
        return;
    }
    // Covers the column as well as the field. A grayed item with the focus mark gets the outline
    // on the field colour instead of the selection colour.
    if (selected && !((state & ODS_GRAYED) && focus)) {
        Fill(dc, rc, selection);
        Outline(dc, rc, pen);
    } else if (focus) {
        Fill(dc, rc, field);
        Outline(dc, rc, pen);
    }
    int h = rc.bottom - rc.top;
    // Here the cell stays at the icon's own size and frame is the wider copy, so images go to
    // cell.left directly, unlike in DrawClassicKind.
    RECT cell = {rc.left + 3, rc.top + (h - m_iconY) / 2, rc.left + 3 + m_iconX, rc.top + (h - m_iconY) / 2 + m_iconY};
    RECT frame = cell;
    ::InflateRect(&frame, 2, 2);
    // The colour behind a check mark has to stand out from what is under it, so it is mixed from
    // the selection when the item is lit and from the column when it is not.
    COLORREF checkFill = themeOn ? (selected ? RGB(0xFE, 0x80, 0x3E) : RGB(0xFF, 0xC0, 0x6F))
                                 : selected ? (few ? selection : MixColor86(selection, ::GetSysColor(COLOR_HIGHLIGHT)))
                                            : MixColor86(column, ::GetSysColor(COLOR_HIGHLIGHT));
    bool hasIcon = rec->m_pMenuIcon && rec->m_nMenuIconOffset >= 0;
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_CHECKMARKS;
    ::GetMenuItemInfoA(m_hMenu, lpDIS->itemID, FALSE, &mii);
    int checkListImage = CheckListImage(state, hasIcon);
    if (checkListImage >= 0) {
        Fill(dc, frame, checkFill);
        Outline(dc, frame, pen);
        ::ImageList_Draw(m_checkmaps->GetSafeHandle(), checkListImage, dc, cell.left, cell.top, ILD_TRANSPARENT);
    } else if (hasIcon) {
        if (state & ODS_CHECKED) {
            Fill(dc, frame, checkFill);
            Outline(dc, frame, pen);
        }
        HIMAGELIST list = rec->m_pMenuIcon->m_IconsList;
        // The list is expected to hold variants after the plain image. For an offset of 6 the code
        // draws 8 for a disabled item and 7 for an unselected one, the latter only when
        // GetMenuFlagB is set.
        int index = rec->m_nMenuIconOffset;
        bool disabled = (state & ODS_DISABLED) != 0;
        if (disabled && (themed || GetMenuFlagB())) {
            ::ImageList_Draw(list, index + 2, dc, cell.left, cell.top, ILD_TRANSPARENT);
        } else if (disabled) {
            HICON icon = ::ImageList_GetIcon(list, index, ILD_NORMAL);
            HBRUSH ink = ::CreateSolidBrush(Nearest(dc, DarkenColor(70, column)));
            ::DrawStateA(dc, ink, nullptr, reinterpret_cast<LPARAM>(icon), 0, cell.left, cell.top, m_iconX, m_iconY,
                         DST_ICON | DSS_MONO);
            ::DeleteObject(ink);
            ::DestroyIcon(icon);
        } else if (selected && !(state & ODS_CHECKED) && !themed) {
            HICON icon = ::ImageList_GetIcon(list, index, ILD_NORMAL);
            // The shadow is the icon's shape in one colour, one pixel down and right. The icon
            // follows one pixel up and left, so it seems to lift by two; drawn first, it would be
            // partly covered by its shadow.
            HBRUSH ink = ::CreateSolidBrush(Nearest(dc, DarkenShadowColor(selection)));
            ::DrawStateA(dc, ink, nullptr, reinterpret_cast<LPARAM>(icon), 0, cell.left + 1, cell.top + 1, m_iconX,
                         m_iconY, DST_ICON | DSS_MONO);
            ::DeleteObject(ink);
            ::DestroyIcon(icon);
            ::ImageList_Draw(list, index, dc, cell.left - 1, cell.top - 1, ILD_TRANSPARENT);
        } else {
            int shown = (!selected && GetMenuFlagB()) ? index + 1 : index;
            ::ImageList_Draw(list, shown, dc, cell.left, cell.top, ILD_TRANSPARENT);
        }
    } else if ((state & ODS_CHECKED) || mii.hbmpUnchecked) {
        Fill(dc, frame, checkFill);
        Outline(dc, frame, pen);
        if (state & ODS_CHECKED) {
            // Without a bitmap for the checked state the mark is a tick. With that one alone it is
            // a bullet, and with both bitmaps the item's own are drawn.
            if (!mii.hbmpChecked)
                DrawMarlettGlyph(cdc, &cell, kGlyphCheck, state);
            else if (!mii.hbmpUnchecked)
                DrawMarlettGlyph(cdc, &cell, kGlyphBullet, state);
            else
                DrawCheckMark(cdc, frame, mii.hbmpChecked, mii.hbmpUnchecked, state);
        } else {
            DrawCheckMark(cdc, frame, mii.hbmpChecked, mii.hbmpUnchecked, state);
        }
    } else if (IsSysCommand(rec->m_nID)) {
        DrawSysCommandGlyphShadowed(cdc, &cell, static_cast<UINT>(rec->m_nID), state);
    }
    const auto [label, accel, hasAccel] =
        SplitText(rec->GetText(GetShowAccelerators() ? m_hAccelToDraw : nullptr));
    // Leaves 15 pixels at the right, so in an item that ends at 200 the accelerator ends at 185.
    RECT area = {textLeft, rc.top, rc.right - 15, rc.bottom};
    // Grayed comes first, also in high contrast. The window text colour is used in high contrast
    // for items that are not lit.
    int text = (state & ODS_GRAYED) ? COLOR_GRAYTEXT : (hc && !selected) ? COLOR_WINDOWTEXT : COLOR_MENUTEXT;
    LabelInk ink(dc, state, ::GetSysColor(text));
    // The sub-menu arrow is drawn by the system beside owner-drawn popups.
    DrawLabel(dc, area, label, accel, hasAccel, state, FALSE);
}

void CNewMenu::DrawItemFlat(LPDRAWITEMSTRUCT lpDIS, BOOL bar) { DrawFlatKind(lpDIS, bar, FALSE); }
void CNewMenu::DrawItemThemedFlat(LPDRAWITEMSTRUCT lpDIS, BOOL bar) { DrawFlatKind(lpDIS, bar, TRUE); }
