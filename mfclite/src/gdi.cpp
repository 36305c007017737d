// Device contexts and GDI objects.
#include "afxwin.h"

#include <cstdlib>

namespace {

// Temporary wrappers hold the handle without owning it: it is cleared before
// the wrapper is deleted, so the destructor frees nothing.
// A temporary is made as the class its object's type names, so that IsKindOf
// answers truly for it.
CGdiObject* NewTempGdiObject(HGDIOBJ h) {
    // Asks GDI for the real type, since a bare handle does not tell which wrapper class fits.
    switch (::GetObjectType(h)) {
        case OBJ_PEN:
        // Pens made by ExtCreatePen report a type of their own but are wrapped as ordinary pens.
        case OBJ_EXTPEN:
            return new CPen;
        case OBJ_BRUSH:
            return new CBrush;
        case OBJ_FONT:
            return new CFont;
        case OBJ_BITMAP:
            return new CBitmap;
        case OBJ_PAL:
            return new CPalette;
        case OBJ_REGION:
            return new CRgn;
        // Other types, and handles GDI does not recognise, still get a wrapper, but only of the
        // base class.
        default:
            return new CGdiObject;
    }
}

// The handle map makes temporary wrappers with the first function and disposes of them with the
// second.
const CHandleMapClass kGdiMapClass = {[](HANDLE h) -> CObject* {
                                          CGdiObject* p = NewTempGdiObject(h);
                                          // The handle is stored directly and not through Attach,
                                          // which is the path for wrappers that own their handle.
                                          p->m_hObject = h;
                                          return p;
                                      },
                                      [](CObject* p) {
                                          static_cast<CGdiObject*>(p)->m_hObject = nullptr;
                                          delete p;
                                      }};
const CHandleMapClass kDcMapClass = {[](HANDLE h) -> CObject* {
                                         auto* p = new CDC;
                                         p->m_hDC = static_cast<HDC>(h);
                                         return p;
                                     },
                                     [](CObject* p) {
                                         // With the handle still set, ~CDC would call DeleteDC on
                                         // a DC this wrapper only borrowed.
                                         static_cast<CDC*>(p)->m_hDC = nullptr;
                                         delete p;
                                     }};

// Objects of the system: stock objects and the system colour brushes. Deleting
// one does nothing, so every wrapper that asks for one may hold it.
bool IsSystemObject(HGDIOBJ h) {
    // Stock objects and system colour brushes are shared by the system, so comparing handles is
    // enough to recognise them.
    for (int i = WHITE_BRUSH; i <= DC_PEN; ++i)
        if (::GetStockObject(i) == h) return true;
    for (int i = COLOR_SCROLLBAR; i <= COLOR_MENUBAR; ++i)
        if (::GetSysColorBrush(i) == h) return true;
    return false;
}

// A DC that the system lends (a window's DC from GetDC or BeginPaint, the DC of
// an owner-draw or colour message) may be wrapped at more than one level for the
// length of one message; the wrappers let go of it themselves, so an owner does
// not stop another from attaching. A DC that a program made (a memory DC, say)
// is deleted by the wrapper that owns it: a second owner would delete it again.
bool IsSharedDC(HDC hDC) {
    // A memory DC reports OBJ_MEMDC and so does not count as shared.
    return ::GetObjectType(hDC) == OBJ_DC;
}

}  // namespace

CHandleMap* AfxMapHGDIOBJ() {
    // The map belongs to the calling thread, so a wrapper attached on one thread is not found
    // through the map of another.
    return CHandleMap::ForThread(kGdiMapClass);
}
CHandleMap* AfxMapHDC() {
    return CHandleMap::ForThread(kDcMapClass);
}

// ---- CGdiObject -------------------------------------------------------------

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() {
    // A wrapper owns its handle until Detach; anyone who wants the GDI object to outlive the
    // wrapper must detach it first.
    DeleteObject();
}

// For a handle with no wrapper of its own this gives a temporary one, which lasts only until
// DeleteTempMap. Keep the handle, not the pointer, beyond the current message.
CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) {
    return static_cast<CGdiObject*>(AfxMapHGDIOBJ()->FromHandle(hObject));
}

