/*
 * Shows a small skinned window that slides out from the taskbar, stays for a time and slides back.
 * Create and one SetSkinBitmap must succeed before Show has any effect; Show then picks the edge
 * and step sizes, and three timers carry the window through the states hidden, showing, waiting
 * and hiding. There are two appearances, and Current() is what the sliding and painting code
 * reads. The bitmap and close button are drawn while erasing and the texts while painting. Mouse
 * hover decides which part is hot, and releasing the button acts on that part.
 */
#include <skin/PopupNotify.h>

#include <utility>

#include <skin/SkinImage.h>

IMPLEMENT_DYNAMIC(CPopupNotify, CWnd)

BEGIN_MESSAGE_MAP(CPopupNotify, CWnd)
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEHOVER()
END_MESSAGE_MAP()

namespace {

const char kClassName[] = "TaskbarNotifierClass";

// Taskbar edges closer than this to a screen edge count as lying on it.
bool Near(LONG a, LONG b) {
    // A difference of 19 counts as near and 20 does not, on either side, so a taskbar reaching
    // slightly past the screen still matches.
    return (a > b ? a - b : b - a) < 20;
}

// Gives the caller a region of its own to keep or hand on. A null source gives null, which
// SetWindowRgn takes as no special shape.
HRGN CopyRegion(HRGN source) {
    if (!source) return nullptr;
    // CombineRgn writes into an existing region and does not create one, hence the empty start.
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    if (copy && ::CombineRgn(copy, source, nullptr, RGN_COPY) == ERROR) {
        ::DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

// Resets the handle as well, so a second call does nothing.
void DeleteRegion(HRGN& rgn) {
    if (rgn) ::DeleteObject(rgn);
    rgn = nullptr;
}

// The size stays zero if the handle cannot be read.
SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP bm = {};
    ::GetObjectA(bitmap, sizeof(bm), &bm);
    return {bm.bmWidth, bm.bmHeight};
}

HBITMAP CopyBitmap(CBitmap* source) {
    if (source == nullptr || source->m_hObject == nullptr) return nullptr;
    // Sizes of zero keep the source's own. The popup gets a bitmap it may delete, and the caller
    // keeps the original.
    return static_cast<HBITMAP>(::CopyImage(source->m_hObject, IMAGE_BITMAP, 0, 0, 0));
}

HBITMAP LoadBitmapFile(LPCTSTR file) {
    CBitmap loaded;
    SIZE size;
    if (file == nullptr || !LoadImageFile(file, loaded, &size)) return nullptr;
    // Detached so that the local object's destructor does not delete the bitmap being returned.
    return static_cast<HBITMAP>(loaded.Detach());
}

BOOL DefaultIsNt() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    return ::GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

BOOL (*CPopupNotify::s_pfnIsNtPlatform)() = DefaultIsNt;

BOOL CPopupNotify::IsNtPlatform() {
    // The check goes through a replaceable pointer; clearing it to null brings the default back.
    return s_pfnIsNtPlatform ? s_pfnIsNtPlatform() : DefaultIsNt();
}

// Everything starts hidden, with appearance A. The timer tick is 10 ms on NT systems and 50 ms on
// others, whose timers are coarser. The body text has empty rectangles until SetTextRect is
// called. Colours are in blue, green, red order from the high byte, so 0x660000 is a dark blue and
// 255 is red.
CPopupNotify::CPopupNotify()
    : m_hCloseRgn(nullptr),
      m_nCloseWidth(0),
      m_nCloseHeight(0),
      m_ptCloseA{0, 0},
      m_ptCloseB{0, 0},
      m_bUseA(TRUE),
      m_hParent(nullptr),
      m_crTitle(0),
      m_crTitleHover(0x660000),
      m_crText(255),
      m_crTextHover(255),
      m_hCursor(::LoadCursorA(nullptr, IDC_HAND)),
      m_rcTextA{0, 0, 0, 0},
      m_rcTextB{0, 0, 0, 0},
      m_nTextFormat(DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_END_ELLIPSIS),
      m_bTitleHot(FALSE),
      m_bTextHot(FALSE),
      m_bCloseHot(FALSE),
      m_bClosePressed(FALSE),
      m_bMouseOver(FALSE),
      m_bStayWhileHovered(TRUE),
      m_nState(kHidden),
      m_nEdge(kBottom),
      m_nTick(IsNtPlatform() ? 10 : 50),
      m_nStayMs(0),
      m_nShowPeriod(0),
      m_nHidePeriod(0),
      m_nX(0),
      m_nY(0),
      m_nCx(0),
      m_nCy(0),
      m_nShowStep(0),
      m_nHideStep(0) {
    LOGFONT lf = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // All four fonts start out the same, so hovering changes only colours until a font setter is
    // called.
    m_lfText = m_lfTextHover = m_lfTitle = m_lfTitleHover = lf;
    m_TitleFont.CreateFontIndirect(&m_lfTitle);
    m_TitleHoverFont.CreateFontIndirect(&m_lfTitleHover);
    m_TextFont.CreateFontIndirect(&m_lfText);
    m_TextHoverFont.CreateFontIndirect(&m_lfTextHover);
}

CPopupNotify::~CPopupNotify() {
    // Regions given to SetWindowRgn belong to the system; these are our own copies.
    DeleteRegion(m_A.region);
    DeleteRegion(m_B.region);
    DeleteRegion(m_hCloseRgn);
}

// Creates the window hidden and with no size; Show gives it both place and size. The parent's
// handle is kept as the receiver of the click messages, and without a parent no clicks are posted.
BOOL CPopupNotify::Create(CWnd* parent) {
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = ::GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = kClassName;
    AfxRegisterClass(&wc);  // a second popup finds the class registered
    m_hParent = parent != nullptr ? parent->m_hWnd : nullptr;
    return CreateEx(WS_EX_TOPMOST, kClassName, nullptr, WS_POPUP, 0, 0, 0, 0, m_hParent, nullptr);
}

// ---------------------------------------------------------------------------
// Appearance

BOOL CPopupNotify::ReplaceBackgrounds(HBITMAP a, HBITMAP b, COLORREF transparentA, COLORREF transparentB) {
    // Loaded into temporaries first: a failure keeps the bitmaps the popup has.
    if (!a || !b) {
        // Both handles belong to this method from the start, so the one that did load is freed
        // here.
        if (a) ::DeleteObject(a);
        if (b) ::DeleteObject(b);
        return FALSE;
    }
    // Moves one bitmap into an appearance and derives its region and size. The title rectangle is
    // reset to the whole bitmap, so SetTitleRect has to be called after the background is set.
    // Until then the title takes every hover, and neither the text nor the close button can become
    // hot.
    auto take = [](PopupAppearance& look, HBITMAP bitmap, COLORREF transparent) {
        SIZE size = {0, 0};
        HRGN region = CreateRegionFromBitmap(bitmap, transparent, &size);
        look.bitmap.DeleteObject();
        look.bitmap.Attach(bitmap);
        DeleteRegion(look.region);
        look.region = region;
        look.width = size.cx;
        look.height = size.cy;
        ::SetRect(&look.titleRect, 0, 0, look.width, look.height);
    };
    take(m_A, a, transparentA);
    take(m_B, b, transparentB);
    // The window owns the region it is given; ours stays for the next time.
    if (m_hWnd) SetWindowRgn(CopyRegion(m_A.region), TRUE);
    return TRUE;
}

BOOL CPopupNotify::SetSkinBitmap(UINT idA, UINT idB, COLORREF transparentA, COLORREF transparentB) {
    // Both loads are done before the call, so a missing resource of either kind leaves the old
    // pair in place.
    HINSTANCE inst = AfxGetResourceHandle();
    return ReplaceBackgrounds(::LoadBitmapA(inst, MAKEINTRESOURCEA(idA)),
                              ::LoadBitmapA(inst, MAKEINTRESOURCEA(idB)), transparentA, transparentB);
}

BOOL CPopupNotify::SetSkinBitmap(CBitmap* a, CBitmap* b, COLORREF transparentA, COLORREF transparentB) {
    // Copies are handed on, as ReplaceBackgrounds takes ownership of what it is given.
    return ReplaceBackgrounds(CopyBitmap(a), CopyBitmap(b), transparentA, transparentB);
}

BOOL CPopupNotify::SetSkinBitmap(LPCTSTR fileA, LPCTSTR fileB, COLORREF transparentA, COLORREF transparentB) {
    return ReplaceBackgrounds(LoadBitmapFile(fileA), LoadBitmapFile(fileB), transparentA, transparentB);
}

BOOL CPopupNotify::ReplaceClose(HBITMAP bitmap, int xA, int yA, int xB, int yB, BOOL withRegion,
                                COLORREF transparent) {
    // A bitmap that failed to load leaves the present button as it was.
    if (!bitmap) return FALSE;
    m_Close.DeleteObject();
    m_Close.Attach(bitmap);
    const SIZE size = BitmapSize(bitmap);
    // The bitmap holds three pictures side by side: normal, hot and pressed. A strip 48 pixels
    // wide gives 16 per picture, which OnEraseBkgnd uses as the step from one to the next.
    m_nCloseWidth = size.cx / 3;
    m_nCloseHeight = size.cy;
    m_ptCloseA = {xA, yA};
    m_ptCloseB = {xB, yB};
    // One region serves both appearances; a new bitmap makes the old one stale.
    DeleteRegion(m_hCloseRgn);
    if (withRegion) {
        SIZE unused;
        m_hCloseRgn = CreateRegionFromBitmap(bitmap, transparent, &unused);
    }
    return TRUE;
}

static BOOL HasColour(int red, int green, int blue) {
    // A -1 in one component is enough to mean that no transparent colour was given. Just the low
    // 16 bits are compared, so 65535 counts as -1 too.
    return static_cast<short>(red) != -1 && static_cast<short>(green) != -1 && static_cast<short>(blue) != -1;
}

BOOL CPopupNotify::SetCloseButton(UINT id, int xA, int yA, int xB, int yB, int red, int green, int blue) {
    return ReplaceClose(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)), xA, yA, xB, yB,
                        HasColour(red, green, blue), RGB(red, green, blue));
}

