/*
 * Draws and runs bevelled push buttons, check boxes, radio buttons and disclosure triangles as
 * owner-drawn controls. Subclassing replaces the button type with BS_OWNERDRAW, so the checked and
 * expanded states live in the objects and not in Windows. Input handlers change that state and
 * force an immediate repaint; the repaint comes back through DrawItem, which builds the picture
 * off screen from the state and copies it in one transfer. The pens are built from the colour
 * fields, so after a change of colour CreatePens has to run before the next paint.
 */
#include "BevelButton.h"

#include <initializer_list>
#include <vector>

IMPLEMENT_DYNAMIC(CBevelButton, CButton)
IMPLEMENT_DYNAMIC(CBevelCheckBox, CBevelButton)
IMPLEMENT_DYNAMIC(CBevelRadioButton, CBevelButton)
IMPLEMENT_DYNAMIC(CDisclosureButton, CBevelButton)

namespace {

// One channel (0 red, 8 green, 16 blue) of a colour.
int Channel(COLORREF c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

// Per channel a + ((b - a) >> 1), the shift arithmetic and the result kept to 8 bits.
COLORREF HalfWay(COLORREF a, COLORREF b) {
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = Channel(a, shift);
        // For 192 and 128 this gives 192 + (-64 >> 1) = 160; an odd negative difference rounds
        // down, so -5 moves by -3.
        const int v = ca + ((Channel(b, shift) - ca) >> 1);
        out |= static_cast<COLORREF>(v & 0xFF) << shift;
    }
    return out;
}

// Adds delta to every channel, kept within 0..255.
COLORREF Brighten(COLORREF c, int delta) {
    COLORREF out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int v = Channel(c, shift) + delta;
        // Without the limit a channel would spill into its neighbour: 230 + 51 stops at 255, and
        // 20 - 51 stops at 0.
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        out |= static_cast<COLORREF>(v) << shift;
    }
    return out;
}

COLORREF Inverse(COLORREF c) {
    // The mask keeps the top byte zero; GDI takes a COLORREF with a non-zero top byte for a
    // palette reference, not a plain RGB colour.
    return ~c & 0x00FFFFFF;
}

// A polyline through the points in the given pen; its last point is not drawn.
void Stroke(CDC& dc, CPen& pen, std::initializer_list<POINT> points) {
    // The old pen goes back at the end because a pen still selected into a DC cannot be deleted,
    // and CreatePens deletes the member pens.
    CPen* old = dc.SelectObject(&pen);
    std::vector<POINT> p(points);
    dc.Polyline(p.data(), static_cast<int>(p.size()));
    dc.SelectObject(old);
}

// A 2 x 2 checkerboard of two colours as a pattern brush. The pattern is a
// packed DIB with its own palette, so it keeps these colours whatever the DC's
// text and background colours are.
BOOL CreateDitherBrush(CBrush& brush, COLORREF first, COLORREF second) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
        DWORD rows[2];  // each row padded to 32 bits; bit 7 is the left pixel
    } dib = {};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = 2;
    dib.header.biHeight = 2;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 1;
    dib.header.biCompression = BI_RGB;
    dib.header.biClrUsed = 2;
    const COLORREF colors[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        dib.colors[i].rgbRed = GetRValue(colors[i]);
        dib.colors[i].rgbGreen = GetGValue(colors[i]);
        dib.colors[i].rgbBlue = GetBValue(colors[i]);
    }
    // 0x40 is 01 in the top two bits: left pixel colour 0, right pixel colour 1. 0x80 swaps them,
    // which makes the checkerboard. The low byte of the DWORD comes first in memory, so it holds
    // the pixels.
    dib.rows[0] = 0x40;  // bottom row: first, second
    dib.rows[1] = 0x80;  // top row: second, first
    return brush.CreateDIBPatternBrush(&dib, DIB_RGB_COLORS);
}

// The off-screen picture of one paint: a memory DC over a bitmap of the item's
// size, copied to the item's place in one transfer.
class COffscreen {
public:
    COffscreen(LPDRAWITEMSTRUCT dis) : dis_(dis) {
        screen_ = CDC::FromHandle(dis->hDC);
        const CRect item(dis->rcItem);
        rect_ = CRect(0, 0, item.Width(), item.Height());
        dc.CreateCompatibleDC(screen_);
        // Made from the screen DC, because a new memory DC holds a monochrome bitmap and one made
        // to match it would lose the colours.
        bitmap_.CreateCompatibleBitmap(screen_, rect_.Width(), rect_.Height());
        oldBitmap_ = dc.SelectObject(&bitmap_);
    }
    // bitmap_ is destroyed before dc, being declared later, and a bitmap still selected into a DC
    // cannot be deleted. Nothing is copied here: a paint that has to show must call CopyToScreen.
    ~COffscreen() { dc.SelectObject(oldBitmap_); }
    const CRect& Rect() const { return rect_; }
    void CopyToScreen() {
        screen_->BitBlt(dis_->rcItem.left, dis_->rcItem.top, rect_.Width(), rect_.Height(), &dc, 0, 0, SRCCOPY);
    }
    CDC dc;

private:
    LPDRAWITEMSTRUCT dis_;
    CDC* screen_;
    CRect rect_;
    CBitmap bitmap_;
    CBitmap* oldBitmap_ = nullptr;
};

// Holds a pen and a brush selected into a DC for one shape.
class CSelection {
public:
    CSelection(CDC& dc, CPen* pen, CBrush* brush) : dc_(dc) {
        oldPen_ = dc.SelectObject(pen);
        oldBrush_ = dc.SelectObject(brush);
    }
    // Pen and brush must be declared before the CSelection, so that they are deselected here
    // before their own destructors delete them.
    ~CSelection() {
        dc_.SelectObject(oldPen_);
        dc_.SelectObject(oldBrush_);
    }

private:
    CDC& dc_;
    CPen* oldPen_;
    CBrush* oldBrush_;
};