void PASCAL CGdiObject::DeleteTempMap() {
    AfxMapHGDIOBJ()->DeleteTemp();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    // IsSystemObject tells the map which handles may have several wrappers at once; other handles
    // are meant to have a single owner.
    return AttachToMap(&AfxMapHGDIOBJ, this, m_hObject, hObject, &IsSystemObject);
}

HGDIOBJ CGdiObject::Detach() {
    return DetachFromMap(&AfxMapHGDIOBJ, this, m_hObject);
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr) return FALSE;
    // Detach runs first, as the argument, so the map has dropped the handle before GDI frees it.
    // Windows may reuse the value at once, and a stale entry would then lead to the wrong wrapper.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex) {
    // The wrapper's later DeleteObject does no harm here, since GDI ignores deletion of stock
    // objects.
    return Attach(::GetStockObject(nIndex));
}

// ---- CBrush, CFont, CBitmap, CPalette ---------------------------------------

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    return Attach(::CreatePatternBrush(static_cast<HBITMAP>(mfclite::HandleOf(pBitmap))));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality,
                                nPitchAndFamily, lpszFacename));
}

// lfHeight carries tenths of a point here, so 120 asks for 12 points; CreatePointFontIndirect
// turns it into a real height.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
    LOGFONT lf = {};
    // The zeroed structure would otherwise ask for ANSI_CHARSET, whose value is 0.
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    if (lpszFaceName != nullptr) lstrcpynA(lf.lfFaceName, lpszFaceName, LF_FACESIZE);  // 31 + terminator
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
    // Without a DC the screen's is borrowed, and it must stay held until both conversions are
    // done.
    HDC hDC = pDC != nullptr ? pDC->m_hDC : ::GetDC(nullptr);
    // Tenths of a point to device pixels at the DC's vertical resolution, then
    // to logical units; the height is negative so that it names the character
    // height, not the cell height.
    LOGFONT lf = *lpLogFont;
    // An inch has 72 points, hence 720 tenths. At 96 dots per inch a size of 120 gives 96 * 120 /
    // 720 = 16 pixels, and in MM_TEXT the final height is -16. Multiplying before dividing keeps
    // the precision of the integer arithmetic.
    POINT pt = {0, ::GetDeviceCaps(hDC, LOGPIXELSY) * lf.lfHeight / 720};
    // The origin is converted too and subtracted, so that a shifted window or viewport origin does
    // not change the font size.
    POINT ptOrg = {0, 0};
    ::DPtoLP(hDC, &pt, 1);
    ::DPtoLP(hDC, &ptOrg, 1);
    // In mapping modes where y grows upwards the difference is negative; abs removes that sign
    // before the minus is applied.
    lf.lfHeight = -std::abs(static_cast<int>(pt.y - ptOrg.y));
    // Only the borrowed screen DC is released; a caller's DC stays with the caller.
    if (pDC == nullptr) ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
    // The resource handle decides which module is searched, and the loaded bitmap then belongs to
    // this wrapper.
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::LoadMappedBitmap(UINT nIDBitmap, UINT nFlags, LPCOLORMAP lpColorMap, int nMapSize) {
    // lpColorMap holds nMapSize entries that replace colours of the resource while it is loaded.
    return Attach(::CreateMappedBitmap(AfxGetResourceHandle(), nIDBitmap, static_cast<WORD>(nFlags),
                                       lpColorMap, nMapSize));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    // The bitmap takes its colour format from what pDC has selected. A fresh memory DC holds a
    // monochrome bitmap, so pass the window's DC to get a colour one. pDC must not be null.
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

BOOL CPalette::CreateHalftonePalette(CDC* pDC) {
    return Attach(::CreateHalftonePalette(pDC->m_hDC));
}

// ---- CDC ----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC() {
    // The paint, client and window DCs detach in their own destructors, which run before this one,
    // so only a DC still owned at this point is deleted.
    if (m_hDC != nullptr) ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const {
    // A memory DC belongs to no window and gives null.
    HWND hWnd = ::WindowFromDC(m_hDC);
    return hWnd != nullptr ? CWnd::FromHandle(hWnd) : nullptr;
}

// As with GDI objects, the result may be a temporary wrapper that DeleteTempMap takes away.
CDC* PASCAL CDC::FromHandle(HDC hDC) {
    return static_cast<CDC*>(AfxMapHDC()->FromHandle(hDC));
}

void PASCAL CDC::DeleteTempMap() {
    AfxMapHDC()->DeleteTemp();
}

BOOL CDC::Attach(HDC hDC) {
    // IsSharedDC lets nested wrappers hold the same window DC, while a memory DC is meant to have
    // one owner.
    return AttachToMap(&AfxMapHDC, this, m_hDC, hDC, &IsSharedDC);
}

HDC CDC::Detach() {
    return DetachFromMap(&AfxMapHDC, this, m_hDC);
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    // A null pDC gives a memory DC that matches the screen. It starts with a monochrome bitmap of
    // one pixel, so select a real bitmap before drawing.
    return Attach(::CreateCompatibleDC(pDC != nullptr ? pDC->m_hDC : nullptr));
}

BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput,
                   const void* lpInitData) {
    return Attach(
        ::CreateDCA(lpszDriverName, lpszDeviceName, lpszOutput, static_cast<const DEVMODEA*>(lpInitData)));
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr) return FALSE;
    // Detached before deletion, for the same reason as in CGdiObject::DeleteObject.
    return ::DeleteDC(Detach());
}