BOOL CPopupNotify::SetCloseButton(CBitmap* bitmap, int xA, int yA, int xB, int yB, COLORREF transparent) {
    // This form has no way to leave the colour out, so a region is made each time.
    return ReplaceClose(CopyBitmap(bitmap), xA, yA, xB, yB, TRUE, transparent);
}

BOOL CPopupNotify::SetCloseButton(LPCTSTR file, int xA, int yA, int xB, int yB, int red, int green,
                                  int blue) {
    return ReplaceClose(LoadBitmapFile(file), xA, yA, xB, yB, HasColour(red, green, blue),
                        RGB(red, green, blue));
}

// Stores the strings without redrawing; a popup already on screen shows them at its next paint.
void CPopupNotify::SetTextA(LPCTSTR text, LPCTSTR title) {
    m_A.text = text;
    m_A.title = title;
}

void CPopupNotify::SetTextB(LPCTSTR text, LPCTSTR title) {
    m_B.text = text;
    m_B.title = title;
}

void CPopupNotify::SetTitleRect(BOOL forA, RECT rect) {
    (forA ? m_A : m_B).titleRect = rect;
}

// Kept apart from the appearance, so a new background does not reset it as it does the title's
// rectangle.
void CPopupNotify::SetTextRect(BOOL forA, RECT rect) {
    (forA ? m_rcTextA : m_rcTextB) = rect;
}