bool OnlyRight(DWORD style) {
    // BS_CENTER is the left and right bits together, so a plain test for BS_RIGHT would also be
    // true for centred content.
    return (style & BS_CENTER) == BS_RIGHT;
}
bool OnlyBottom(DWORD style) {
    return (style & BS_VCENTER) == BS_BOTTOM;
}

}  // namespace

// ---------------------------------------------------------------------------
// CBevelButton

BEGIN_MESSAGE_MAP(CBevelButton, CButton)
ON_WM_LBUTTONDBLCLK()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CBevelButton::CBevelButton() : CBevelButton(kPush) {}

CBevelButton::CBevelButton(int k) : kind(k) {
    CBevelButton::ComputeColors();
    CreatePens();
}

CBevelButton::~CBevelButton() {
    DeletePens();
}

void CBevelButton::ComputeColors() {
    highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    light = ::GetSysColor(COLOR_3DLIGHT);
    face = ::GetSysColor(COLOR_BTNFACE);
    shadow = ::GetSysColor(COLOR_BTNSHADOW);
    dark = ::GetSysColor(COLOR_3DDKSHADOW);
    mid = HalfWay(face, shadow);
    deep = HalfWay(shadow, dark);
}

void CBevelButton::CreatePens() {
    // A CPen that still holds a handle must not be given a second one, so the old pens go first.
    // This makes repeated calls possible, as after a colour change.
    DeletePens();
    // The disclosure toggle draws with neither the highlight nor the deep colour.
    if (kind != kDisclosure) {
        highlightPen.CreatePen(PS_SOLID, 1, highlight);
        deepPen.CreatePen(PS_SOLID, 1, deep);
    }
    facePen.CreatePen(PS_SOLID, 1, face);
    lightPen.CreatePen(PS_SOLID, 1, light);
    midPen.CreatePen(PS_SOLID, 1, mid);
    shadowPen.CreatePen(PS_SOLID, 1, shadow);
    darkPen.CreatePen(PS_SOLID, 1, dark);
}

void CBevelButton::DeletePens() {
    // DeleteObject on a CPen without a handle does nothing, which covers the first call and the
    // two pens a disclosure toggle does not make.
    for (CPen* pen : {&highlightPen, &facePen, &lightPen, &midPen, &shadowPen, &darkPen, &deepPen})
        pen->DeleteObject();
}

void CBevelButton::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    // Has to be read before the type is overwritten: the radio group code still asks for it.
    // Merely OR-ing would not do, since BS_RADIOBUTTON (4) with BS_OWNERDRAW (0xB) gives 0xF.
    originalType = GetButtonStyle() & BS_TYPEMASK;
    // The type bits are a number, not flags: the owner-draw type replaces them.
    const DWORD style = GetStyle();
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>((style & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_OWNERDRAW));
}