namespace {

// Selects h and wraps the previous object of the same kind.
template <class T>
T* SelectAndWrap(HDC hDC, HGDIOBJ h) {
    // Nothing to select: the DC keeps its current object and the caller gets null.
    if (h == nullptr) return nullptr;
    // The DC refers to the object without owning it. Select the returned one back before deleting
    // the new one, since GDI objects should not be deleted while selected.
    HGDIOBJ old = ::SelectObject(hDC, h);
    if (old == nullptr || old == HGDI_ERROR) return nullptr;
    // SelectObject gives back an object of the kind it was given, which is what the cast to T
    // rests on. The wrapper may be temporary, so the old object should be restored before the
    // temporary map is cleared.
    return static_cast<T*>(CGdiObject::FromHandle(old));
}

}  // namespace

CPen* CDC::SelectObject(CPen* pPen) {
    return SelectAndWrap<CPen>(m_hDC, mfclite::HandleOf(pPen));
}
CBrush* CDC::SelectObject(CBrush* pBrush) {
    return SelectAndWrap<CBrush>(m_hDC, mfclite::HandleOf(pBrush));
}
CFont* CDC::SelectObject(CFont* pFont) {
    return SelectAndWrap<CFont>(m_hDC, mfclite::HandleOf(pFont));
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    return SelectAndWrap<CBitmap>(m_hDC, mfclite::HandleOf(pBitmap));
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    return SelectAndWrap<CGdiObject>(m_hDC, mfclite::HandleOf(pObject));
}
CGdiObject* CDC::SelectStockObject(int nIndex) {
    // The kind of the old object follows from nIndex, a pen for a stock pen or a font for a stock
    // font, so only the base class can be promised.
    return SelectAndWrap<CGdiObject>(m_hDC, ::GetStockObject(nIndex));
}

CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground) {
    // Palettes need a call of their own because ::SelectObject does not accept them. The colours
    // take effect only once the palette is realized, which is not done here.
    HPALETTE old =
        ::SelectPalette(m_hDC, static_cast<HPALETTE>(mfclite::HandleOf(pPalette)), bForceBackground);
    return old != nullptr ? CPalette::FromHandle(old) : nullptr;
}