// Builds a normal and a hover font from one face and size. The style is a set of bits, 1 for bold,
// 2 for italic and 4 for underline, so 5 is bold and underlined.
void CPopupNotify::MakeFonts(LOGFONT& normal, LOGFONT& hover, CFont& normalFont, CFont& hoverFont,
                             LPCTSTR face, int size, int normalStyle, int hoverStyle) {
    CFont point;
    // CreatePointFont counts in tenths of a point, so size 9 is passed as 90. If it fails, the
    // fonts in use stay. It serves to turn points into a device height, which GetLogFont then
    // reads back.
    if (!point.CreatePointFont(size * 10, face)) return;
    LOGFONT base = {};
    point.GetLogFont(&base);
    const std::pair<LOGFONT*, int> styles[] = {{&normal, normalStyle}, {&hover, hoverStyle}};
    for (const auto& s : styles) {
        *s.first = base;
        s.first->lfWeight = (s.second & 1) ? FW_BOLD : FW_NORMAL;
        s.first->lfItalic = (s.second & 2) ? TRUE : FALSE;
        s.first->lfUnderline = (s.second & 4) ? TRUE : FALSE;
    }
    // A font object must let go of its old handle before it can create a new one.
    normalFont.DeleteObject();
    normalFont.CreateFontIndirect(&normal);
    hoverFont.DeleteObject();
    hoverFont.CreateFontIndirect(&hover);
}