void CBevelButton::Redraw(LPCRECT part) {
    // RDW_UPDATENOW paints before this returns, so the state must be complete when it is called.
    // Without a window only the state counts, which lets the setters be used before creation; a
    // null part means the whole client area.
    if (m_hWnd) RedrawWindow(part, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// SendMessage runs the parent's handler before it returns, so callers set checkState first for the
// handler to read the new value.
void CBevelButton::NotifyClick() {
    CWnd* parent = GetParent();
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

void CBevelButton::BeginPress() {
    // Set before SetFocus: a radio button that receives the focus while neither checked nor
    // pressed hands it on to the checked one of its group, and the press would go astray.
    pressed = 1;
    SetFocus();
    SetCapture();
    Redraw();
}

void CBevelButton::TrackPress(CPoint point) {
    // `pressed` cannot tell whether a press is under way, since it is 0 while the mouse is dragged
    // outside; the capture can.
    if (::GetCapture() != m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    const int inside = client.PtInRect(point) ? 1 : 0;
    if (inside != pressed) {
        pressed = inside;
        Redraw();
    }
}

bool CBevelButton::EndPress(CPoint point) {
    // Only a release that ends this button's own press counts: one that
    // merely lands here after a press elsewhere changes nothing.
    const bool own = ::GetCapture() == m_hWnd;
    // Cleared for a foreign release too. It is not repainted here; the callers redraw after their
    // own change of state.
    pressed = 0;
    if (!own) return false;
    ::ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    return client.PtInRect(point) != FALSE;
}

void CBevelButton::SpaceDown(UINT nChar) {
    if (nChar != VK_SPACE) {
        Default();
        return;
    }
    if (!pressed) {
        pressed = 1;
        Redraw();
    }
}

void CBevelButton::SetBold(int flag) {
    bold = flag;
    Redraw();
}

void CBevelButton::SetCheck(int state) {
    // The state means nothing for a push button or a disclosure toggle. The parent is not told
    // about the change; where it should be, the caller sends NotifyClick itself.
    if (kind != kCheckBox && kind != kRadio) return;
    if (state == checkState) return;
    checkState = state;
    if (!m_hWnd) return;
    if (GetStyle() & BS_PUSHLIKE) {
        Redraw();
    } else {
        CRect client;
        GetClientRect(&client);
        const CRect mark = MarkRect(client);
        Redraw(&mark);
    }
}

void CBevelButton::SetIcon(HICON icon) {
    ICONINFO info = {};
    imageSize = CSize(0, 0);
    if (icon && ::GetIconInfo(icon, &info)) {
        // The hotspot of an icon is its centre, so twice its position is the size: 16,16 stands
        // for 32 x 32.
        imageSize = CSize(static_cast<int>(info.xHotspot) * 2, static_cast<int>(info.yHotspot) * 2);
        // GetIconInfo makes these bitmaps for the caller, and each call would leak them if they
        // were not deleted.
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
    }
    iconHandle = icon;
    // A button shows one image: setting an icon drops the bitmap, and SetBitmap does the reverse.
    // Only the handle is stored and nothing here destroys it, so it has to outlive its use by the
    // button.
    bitmapHandle = nullptr;
    Redraw();
    if (m_hWnd) CButton::SetIcon(icon);
}

void CBevelButton::SetBitmap(HBITMAP bitmap) {
    BITMAP info = {};
    imageSize = CSize(0, 0);
    if (bitmap && ::GetObjectA(bitmap, sizeof(info), &info)) imageSize = CSize(info.bmWidth, info.bmHeight);
    bitmapHandle = bitmap;
    iconHandle = nullptr;
    Redraw();
    if (m_hWnd) CButton::SetBitmap(bitmap);
}

void CBevelButton::SetImageFrame(int style) {
    imageFrame = style;
    Redraw();
}

// Windows sends this in place of the second WM_LBUTTONDOWN, so without it a quick second click
// would not toggle a check box.
void CBevelButton::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // A double click acts as a second press.
    SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CBevelButton::OnSysColorChange() {
    CButton::OnSysColorChange();
    ComputeColors();
    CreatePens();
}

// The bold copy is made in the caller's CFont, so that it lives as long as the returned pointer is
// used; the caller must deselect it before that object goes. If no bold font can be made the
// normal one is returned, and the result can be null when the window has no font.
CFont* CBevelButton::CaptionFont(CFont& boldFont) {
    CFont* font = GetFont();
    if (!bold) return font;
    LOGFONT lf = {};
    if (font && font->GetLogFont(&lf)) {
        lf.lfWeight = FW_BOLD;
        if (boldFont.CreateFontIndirect(&lf)) return &boldFont;
    }
    return font;
}

// SetCheck invalidates this rectangle and DrawItem paints into it, so both must get the same
// answer. In a client area 20 high, without alignment styles, a check box gets 0,3 to 14,15 and a
// radio 1,3 to 13,15. The check box is 14 wide, not 12, because the tick reaches past the box. r
// must start at 0,0, since the centred top uses only its height.
CRect CBevelButton::MarkRect(const CRect& r) const {
    const DWORD style = m_hWnd ? GetStyle() : 0;
    CRect mark;
    if (style & BS_LEFTTEXT) {
        mark.left = r.right - 14 + (kind == kRadio ? 2 : 0);
        mark.right = mark.left + (kind == kRadio ? 12 : 14);
    } else {
        mark.left = r.left + (kind == kRadio ? 1 : 0);
        mark.right = r.left + 13 + (kind == kCheckBox ? 1 : 0);
    }
    if (style & BS_TOP)
        mark.top = r.top + 1;
    else if (OnlyBottom(style))
        mark.top = r.bottom - 15;
    else
        mark.top = ((r.Height() - 12) >> 1) - 1;
    mark.bottom = mark.top + 12;
    return mark;
}

void CBevelButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    COffscreen off(dis);
    CDC& dc = off.dc;
    const CRect& r = off.Rect();
    const UINT state = dis->itemState;
    const DWORD style = GetStyle();
    const bool pushLike = kind == kPush || (style & BS_PUSHLIKE);

    dc.FillSolidRect(&r, face);
    if (kind == kPush)
        DrawPushFrame(dc, r, state, style);
    else if (style & BS_PUSHLIKE)
        DrawPushLikeFrame(dc, r, state, style);

    const bool image = iconHandle || bitmapHandle;
    const CRect content = image ? DrawImage(dc, r, state, style) : DrawCaption(dc, r, state, style);

    if (state & ODS_FOCUS) {
        CRect focus;
        if (pushLike) {
            focus = r;
            focus.DeflateRect(4, 4);
        } else {
            focus = content;
            if (image)
                focus.InflateRect(1, 1);
            else
                focus.InflateRect(1, 1, 1, 2);
            focus.IntersectRect(&focus, &r);
        }
        dc.DrawFocusRect(&focus);
    }

    if (!pushLike) {
        const CRect mark = MarkRect(r);
        if (kind == kCheckBox)
            DrawCheckMark(dc, mark, state, style);
        else
            DrawRadioMark(dc, mark, state, style);
    }
    off.CopyToScreen();
}

void CBevelButton::DrawPushFrame(CDC& dc, const CRect& r, UINT state, DWORD style) {
    const bool disabled = (state & ODS_DISABLED) != 0;
    const bool selected = (state & ODS_SELECTED) != 0;
    if (style & BS_FLAT) {
        const COLORREF window = ::GetSysColor(COLOR_WINDOW);
        CBrush brush(selected ? Inverse(window) : window);
        CPen pen(PS_SOLID, 1, disabled ? shadow : ((checkState || pressed) ? window : Inverse(window)));
        CSelection sel(dc, &pen, &brush);
        dc.RoundRect(&r, CPoint(6, 6));
        return;
    }
    CBrush brush(selected ? mid : face);
    CPen pen(PS_SOLID, 1, disabled ? shadow : ::GetSysColor(COLOR_WINDOWFRAME));
    // The bevel functions draw their outline with whatever pen and brush are selected, so this
    // selection has to stay alive until they return.
    CSelection sel(dc, &pen, &brush);
    if (disabled)
        dc.RoundRect(&r, CPoint(6, 6));
    else if (selected)
        DrawSunkenBevel(dc, r);
    else
        DrawRaisedBevel(dc, r);
}

void CBevelButton::DrawPushLikeFrame(CDC& dc, const CRect& r, UINT state, DWORD style) {
    const bool disabled = (state & ODS_DISABLED) != 0;
    const bool checked = checkState != 0;
    CBrush brush;
    if (style & BS_FLAT) {
        const COLORREF c = ::GetSysColor(COLOR_WINDOW);
        // Pressed wins over checked, so a checked button still shows the press. The dither marks
        // the press in the flat look, but the checked state in the 3-D look below.
        if (pressed)
            CreateDitherBrush(brush, c, Inverse(c));
        else
            brush.CreateSolidBrush(checked ? Inverse(c) : c);
        CPen pen(PS_SOLID, 1, disabled ? deep : ((checked || pressed) ? c : Inverse(c)));
        CSelection sel(dc, &pen, &brush);
        dc.RoundRect(&r, CPoint(6, 6));
        return;
    }
    if (pressed)
        brush.CreateSolidBrush(mid);
    else if (checked)
        CreateDitherBrush(brush, highlight, face);
    else
        brush.CreateSolidBrush(face);
    CPen pen(PS_SOLID, 1, disabled ? shadow : ::GetSysColor(COLOR_WINDOWFRAME));
    CSelection sel(dc, &pen, &brush);
    if (disabled)
        dc.RoundRect(&r, CPoint(6, 6));
    else if (pressed || checked)
        DrawSunkenBevel(dc, r);
    else
        DrawRaisedBevel(dc, r);
}

void CBevelButton::DrawRaisedBevel(CDC& dc, const CRect& rc) {
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    dc.RoundRect(&rc, CPoint(6, 6));
    // As the last point is not drawn, the end is given one pixel further: with l = 0 and r = 75
    // the top line stops at x = 71, not 72.
    Stroke(dc, highlightPen, {{l + 2, b - 4}, {l + 2, t + 2}, {r - 3, t + 2}});
    dc.SetPixel(l + 3, t + 3, highlight);
    Stroke(dc, midPen, {{l + 3, b - 3}, {r - 4, b - 3}, {r - 4, b - 4}, {r - 3, b - 4}, {r - 3, t + 2}});
    Stroke(dc, shadowPen, {{l + 3, b - 2}, {r - 3, b - 2}, {r - 3, b - 3}, {r - 2, b - 3}, {r - 2, t + 2}});
    for (POINT p : {POINT{l, t + 2}, POINT{l + 2, t}, POINT{r - 3, t}, POINT{r - 1, t + 2}, POINT{r - 1, b - 3},
                    POINT{r - 3, b - 1}, POINT{l + 2, b - 1}, POINT{l, b - 3}})
        dc.SetPixel(p, deep);
    for (POINT p : {POINT{l + 1, t + 2}, POINT{l + 2, t + 1}, POINT{r - 3, t + 1}, POINT{r - 2, t + 2},
                    POINT{l + 2, b - 2}, POINT{l + 1, b - 3}})
        dc.SetPixel(p, mid);
}

void CBevelButton::DrawSunkenBevel(CDC& dc, const CRect& rc) {
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    const bool toggle = kind == kCheckBox || kind == kRadio;
    // A sunken frame has different pens for different causes: held down it is dark, while a check
    // box or radio that is merely checked is shaded more lightly at the top and left and lit with
    // the highlight at the bottom and right.
    const bool lit = toggle && checkState && !pressed;
    dc.RoundRect(&rc, CPoint(6, 6));
    Stroke(dc, (kind == kPush || pressed) ? deepPen : shadowPen,
           {{l + 1, b - 4}, {l + 1, t + 2}, {l + 2, t + 2}, {l + 2, t + 1}, {r - 3, t + 1}});
    Stroke(dc, (toggle && !pressed) ? midPen : shadowPen,
           {{l + 2, b - 4}, {l + 2, t + 3}, {l + 3, t + 3}, {l + 3, t + 2}, {r - 3, t + 2}});
    Stroke(dc, lit ? highlightPen : lightPen, {{l + 3, b - 2}, {r - 4, b - 2}, {r - 2, b - 4}, {r - 2, t + 2}});
    Stroke(dc, lit ? lightPen : facePen,
           {{l + 3, b - 3}, {r - 4, b - 3}, {r - 4, b - 4}, {r - 3, b - 4}, {r - 3, t + 2}});
}

CRect CBevelButton::DrawImage(CDC& dc, const CRect& r, UINT state, DWORD style) {
    const bool pushLike = kind == kPush || (style & BS_PUSHLIKE);
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    const int iw = imageSize.cx, ih = imageSize.cy;
    const int inset = pushLike ? 4 : 1;
    const int move = imageFrame ? 1 : 0;
    int x, y;
    if (pushLike) {
        if (style & BS_LEFT)
            x = r.left + 5 + move;
        else if (OnlyRight(style))
            x = r.right - iw - 5 - move;
        else
            x = (r.Width() - iw) >> 1;
    } else {
        // 17 leaves room for the mark on the left, which ends at 14 at most; with BS_LEFTTEXT the
        // mark is on the right, and 19 keeps the image clear of it.
        x = OnlyRight(style) ? r.right - iw - (leftText ? 19 : 2) : (leftText ? 2 : 17);
    }
    if (style & BS_TOP)
        y = r.top + inset + move;
    else if (OnlyBottom(style))
        y = r.bottom - ih - inset - move;
    else
        y = (r.Height() - ih) / 2;

    const UINT flags = (state & ODS_DISABLED) ? DSS_DISABLED : DSS_NORMAL;
    if (iconHandle)
        dc.DrawState(CPoint(x, y), CSize(iw, ih), iconHandle, DST_ICON | flags, static_cast<HBRUSH>(nullptr));
    else
        dc.DrawState(CPoint(x, y), CSize(iw, ih), bitmapHandle, DST_BITMAP | flags, static_cast<HBRUSH>(nullptr));

    CRect placed(x, y, x + iw, y + ih);
    if (imageFrame == 1 || imageFrame == 2) {
        CRect frame = placed;
        frame.InflateRect(1, 1);
        if (imageFrame == 1)
            dc.Draw3dRect(&frame, highlight, shadow);
        else
            dc.Draw3dRect(&frame, shadow, highlight);
    }
    return placed;
}

CRect CBevelButton::DrawCaption(CDC& dc, const CRect& r, UINT state, DWORD style) {
    CString text;
    GetWindowText(text);
    CFont boldFont;
    CFont* font = CaptionFont(boldFont);
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    const CSize extent = dc.GetTextExtent(text);
    const int cx = extent.cx, cy = extent.cy;
    const bool pushLike = kind == kPush || (style & BS_PUSHLIKE);
    const bool leftText = (style & BS_LEFTTEXT) != 0;

    CRect box;
    if (pushLike) {
        if (style & BS_LEFT)
            box.left = r.left + 5;
        else if (OnlyRight(style))
            box.left = r.right - cx - 5;
        else
            box.left = (r.Width() - cx) >> 1;
        if (style & BS_TOP)
            box.top = r.top + (kind == kRadio ? 4 : 5);
        else if (OnlyBottom(style))
            box.top = r.bottom - cy - 5;
        else
            box.top = (r.Height() - cy) / 2;
        box.right = box.left + cx;
    } else {
        // A check box or radio leaves room for the mark: 17 on the left, or 22 on the right with
        // BS_LEFTTEXT. A right-aligned caption 40 wide in 100 is then placed at 100 - 40 - 22 =
        // 38.
        if (OnlyRight(style))
            box.left = r.right - cx - (leftText ? 22 : 5);
        else
            box.left = leftText ? 2 : 17;
        if (style & BS_TOP)
            box.top = r.top;
        else if (OnlyBottom(style))
            box.top = r.bottom - cy - 3;
        else
            box.top = (r.Height() - cy) / 2 - 1;
        box.right = box.left + cx + (leftText ? 2 : 0);
    }
    box.bottom = box.top + cy;

    const bool selected = (state & ODS_SELECTED) != 0;
    // The order decides: disabled comes first. Highlight is used where the frame behind the text
    // has been darkened, by a press or by a checked flat face. A push-like check box in state 2
    // gets the shadow colour, as its frame is the same as for state 1.
    if (state & ODS_DISABLED)
        dc.SetTextColor(shadow);
    else if ((kind == kPush && selected) ||
             (kind != kPush && (style & BS_PUSHLIKE) && (pressed || ((style & BS_FLAT) && checkState))))
        dc.SetTextColor(highlight);
    else if (kind == kCheckBox && (style & BS_PUSHLIKE) && checkState == 2)
        dc.SetTextColor(shadow);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, &box, DT_CENTER | DT_SINGLELINE);
    // Has to happen before boldFont goes out of scope, or the bold font would be destroyed while
    // selected.
    if (oldFont) dc.SelectObject(oldFont);
    return box;
}

void CBevelButton::DrawCheckMark(CDC& dc, const CRect& markRect, UINT state, DWORD style) {
    CRect m = markRect;
    // Takes the 14 x 12 mark back to a 12 x 12 box; the two columns on the right stay free for the
    // end of the tick.
    m.right -= 2;
    const int l = m.left, t = m.top, r = m.right, b = m.bottom;
    const int x0 = l + 1, y0 = t + 1;
    const bool disabled = (state & ODS_DISABLED) != 0;
    // Any other glyph style draws a cross. State 2 is a bar in both styles.
    const bool tick = glyphStyle == 0;

    if (style & BS_FLAT) {
        const COLORREF window = ::GetSysColor(COLOR_WINDOW);
        CPen framePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME));
        CBrush windowBrush(window);
        {
            CSelection sel(dc, &framePen, &windowBrush);
            dc.Rectangle(&m);
            if (pressed) dc.Rectangle(l + 1, t + 1, r - 1, b - 1);
        }
        if (disabled) {
            // A dotted frame.
            for (int x = l + 1, y = t + 1; x < r; x += 2, y += 2) {
                // Only x is tested by the loop, which is enough because the box is square. With l
                // = 0 the window colour replaces x = 1, 3 .. 11 at the top and 0, 2 .. 10 at the
                // bottom.
                dc.SetPixel(x, t, window);
                dc.SetPixel(x - 1, b - 1, window);
                dc.SetPixel(l, y, window);
                dc.SetPixel(r - 1, y - 1, window);
            }
        }
        if (checkState == 1 && tick) {
            if (!disabled) Stroke(dc, darkPen, {{x0 + 1, y0 + 4}, {x0 + 4, y0 + 7}, {x0 + 12, y0 - 1}});
            Stroke(dc, darkPen, {{x0 + 2, y0 + 4}, {x0 + 4, y0 + 6}, {x0 + 11, y0 - 1}});
        } else if (checkState == 1) {
            Stroke(dc, darkPen, {{x0, y0}, {x0 + 10, y0 + 10}});
            if (!disabled)
                Stroke(dc, darkPen, {{x0, y0 + 9}, {x0 + 10, y0 - 1}});
            else
                Stroke(dc, darkPen, {{x0 + 1, y0 + 8}, {x0 + 9, y0}});
        } else if (checkState == 2) {
            Stroke(dc, darkPen, {{x0 + 2, y0 + 4}, {x0 + 8, y0 + 4}});
            Stroke(dc, darkPen, {{x0 + 2, y0 + 5}, {x0 + 8, y0 + 5}});
        }
        return;
    }

    // 3-D style.
    {
        CBrush frameBrush(disabled ? shadow : ::GetSysColor(COLOR_WINDOWFRAME));
        dc.FrameRect(&m, &frameBrush);
    }
    CRect field(l + 1, t + 1, r - 1, b - 1);
    if (pressed) {
        dc.FillSolidRect(&field, mid);
        dc.Draw3dRect(&field, shadow, light);
    } else {
        dc.FillSolidRect(&field, face);
        if (!disabled) dc.Draw3dRect(&field, highlight, shadow);
    }
    dc.SetPixel(field.right - 1, field.top, face);
    dc.SetPixel(field.left, field.bottom - 1, face);

    CPen& a = disabled ? midPen : shadowPen;
    CPen& bPen = disabled ? shadowPen : darkPen;
    const COLORREF p = disabled ? mid : shadow;
    if (checkState == 1 && tick) {
        Stroke(dc, a, {{x0 + 4, y0 + 8}, {x0 + 9, y0 + 3}, {x0 + 9, y0 + 5}});
        Stroke(dc, midPen, {{x0 + 2, y0 + 6}, {x0 + 4, y0 + 8}});
        Stroke(dc, midPen, {{x0 + 5, y0 + 8}, {x0 + 9, y0 + 4}});
        dc.SetPixel(x0 + 11, y0 + 1, p);
        dc.SetPixel(x0 + 12, y0 + 1, mid);
        dc.SetPixel(x0 + 11, y0 + 2, mid);
        Stroke(dc, bPen, {{x0 + 1, y0 + 4}, {x0 + 4, y0 + 7}, {x0 + 12, y0 - 1}});
        Stroke(dc, bPen, {{x0 + 2, y0 + 4}, {x0 + 4, y0 + 6}, {x0 + 11, y0 - 1}});
    } else if (checkState == 1) {
        Stroke(dc, a, {{x0 + 3, y0 + 7}, {x0 + 9, y0 + 1}});
        Stroke(dc, midPen, {{x0 + 3, y0 + 8}, {x0 + 9, y0 + 2}});
        dc.SetPixel(x0 + 8, y0 + 7, p);
        dc.SetPixel(x0 + 8, y0 + 8, mid);
        Stroke(dc, bPen, {{x0 + 2, y0 + 1}, {x0 + 8, y0 + 7}});
        Stroke(dc, bPen, {{x0 + 2, y0 + 2}, {x0 + 8, y0 + 8}});
        Stroke(dc, bPen, {{x0 + 2, y0 + 6}, {x0 + 8, y0}});
        Stroke(dc, bPen, {{x0 + 2, y0 + 7}, {x0 + 8, y0 + 1}});
    } else if (checkState == 2) {
        Stroke(dc, midPen, {{x0 + 3, y0 + 6}, {x0 + 9, y0 + 6}});
        dc.SetPixel(x0 + 8, y0 + 5, mid);
        Stroke(dc, bPen, {{x0 + 2, y0 + 4}, {x0 + 8, y0 + 4}});
        Stroke(dc, bPen, {{x0 + 2, y0 + 5}, {x0 + 8, y0 + 5}});
    }
}