CPen* CDC::GetCurrentPen() const {
    // The wrapper refers to the pen still selected in the DC, so it must not be deleted through
    // it. The same holds for the brush, font and bitmap below.
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}
CBrush* CDC::GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CPoint CDC::SetWindowOrg(int x, int y) {
    // Starts at zero so that a failed call returns (0, 0) and not stray values; the other origin
    // and position methods do the same.
    POINT old = {0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}
CPoint CDC::GetWindowOrg() const {
    POINT pt = {0, 0};
    ::GetWindowOrgEx(m_hDC, &pt);
    return CPoint(pt);
}
CPoint CDC::SetViewportOrg(int x, int y) {
    POINT old = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}
CPoint CDC::GetViewportOrg() const {
    POINT pt = {0, 0};
    ::GetViewportOrgEx(m_hDC, &pt);
    return CPoint(pt);
}
// Adds to the current origin instead of replacing it. The return value is the origin before the
// move, which SetViewportOrg can restore.
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
    POINT old = {0, 0};
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
    return CPoint(old);
}
CPoint CDC::SetBrushOrg(int x, int y) {
    POINT old = {0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}
CPoint CDC::GetBrushOrg() const {
    POINT pt = {0, 0};
    ::GetBrushOrgEx(m_hDC, &pt);
    return CPoint(pt);
}

// Sizes convert as vectors: the difference of two converted points.
void CDC::DPtoLP(LPSIZE lpSize) const {
    // With the window origin at x = 100 and no scaling, device 0 becomes 100 and device 10 becomes
    // 110, so a width of 10 stays 10. Converting the width alone would give 110.
    POINT pts[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    ::DPtoLP(m_hDC, pts, 2);
    lpSize->cx = pts[1].x - pts[0].x;
    lpSize->cy = pts[1].y - pts[0].y;
}
void CDC::LPtoDP(LPSIZE lpSize) const {
    POINT pts[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    ::LPtoDP(m_hDC, pts, 2);
    lpSize->cx = pts[1].x - pts[0].x;
    lpSize->cy = pts[1].y - pts[0].y;
}

// Returns the position before the move, so a caller can go back to it after drawing.
CPoint CDC::MoveTo(int x, int y) {
    POINT old = {0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}
CPoint CDC::GetCurrentPosition() const {
    POINT pt = {0, 0};
    ::GetCurrentPositionEx(m_hDC, &pt);
    return CPoint(pt);
}

// The DC's background colour is changed only for the fill and then put back, so text drawn later
// keeps its own background.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
    // An opaque ExtTextOut of no text fills with the background colour and
    // leaves the selected brush alone.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    // The right and bottom edges are exclusive: x = 10 with cx = 5 fills columns 10 to 14.
    RECT r = {x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    // Turns edges into a size; the other overload does the drawing.
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
               clrTopLeft, clrBottomRight);
}

// For x = 10, y = 10, cx = 20, cy = 10 the top line covers columns 10 to 28 and the left line rows
// 10 to 18. The right line is column 29 over rows 10 to 19, and the bottom line is row 19 over
// columns 10 to 29.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    // The top and left edges own the top-left corner; the bottom and right
    // edges own the other three corners.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

// The same brush is handed to every caller, so none of them may delete or detach it.
CBrush* PASCAL CDC::GetHalftoneBrush() {
    // Made once and kept for the life of the program; it is not in any
    // thread's handle map, so no clean-up point can take it away.
    static CBrush* brush = [] {
        // Each row of a one-bit bitmap is padded to 16 bits, so eight rows take eight WORDs
        // although only 8 pixels of each are used.
        static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
        HBITMAP bmp = ::CreateBitmap(8, 8, 1, 1, pattern);
        auto* b = new CBrush;
        // Assigned directly, since Attach would enter the brush in the map of whichever thread
        // came first. The pattern brush keeps its own copy of the bits, so the bitmap can go right
        // after.
        b->m_hObject = ::CreatePatternBrush(bmp);
        ::DeleteObject(bmp);
        return b;
    }();
    return brush;
}

BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush) {
    // The image type is added here, so callers pass only the state flags, such as DSS_DISABLED.
    return ::DrawStateA(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hBitmap), 0, pt.x, pt.y, size.cx,
                        size.cy, nFlags | DST_BITMAP);
}
BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush) {
    return DrawState(pt, size, static_cast<HBITMAP>(mfclite::HandleOf(pBitmap)), nFlags,
                     static_cast<HBRUSH>(mfclite::HandleOf(pBrush)));
}
BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush) {
    // Differs from the bitmap form only in the type flag, which tells DrawStateA how to read the
    // handle in the LPARAM.
    return ::DrawStateA(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, pt.x, pt.y, size.cx,
                        size.cy, nFlags | DST_ICON);
}
BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, CBrush* pBrush) {
    return DrawState(pt, size, hIcon, nFlags, static_cast<HBRUSH>(mfclite::HandleOf(pBrush)));
}
BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    HBRUSH hBrush) {
    // The text pointer travels in the LPARAM and its length in the WPARAM; a length of 0 makes
    // Windows measure a null-terminated string. bPrefixText decides whether an ampersand
    // underlines the next character or is drawn as it is.
    return ::DrawStateA(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(lpszText),
                        static_cast<WPARAM>(nTextLen), pt.x, pt.y, size.cx, size.cy,
                        nFlags | (bPrefixText ? DST_PREFIXTEXT : DST_TEXT));
}
BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    CBrush* pBrush) {
    return DrawState(pt, size, lpszText, nFlags, bPrefixText, nTextLen,
                     static_cast<HBRUSH>(mfclite::HandleOf(pBrush)));
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    // The length is passed explicitly, so the text does not end early at an embedded null. With
    // DT_CALCRECT the call draws nothing and changes lpRect to fit the text.
    return ::DrawTextA(m_hDC, str, str.GetLength(), lpRect, nFormat);
}