void CPopupNotify::SetTitleFont(LPCTSTR face, int size, int normalStyle, int hoverStyle) {
    MakeFonts(m_lfTitle, m_lfTitleHover, m_TitleFont, m_TitleHoverFont, face, size, normalStyle, hoverStyle);
}

void CPopupNotify::SetTextFont(LPCTSTR face, int size, int normalStyle, int hoverStyle) {
    MakeFonts(m_lfText, m_lfTextHover, m_TextFont, m_TextHoverFont, face, size, normalStyle, hoverStyle);
}

void CPopupNotify::SetTitleColors(COLORREF normal, COLORREF hover) {
    m_crTitle = normal;
    m_crTitleHover = hover;
    RedrawNow();
}

void CPopupNotify::SetTextColors(COLORREF normal, COLORREF hover) {
    m_crText = normal;
    m_crTextHover = hover;
    RedrawNow();
}

void CPopupNotify::RedrawNow() {
    // Erasing is asked for because the bitmap and close button are drawn there; a plain repaint
    // would put new text over old. The drawing is done before the call returns.
    if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---------------------------------------------------------------------------
// Showing

CPopupNotify::Timing CPopupNotify::ComputeTiming(UINT showMs, UINT hideMs, UINT extent, UINT tick) {
    // Splits a slide into timer steps. The starting values mean one jump over the full extent
    // after one tick, and they stay for times no longer than a tick. 500 ms over 100 pixels with a
    // tick of 10 gives n 50, a period of 10 ms and steps of 2 pixels.
    Timing t = {tick, extent, tick, extent};
    // An extent of zero would make n zero below and the division fail; a zero tick would fail at
    // once.
    if (extent == 0 || tick == 0) return t;
    if (showMs > tick) {
        UINT n = showMs / tick;
        // No more steps than pixels, or the step would round down to 0 and the slide would never
        // end. Over 30 pixels, 500 ms gives n 30, a period of 16 ms and a step of 1.
        if (n > extent) n = extent;
        t.showPeriod = showMs / n;
        // The step is rounded down, so 120 pixels in 50 steps still moves 2 at a time and needs 60
        // ticks rather than 50.
        t.showStep = extent / n;
    }
    if (hideMs > tick) {
        UINT n = hideMs / tick;
        if (n > extent) n = extent;
        t.hidePeriod = hideMs / n;
        t.hideStep = extent / n;
    }
    return t;
}

// Reports presence and visibility separately; GetTaskbarRect needs both, and a rectangle that is
// not empty.
CPopupNotify::TaskbarInfo CPopupNotify::QueryTaskbar() const {
    TaskbarInfo info = {FALSE, FALSE, {0, 0, 0, 0}};
    const HWND tray = ::FindWindowA("Shell_TrayWnd", nullptr);
    if (tray) {
        info.found = TRUE;
        info.visible = ::IsWindowVisible(tray);
        ::GetWindowRect(tray, &info.rect);
    }
    return info;
}

RECT CPopupNotify::GetTaskbarRect() const {
    const TaskbarInfo info = QueryTaskbar();
    if (info.found && info.visible && !::IsRectEmpty(&info.rect)) return info.rect;
    // No taskbar to go by (none, or one hidden or of no size, as under some
    // shells): the strip the work area leaves free stands in for it, and a
    // full-screen work area reads as a taskbar below the bottom edge.
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // Starts as the full screen, so a failed query reads as a work area with nothing taken off.
    RECT work = {0, 0, sw, sh};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT r = {0, sh, sw, sh};
    // The first side found wins, with the top tried first. On a 1920 by 1080 screen with a work
    // area ending at 1040, the result is the strip from 1040 to 1080.
    if (work.top > 0)
        ::SetRect(&r, 0, 0, sw, work.top);
    else if (work.left > 0)
        ::SetRect(&r, 0, 0, work.left, sh);
    else if (work.right < sw)
        ::SetRect(&r, work.right, 0, sw, sh);
    else if (work.bottom < sh)
        ::SetRect(&r, 0, work.bottom, sw, sh);
    return r;
}

void CPopupNotify::ShowDefault(BOOL useA) {
    // The appearance has to be chosen first, because Show takes its size from the current one.
    SetAppearance(useA);
    Show(500, 3000, 200);
}

void CPopupNotify::Place() {
    // The last step of a slide back can take a size below zero, which is sent to the window as 0.
    // The member keeps its negative value, and OnTimer ends the slide on it. The popup never takes
    // the focus here.
    SetWindowPos(&wndTopMost, m_nX, m_nY, m_nCx > 0 ? m_nCx : 0, m_nCy > 0 ? m_nCy : 0, SWP_NOACTIVATE);
}

// Starts the popup, or extends it when it is already up. The edge and timing are worked out anew
// on each call; what happens next depends on the state.
void CPopupNotify::Show(UINT showMs, UINT stayMs, UINT hideMs) {
    const PopupAppearance& look = Current();
    // Without a background the popup has no size to slide, and the timing
    // would divide by it.
    if (!m_hWnd || look.bitmap.m_hObject == nullptr || look.width <= 0 || look.height <= 0) return;
    m_nStayMs = stayMs;
    const RECT r = GetTaskbarRect();
    const int sw = ::GetSystemMetrics(SM_CXSCREEN);
    // A taskbar that reaches from the left to the right screen edge is a top or bottom one; any
    // other shape is taken as left or right.
    const bool horizontal = Near(r.left, 0) && Near(r.right, sw);
    if (horizontal)
        m_nEdge = Near(r.top, 0) ? kTop : kBottom;
    else
        m_nEdge = Near(r.left, 0) ? kLeft : kRight;
    const int W = look.width, H = look.height;
    // The slide runs along the height for a top or bottom taskbar and along the width for a side
    // one.
    const UINT extent = static_cast<UINT>(horizontal ? H : W);
    const Timing t = ComputeTiming(showMs, hideMs, extent, m_nTick);
    m_nShowPeriod = t.showPeriod;
    m_nShowStep = static_cast<int>(t.showStep);
    m_nHidePeriod = t.hidePeriod;
    m_nHideStep = static_cast<int>(t.hideStep);

    switch (m_nState) {
        // Starts with zero size on the taskbar's inner edge, lined up with its right or bottom
        // end. For a taskbar at 0, 1040, 1920, 1080 and a popup of 200 by 100, that is x 1720 and
        // y 1040. The state stays hidden until the first timer tick.
        case kHidden:
            switch (m_nEdge) {
                case kLeft:
                    m_nX = r.right, m_nCx = 0, m_nCy = H, m_nY = r.bottom - H;
                    break;
                case kTop:
                    m_nY = r.bottom, m_nCy = 0, m_nCx = W, m_nX = r.right - W;
                    break;
                case kRight:
                    m_nX = r.left, m_nCx = 0, m_nCy = H, m_nY = r.bottom - H;
                    break;
                default:
                    m_nY = r.top, m_nCy = 0, m_nCx = W, m_nX = r.right - W;
                    break;
            }
            Place();
            ShowWindow(SW_SHOWNOACTIVATE);
            SetTimer(kTimerShow, m_nShowPeriod);
            break;
        // The slide goes on from where it is, using the new step but the period its timer already
        // has.
        case kShowing:
            RedrawNow();
            break;
        case kWaiting:
            // Timer 2 may have handed over to timer 3 already, with the state still 2.
            KillTimer(kTimerHide);
            RedrawNow();
            // Setting a timer that is already running starts its time again, so the full stay is
            // counted from this call.
            SetTimer(kTimerStay, m_nStayMs);
            break;
        // Caught while sliding back: it jumps to full size and waits again. Setting the sliding
        // direction is enough, as the other one has not changed since the popup came up.
        default:
            KillTimer(kTimerHide);
            SetTimer(kTimerStay, m_nStayMs);
            switch (m_nEdge) {
                case kLeft:
                    m_nX = r.right, m_nCx = W;
                    break;
                case kTop:
                    m_nY = r.bottom, m_nCy = H;
                    break;
                case kRight:
                    m_nCx = W, m_nX = r.left - W;
                    break;
                default:
                    m_nCy = H, m_nY = r.top - H;
                    break;
            }
            m_nState = kWaiting;
            Place();
            RedrawNow();
            break;
    }
}

// Can be called in any state and also without a window, in which case just the fields are reset.
void CPopupNotify::Hide() {
    // Every timer goes, whatever the state says: timer 3 runs while the state is still 2.
    if (m_hWnd) {
        KillTimer(kTimerShow);
        KillTimer(kTimerStay);
        KillTimer(kTimerHide);
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(SW_HIDE);
    }
    // Show fills these in again when it starts from the hidden state.
    m_nX = m_nY = m_nCx = m_nCy = 0;
    // A hidden window hears of no mouse leaving it; the next showing must not hold for a mouse long gone.
    m_bTitleHot = m_bTextHot = m_bCloseHot = m_bClosePressed = m_bMouseOver = FALSE;
    m_nState = kHidden;
}

// Each tick moves the slide by one step. Timers repeat until they are killed, so each stage stops
// its own before the next one begins.
void CPopupNotify::OnTimer(UINT_PTR nIDEvent) {
    const PopupAppearance& look = Current();
    const int W = look.width, H = look.height;
    const bool across = m_nEdge == kLeft || m_nEdge == kRight;
    switch (nIDEvent) {
        case kTimerShow: {
            m_nState = kShowing;
            // The size is tested before it grows, so one more tick passes at full size before the
            // stay begins. The last step can also go a few pixels beyond the bitmap.
            const bool full = across ? m_nCx >= W : m_nCy >= H;
            if (!full) {
                switch (m_nEdge) {
                    case kLeft:
                        m_nCx += m_nShowStep;
                        break;
                    case kTop:
                        m_nCy += m_nShowStep;
                        break;
                    case kRight:
                        // On the right and bottom edges the origin moves back by as much as the
                        // size grows, which keeps the side at the taskbar still.
                        m_nX -= m_nShowStep, m_nCx += m_nShowStep;
                        break;
                    default:
                        m_nY -= m_nShowStep, m_nCy += m_nShowStep;
                        break;
                }
            } else if (!(m_bStayWhileHovered && m_bMouseOver)) {
                // While the mouse is over the popup and holding is on, this is skipped and the
                // show timer keeps ticking. The first tick after the mouse leaves starts the stay.
                // The stay timer itself does not look at the mouse.
                KillTimer(kTimerShow);
                SetTimer(kTimerStay, m_nStayMs);
                m_nState = kWaiting;
            }
            Place();
            break;
        }
        case kTimerStay:
            // Used as a single shot. The state remains waiting until the hide timer's first tick,
            // which is why Show stops that timer in the waiting state.
            KillTimer(kTimerStay);
            SetTimer(kTimerHide, m_nHidePeriod);
            break;
        case kTimerHide: {
            m_nState = kHiding;
            const int size = across ? m_nCx : m_nCy;
            // A height of 100 with steps of 5 reaches 0 after 20 ticks, and the next one ends up
            // here. Hide then resets the place, the flags and the state.
            if (size <= 0) {
                KillTimer(kTimerHide);
                Hide();
                break;
            }
            switch (m_nEdge) {
                case kLeft:
                    m_nCx -= m_nHideStep;
                    break;
                case kTop:
                    m_nCy -= m_nHideStep;
                    break;
                case kRight:
                    // The reverse of the slide in: the origin moves toward the taskbar as the size
                    // shrinks.
                    m_nX += m_nHideStep, m_nCx -= m_nHideStep;
                    break;
                default:
                    m_nY += m_nHideStep, m_nCy -= m_nHideStep;
                    break;
            }
            Place();
            break;
        }
        default:
            break;
    }
    Default();
}

// ---------------------------------------------------------------------------
// Drawing and the mouse

BOOL CPopupNotify::OnEraseBkgnd(CDC* pDC) {
    PopupAppearance& look = Current();
    CDC mem;
    // Returning TRUE also when there is nothing to draw tells Windows not to fill the area with
    // the class brush.
    if (look.bitmap.m_hObject == nullptr || !mem.CreateCompatibleDC(pDC)) return TRUE;
    CBitmap* old = mem.SelectObject(&look.bitmap);
    // Copies from the bitmap's top left corner at the current size, so the popup uncovers its
    // picture from there as it grows.
    pDC->BitBlt(0, 0, m_nCx, m_nCy, &mem, 0, 0, SRCCOPY);
    if (m_Close.m_hObject) {
        // The background leaves the context here; old still holds the context's first bitmap, the
        // one to put back at the end.
        mem.SelectObject(&m_Close);
        // A pressed button counts only while the pointer is on the close button. Pressed gives 2,
        // so with pictures 16 wide the copy starts at column 32.
        const int frame = m_bCloseHot ? (m_bClosePressed ? 2 : 1) : 0;
        const POINT at = m_bUseA ? m_ptCloseA : m_ptCloseB;
        pDC->BitBlt(at.x, at.y, m_nCloseWidth, m_nCloseHeight, &mem, frame * m_nCloseWidth, 0, SRCCOPY);
    }
    mem.SelectObject(old);
    return TRUE;
}

void CPopupNotify::OnPaint() {
    // Creating this context has the pending erase done first, so the bitmap is in place under the
    // text. The transparent mode below keeps the text from covering it with boxes.
    CPaintDC dc(this);
    PopupAppearance& look = Current();
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(m_bTitleHot ? &m_TitleHoverFont : &m_TitleFont);
    dc.SetTextColor(m_bTitleHot ? m_crTitleHover : m_crTitle);
    RECT rc = look.titleRect;
    dc.DrawText(look.title, &rc, m_nTextFormat);
    dc.SelectObject(m_bTextHot ? &m_TextHoverFont : &m_TextFont);
    dc.SetTextColor(m_bTextHot ? m_crTextHover : m_crText);
    rc = m_bUseA ? m_rcTextA : m_rcTextB;
    dc.DrawText(look.text, &rc, m_nTextFormat);
    dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
}

// Shows the hand over the whole client area, whatever is hot. TRUE stops Windows from setting the
// class's arrow after it.
BOOL CPopupNotify::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (nHitTest == HTCLIENT) {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CPopupNotify::OnMouseMove(UINT nFlags, CPoint point) {
    m_bMouseOver = TRUE;
    // A tracking request ends once it has reported, so each move asks again. With a hover time of
    // 1 ms the hover message follows almost at once, and the hit test is left to it.
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, m_hWnd, 1};
    ::TrackMouseEvent(&tme);
    CWnd::OnMouseMove(nFlags, point);
}

void CPopupNotify::OnMouseHover(UINT nFlags, CPoint point) {
    (void)nFlags;
    m_bMouseOver = TRUE;
    const PopupAppearance& look = Current();
    const RECT text = m_bUseA ? m_rcTextA : m_rcTextB;
    const POINT at = m_bUseA ? m_ptCloseA : m_ptCloseB;
    const RECT close = {at.x, at.y, at.x + m_nCloseWidth, at.y + m_nCloseHeight};
    // At most one part is hot: the title is tried first, then the text, then the close button.
    // Where their rectangles overlap, the earlier one wins.
    m_bTitleHot = ::PtInRect(&look.titleRect, point);
    m_bTextHot = !m_bTitleHot && ::PtInRect(&text, point);
    m_bCloseHot = !m_bTitleHot && !m_bTextHot && m_Close.m_hObject && ::PtInRect(&close, point);
    RedrawNow();
}

void CPopupNotify::OnMouseLeave() {
    // Clearing the mouse flag also releases a popup held open at the end of its slide in.
    m_bTitleHot = m_bTextHot = m_bCloseHot = m_bMouseOver = FALSE;
    RedrawNow();
}

void CPopupNotify::OnLButtonDown(UINT nFlags, CPoint point) {
    // Set for a press anywhere in the window; the pressed picture still needs the close button to
    // be hot.
    m_bClosePressed = TRUE;
    RedrawNow();
    CWnd::OnLButtonDown(nFlags, point);
}

void CPopupNotify::OnLButtonUp(UINT nFlags, CPoint point) {
    m_bClosePressed = FALSE;
    // Goes by the part found at the last hover, not by the point passed in. The messages are
    // posted rather than sent, so the parent reacts after this handler has finished.
    if (m_bTitleHot && m_hParent) ::PostMessageA(m_hParent, WM_POPUP_TITLECLICK, 0, 0);
    if (m_bTextHot && m_hParent) ::PostMessageA(m_hParent, WM_POPUP_TEXTCLICK, 0, 0);
    // Closing is immediate, without the slide back.
    if (m_bCloseHot) Hide();
    RedrawNow();
    CWnd::OnLButtonUp(nFlags, point);
}