void CBevelButton::DrawRadioMark(CDC& dc, const CRect& m, UINT state, DWORD style) {
    const bool disabled = (state & ODS_DISABLED) != 0;
    const bool flat = (style & BS_FLAT) != 0;
    const int x0 = m.left, y0 = m.top;

    // A pressed 3-D radio is drawn darker, for this paint only.
    const bool darken = !flat && pressed;
    // Saved rather than computed back: Brighten stops at 0, so 30 - 40 + 40 would give 40. There
    // must be no return between here and the restore at the end, or the button would stay dark.
    const COLORREF saved[5] = {face, shadow, highlight, mid, light};
    if (darken) {
        face = Brighten(face, -40);
        shadow = Brighten(shadow, -40);
        highlight = Brighten(highlight, -40);
        mid = Brighten(mid, -40);
        light = Brighten(light, -40);
        CreatePens();
    }

    if (flat) {
        CPen framePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME));
        CBrush windowBrush(::GetSysColor(COLOR_WINDOW));
        CSelection sel(dc, &framePen, &windowBrush);
        dc.RoundRect(&m, CPoint(10, 10));
        if (pressed) dc.RoundRect(m.left + 1, m.top + 1, m.right - 1, m.bottom - 1, 8, 8);
    } else {
        CPen framePen(PS_SOLID, 1, disabled ? shadow : ::GetSysColor(COLOR_WINDOWFRAME));
        CBrush faceBrush(face);
        CSelection sel(dc, &framePen, &faceBrush);
        dc.RoundRect(&m, CPoint(10, 10));
    }

    if (!flat) {
        if (!disabled) {
            auto at = [&](int u, int v) { return POINT{x0 + u, y0 + v}; };
            Stroke(dc, deepPen, {at(0, 4), at(5, -1)});
            Stroke(dc, deepPen, {at(7, 0), at(12, 5)});
            Stroke(dc, deepPen, {at(11, 7), at(6, 12)});
            Stroke(dc, deepPen, {at(4, 11), at(-1, 6)});
            // The bevel is turned by 180 degrees while the radio is checked or pressed.
            const bool turned = checkState || pressed;
            // Inside the 12 x 12 mark u becomes 11 - u, so (2, 7) lands on (9, 4). That swaps the
            // lit and shaded sides with one set of coordinates.
            auto pt = [&](int u, int v) {
                return turned ? POINT{x0 + 11 - u, y0 + 11 - v} : POINT{x0 + u, y0 + v};
            };
            Stroke(dc, lightPen, {pt(1, 6), pt(1, 4), pt(4, 1), pt(7, 1)});
            Stroke(dc, lightPen, {pt(2, 8), pt(9, 1)});
            Stroke(dc, lightPen, {pt(3, 8), pt(9, 2)});
            Stroke(dc, lightPen, {pt(4, 8), pt(9, 3)});
            Stroke(dc, highlightPen, {pt(2, 7), pt(2, 4), pt(6, 4)});
            Stroke(dc, highlightPen, {pt(4, 5), pt(4, 2), pt(8, 2)});
            Stroke(dc, midPen, {pt(6, 9), pt(10, 5)});
            Stroke(dc, midPen, {pt(7, 9), pt(10, 6)});
            Stroke(dc, shadowPen, {pt(4, 10), pt(7, 10), pt(10, 7), pt(10, 3)});
            dc.SetPixel(pt(3, 5), highlight);
            dc.SetPixel(pt(5, 3), highlight);
            dc.SetPixel(pt(2, 2), face);
            dc.SetPixel(pt(3, 3), light);
            dc.SetPixel(pt(3, 6), light);
            dc.SetPixel(pt(6, 3), light);
        }
        const COLORREF rim = disabled ? mid : shadow;
        for (POINT p : {POINT{0, 3}, POINT{3, 0}, POINT{8, 0}, POINT{11, 3}, POINT{11, 8}, POINT{8, 11}, POINT{3, 11},
                        POINT{0, 8}})
            dc.SetPixel(x0 + p.x, y0 + p.y, rim);
    }

    if (checkState) {
        const COLORREF dot = (!flat && disabled) ? shadow : dark;
        CPen pen(PS_SOLID, 1, dot);
        CBrush brush(dot);
        CSelection sel(dc, &pen, &brush);
        CRect inner = m;
        inner.DeflateRect(3, 3);
        dc.RoundRect(&inner, CPoint(2, 2));
    }

    if (darken) {
        face = saved[0];
        shadow = saved[1];
        highlight = saved[2];
        mid = saved[3];
        light = saved[4];
        CreatePens();
    }
}