BOOL CDC::TextOut(int x, int y, const CString& str) {
    return ::TextOutA(m_hDC, x, y, str, str.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths) {
    // lpDxWidths, when given, must hold one advance for each character of str.
    return ::ExtTextOutA(m_hDC, x, y, nOptions, lpRect, str, static_cast<UINT>(str.GetLength()), lpDxWidths);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const {
    // A failed measurement returns an empty size. The result is in logical units and depends on
    // the font selected at the time.
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &size);
    return CSize(size);
}

CSize CDC::GetTextExtent(const CString& str) const {
    return GetTextExtent(str, str.GetLength());
}

// ---- The window DCs -----------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps(), m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) {
    HDC hDC = ::BeginPaint(m_hWnd, &m_ps);
    if (hDC != nullptr) {
        Attach(hDC);
    } else if (m_hWnd != nullptr) {
        // ValidateRect with no window would repaint every window instead.
        ::ValidateRect(m_hWnd, nullptr);
    }
}

// Runs before ~CDC, which then finds no handle to delete. EndPaint needs the same m_ps that
// BeginPaint filled, so the structure must stay unchanged in between.
CPaintDC::~CPaintDC() {
    // EndPaint releases the DC; it must not be deleted.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

// A null pWnd gives the DC of the whole screen. m_hWnd is kept because ReleaseDC must be given the
// window the DC came from.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) {
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    // Detached first, so that the DC is released here and not passed to DeleteDC by the base
    // destructor.
    HDC hDC = Detach();
    if (hDC != nullptr) ::ReleaseDC(m_hWnd, hDC);
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) {
    // Unlike a client DC this covers the whole window with its caption and borders, and its origin
    // is the window's top left corner.
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC() {
    HDC hDC = Detach();
    if (hDC != nullptr) ::ReleaseDC(m_hWnd, hDC);
}

// ---- CWnd members that hand out DCs and fonts -------------------------------------

CDC* CWnd::GetDC() {
    // The wrapper does not own the DC, so it is not released by itself; each call needs a matching
    // ReleaseDC on the same window.
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC() {
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC) {
    // Gives the DC back to Windows but leaves the wrapper's handle as it was, so pDC must not be
    // drawn with afterwards.
    return ::ReleaseDC(m_hWnd, pDC != nullptr ? pDC->m_hDC : nullptr);
}

CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint) {
    // The caller must finish with EndPaint on the same structure; CPaintDC does both ends by
    // itself.
    return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}

// The window uses the font without taking ownership, so pFont must keep its handle for as long as
// the window draws with it.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(mfclite::HandleOf(pFont)), bRedraw);
}

CFont* CWnd::GetFont() const {
    // The font still belongs to whoever set it, so the result is for looking at or selecting, not
    // for deleting.
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}