// ---------------------------------------------------------------------------
// CBevelCheckBox

BEGIN_MESSAGE_MAP(CBevelCheckBox, CBevelButton)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
END_MESSAGE_MAP()

void CBevelCheckBox::SetGlyphStyle(int style) {
    glyphStyle = style;
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    const CRect mark = MarkRect(client);
    Redraw(&mark);
}

void CBevelCheckBox::OnLButtonDown(UINT, CPoint) {
    // The message is not passed to the standard button, which would otherwise run a press of its
    // own and send a second BN_CLICKED.
    BeginPress();
}

void CBevelCheckBox::OnMouseMove(UINT, CPoint point) {
    TrackPress(point);
}

void CBevelCheckBox::OnLButtonUp(UINT, CPoint point) {
    if (EndPress(point)) {
        // States 1 and 2 both go to 0, so a click cannot reach state 2; it has to be set with
        // SetCheck.
        checkState = checkState == 0 ? 1 : 0;
        NotifyClick();
    }
    Redraw();
}

void CBevelCheckBox::OnKeyDown(UINT nChar, UINT, UINT) {
    SpaceDown(nChar);
}

void CBevelCheckBox::OnKeyUp(UINT nChar, UINT, UINT) {
    if (nChar != VK_SPACE) {
        Default();
        return;
    }
    pressed = 0;
    // Toggling on release and not on press keeps a held space key from switching the state again
    // and again.
    checkState = checkState == 0 ? 1 : 0;
    NotifyClick();
    Redraw();
}

// ---------------------------------------------------------------------------
// CBevelRadioButton

BEGIN_MESSAGE_MAP(CBevelRadioButton, CBevelButton)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

template <class Fn>
void CBevelRadioButton::ForEachInGroup(Fn fn) {
    // Starts at this button and follows the dialog's group order, which wraps around, until it is
    // back at the start; so this button is visited too, and first.
    CWnd* parent = GetParent();
    if (!parent) return;
    HWND start = m_hWnd;
    HWND h = start;
    do {
        // FromHandlePermanent gives null for a window without an MFC object, and the cast gives
        // null for other classes, so foreign controls in the group are passed over.
        auto* radio = dynamic_cast<CBevelRadioButton*>(CWnd::FromHandlePermanent(h));
        // The live style says owner-draw by now, so the type from before the subclassing is asked.
        if (radio && (radio->OriginalType() == BS_RADIOBUTTON || radio->OriginalType() == BS_AUTORADIOBUTTON))
            fn(radio);
        h = ::GetNextDlgGroupItem(parent->m_hWnd, h, FALSE);
    } while (h && h != start);
}

void CBevelRadioButton::ClearGroup() {
    ForEachInGroup([this](CBevelRadioButton* radio) {
        if (radio != this) radio->SetCheck(0);
    });
}

CBevelRadioButton* CBevelRadioButton::CheckedInGroup() {
    CBevelRadioButton* found = nullptr;
    ForEachInGroup([&found](CBevelRadioButton* radio) {
        if (!found && radio->GetCheck()) found = radio;
    });
    return found;
}

void CBevelRadioButton::OnLButtonDown(UINT, CPoint) {
    BeginPress();
}

void CBevelRadioButton::OnMouseMove(UINT, CPoint point) {
    TrackPress(point);
}

void CBevelRadioButton::OnLButtonUp(UINT, CPoint point) {
    if (EndPress(point)) {
        checkState = 1;
        // With its own state set and the others cleared before the notification, the parent's
        // handler finds this button as the only checked one.
        ClearGroup();
        NotifyClick();
    }
    Redraw();
}

void CBevelRadioButton::OnKeyDown(UINT nChar, UINT, UINT) {
    SpaceDown(nChar);
}

void CBevelRadioButton::OnKeyUp(UINT nChar, UINT, UINT) {
    if (nChar != VK_SPACE) {
        Default();
        return;
    }
    checkState = 1;
    NotifyClick();
    ClearGroup();
    pressed = 0;
    Redraw();
}

void CBevelRadioButton::OnSetFocus(CWnd* pOldWnd) {
    CBevelButton::OnSetFocus(pOldWnd);
    // The check for `pressed` lets a mouse click keep the focus it has just taken. Tabbing into
    // the group, by contrast, moves on to the checked button, which returns here at once because
    // its checkState is set.
    if (checkState || pressed) return;
    CBevelRadioButton* checked = CheckedInGroup();
    if (checked && checked != this) checked->SetFocus();
}

BOOL CBevelRadioButton::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
        const WPARAM key = pMsg->wParam;
        if (key == VK_RIGHT || key == VK_DOWN || key == VK_LEFT || key == VK_UP) {
            CWnd* parent = GetParent();
            if (parent) {
                ClearGroup();
                const BOOL previous = key == VK_LEFT || key == VK_UP;
                HWND next = ::GetNextDlgGroupItem(parent->m_hWnd, m_hWnd, previous);
                auto* radio = dynamic_cast<CBevelRadioButton*>(CWnd::FromHandlePermanent(next));
                if (radio && radio != this &&
                    (radio->OriginalType() == BS_RADIOBUTTON || radio->OriginalType() == BS_AUTORADIOBUTTON)) {
                    // Checked before the focus arrives: OnSetFocus of that button then returns at
                    // once and does not send the focus elsewhere.
                    radio->SetCheck(1);
                    radio->NotifyClick();
                }
                SetCheck(0);
            }
            // The dialog moves the focus.
            return FALSE;
        }
    }
    return CBevelButton::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------
// CDisclosureButton

BEGIN_MESSAGE_MAP(CDisclosureButton, CBevelButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CDisclosureButton::CDisclosureButton() : CBevelButton(kDisclosure), color_(::GetSysColor(COLOR_BTNFACE)) {
    // The base constructor filled the fields from the system colours before color_ existed, so
    // colours and pens are made again from color_.
    ComputeColors();
    CreatePens();
}

void CDisclosureButton::ComputeColors() {
    // Light and mid are derived from face, so it comes first. A channel of 192 gives 243 for light
    // and 141 for mid.
    face = color_;
    light = Brighten(face, 51);
    mid = Brighten(face, -51);
    shadow = ::GetSysColor(COLOR_BTNSHADOW);
    dark = ::GetSysColor(COLOR_WINDOWFRAME);
}

void CDisclosureButton::PreSubclassWindow() {
    CBevelButton::PreSubclassWindow();
    // Room for the triangle beside the caption; the top-left corner stays.
    CRect rect;
    GetWindowRect(&rect);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rect.Width() + 12, rect.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDisclosureButton::SetColor(COLORREF color) {
    color_ = color;
    ComputeColors();
    CreatePens();
}

void CDisclosureButton::SetGlyphLeft(int left) {
    glyphLeft = left;
    Redraw();
}

void CDisclosureButton::SetExpanded(int open) {
    expanded = open;
    animate = 0;
    Redraw();
}

void CDisclosureButton::OnLButtonDown(UINT, CPoint) {
    // Remembers that the press began here. Unlike the check box and radio, this one lets the
    // standard button handle capture, selection and the click message.
    tracking = 1;
    Default();
}

void CDisclosureButton::OnLButtonUp(UINT, CPoint point) {
    // The standard button sends BN_CLICKED from inside this call, so the parent's handler runs
    // while `expanded` still has its old value.
    Default();
    CRect client;
    GetClientRect(&client);
    if (tracking && client.PtInRect(point)) {
        expanded = !expanded;
        animate = 1;
        Redraw();
    }
    tracking = 0;
}

void CDisclosureButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    COffscreen off(dis);
    CDC& dc = off.dc;
    const CRect& r = off.Rect();
    const int h = r.Height();
    const UINT state = dis->itemState;
    const bool disabled = (state & ODS_DISABLED) != 0;

    dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    CString text;
    GetWindowText(text);
    if (!text.IsEmpty()) {
        CFont boldFont;
        CFont* font = CaptionFont(boldFont);
        CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(disabled ? shadow : dark);
        const CSize extent = dc.GetTextExtent(text);
        CRect box = r;
        box.top = (h - extent.cy) >> 1;
        if (glyphLeft) box.left += 16;
        dc.DrawText(text, &box, DT_LEFT | DT_SINGLELINE);
        if (oldFont) dc.SelectObject(oldFont);
    }

    // X is the right end of the open triangle, which spans X - 10 to X. On the left it therefore
    // starts at r.left, and the caption begins at 16 to clear it.
    const int X = (text.IsEmpty() || glyphLeft) ? r.left + 10 : r.right - 2;
    const int Y = (h - 11) >> 1;

    if (disabled) {
        // A flat triangle; a disabled toggle never animates.
        for (int i = 0; i <= 5; ++i) {
            // Each pass is one row or column, shorter by two than the last: 11, 9, 7, 5, 3 and 1
            // pixels.
            if (expanded)
                Stroke(dc, shadowPen, {{X - i, Y + i + 3}, {X + i - 11, Y + i + 3}});
            else
                Stroke(dc, shadowPen, {{X + i - 7, Y + i}, {X + i - 7, Y + 11 - i}});
        }
    } else if (animate) {
        // Cleared before the nested paint below, which would otherwise take this branch again and
        // never end.
        animate = 0;
        // The in-between frame, half-way between closed and open.
        Stroke(dc, darkPen, {{X - 10, Y + 7}, {X - 3, Y}, {X - 3, Y + 7}, {X - 10, Y + 7}});
        Stroke(dc, shadowPen, {{X - 9, Y + 8}, {X - 2, Y + 8}, {X - 2, Y}});
        Stroke(dc, facePen, {{X - 7, Y + 6}, {X - 4, Y + 3}});
        dc.SetPixel(X - 5, Y + 5, face);
        Stroke(dc, lightPen, {{X - 8, Y + 6}, {X - 3, Y + 1}});
        Stroke(dc, midPen, {{X - 6, Y + 6}, {X - 4, Y + 6}, {X - 4, Y + 2}});
        off.CopyToScreen();
        ::Sleep(50);
        // The immediate redraw paints the final frame through a nested paint;
        // this paint ends here, so the in-between frame is not copied over it.
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return;
    } else {
        const bool selected = (state & ODS_SELECTED) != 0;
        if (selected) {
            // Darker while held down, for this paint only.
            const COLORREF own = color_;
            color_ = Brighten(own, -51);
            ComputeColors();
            CreatePens();
            // Only color_ goes back at once. The darker fields and pens stay for the strokes
            // below, and the ComputeColors after them starts from the true colour.
            color_ = own;
        }
        if (expanded) {
            // The open triangle has 6 rows against 11 for the closed one, so it starts 3 lower to
            // stay near the middle.
            const int Yp = Y + 3;
            Stroke(dc, darkPen, {{X, Yp}, {X - 10, Yp}, {X - 5, Yp + 5}, {X, Yp}});
            Stroke(dc, shadowPen, {{X - 4, Yp + 5}, {X + 1, Yp}});
            Stroke(dc, facePen, {{X - 7, Yp + 2}, {X - 3, Yp + 2}});
            Stroke(dc, facePen, {{X - 6, Yp + 3}, {X - 4, Yp + 3}});
            dc.SetPixel(X - 2, Yp + 1, face);
            Stroke(dc, lightPen, {{X - 8, Yp + 1}, {X - 2, Yp + 1}});
            Stroke(dc, midPen, {{X - 5, Yp + 4}, {X - 2, Yp + 1}});
        } else {
            Stroke(dc, darkPen, {{X - 7, Y}, {X - 7, Y + 10}, {X - 2, Y + 5}, {X - 7, Y}});
            Stroke(dc, shadowPen, {{X - 6, Y + 10}, {X - 1, Y + 5}});
            Stroke(dc, facePen, {{X - 5, Y + 3}, {X - 5, Y + 7}});
            Stroke(dc, facePen, {{X - 4, Y + 4}, {X - 4, Y + 6}});
            dc.SetPixel(X - 6, Y + 8, face);
            Stroke(dc, lightPen, {{X - 6, Y + 2}, {X - 6, Y + 8}});
            Stroke(dc, midPen, {{X - 5, Y + 7}, {X - 2, Y + 4}});
        }
        if (selected) {
            ComputeColors();
            CreatePens();
        }
    }
    off.CopyToScreen();
}
