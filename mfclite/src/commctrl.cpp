// Common controls: image lists, progress, spin, tooltip, date/time and IP-address controls.
#include "afxcmn.h"

namespace {

// Temporary wrappers never destroy the list: the handle is cleared first.
const CHandleMapClass kImageListMapClass = {[](HANDLE h) -> CObject* {
                                                auto* p = new CImageList;
                                                p->m_hImageList = static_cast<HIMAGELIST>(h);
                                                return p;
                                            },
                                            [](CObject* p) {
                                                static_cast<CImageList*>(p)->m_hImageList = nullptr;
                                                delete p;
                                            }};

HBITMAP BitmapOf(CBitmap* p) {
    return static_cast<HBITMAP>(mfclite::HandleOf(p));
}

// A control window of a common-controls class, registered first: a program
// may create one before any dialog has loaded the classes.
BOOL CreateControl(CWnd* pWnd, DWORD icc, LPCTSTR lpszClass, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID) {
    INITCOMMONCONTROLSEX init = {sizeof(init), icc};
    ::InitCommonControlsEx(&init);
    return pWnd->Create(lpszClass, nullptr, dwStyle, rect, pParentWnd, nID);
}

}  // namespace

// ---- CImageList ---------------------------------------------------------------

IMPLEMENT_DYNCREATE(CImageList, CObject)

CHandleMap* AfxMapHIMAGELIST() {
    return CHandleMap::ForThread(kImageListMapClass);
}

// An attached list is destroyed with its wrapper; code that wants to keep the list must call
// Detach first.
CImageList::~CImageList() {
    DeleteImageList();
}

// The result may be a temporary wrapper made by the map, which DeleteTempMap drops, so it should
// not be stored. FromHandlePermanent only looks up and makes no wrapper.
CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList) {
    return static_cast<CImageList*>(AfxMapHIMAGELIST()->FromHandle(hImageList));
}

CImageList* PASCAL CImageList::FromHandlePermanent(HIMAGELIST hImageList) {
    return static_cast<CImageList*>(AfxMapHIMAGELIST()->LookupPermanent(hImageList));
}

void PASCAL CImageList::DeleteTempMap() {
    AfxMapHIMAGELIST()->DeleteTemp();
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
    return AttachToMap(&AfxMapHIMAGELIST, this, m_hImageList, hImageList);
}

HIMAGELIST CImageList::Detach() {
    return DetachFromMap(&AfxMapHIMAGELIST, this, m_hImageList);
}

// The new handle goes straight to Attach, whose result is returned; a failed creation reaches it
// as null.
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
    return Attach(::ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
    return Create(MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask);
}

// The number of images follows from the bitmap's width: a strip 64 pixels wide with cx 16 gives
// four images. The bitmap is sought in the module that AfxGetResourceHandle names.
BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask) {
    return Attach(
        ::ImageList_LoadImageA(AfxGetResourceHandle(), lpszBitmapID, cx, nGrow, crMask, IMAGE_BITMAP, 0));
}

// The copy is a list of its own, so destroying either one leaves the other intact. A null source
// gives FALSE and leaves this object as it was.
BOOL CImageList::Create(CImageList* pImageList) {
    return pImageList != nullptr && Attach(::ImageList_Duplicate(pImageList->m_hImageList));
}

BOOL CImageList::DeleteImageList() {
    if (m_hImageList == nullptr) return FALSE;
    // Detach runs first, so that the handle map is not left naming a destroyed list. Windows may
    // reuse the handle value, which would then lead to the wrong wrapper.
    return ::ImageList_Destroy(Detach());
}

// Returns the index of the first new image, or -1 on failure. The list copies the pixels, so the
// bitmaps still belong to the caller.
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
    return ::ImageList_Add(m_hImageList, BitmapOf(pbmImage), BitmapOf(pbmMask));
}

// Pixels of the colour crMask become the transparent part, so no separate mask bitmap is needed.
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    return ::ImageList_AddMasked(m_hImageList, BitmapOf(pbmImage), crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
    return ::ImageList_Replace(m_hImageList, nImage, BitmapOf(pbmImage), BitmapOf(pbmMask));
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
    return ::ImageList_Draw(m_hImageList, nImage, pDC != nullptr ? pDC->m_hDC : nullptr, pt.x, pt.y, nStyle);
}

// ---- Progress and spin ------------------------------------------------------------

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, ICC_PROGRESS_CLASS, PROGRESS_CLASSA, dwStyle, rect, pParentWnd, nID);
}

// Both limits come back through the structure as full integers. The FALSE only selects which limit
// the message itself returns, and that result is not used.
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    PBRANGE range = {0, 0};
    ::SendMessageA(m_hWnd, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, ICC_UPDOWN_CLASS, UPDOWN_CLASSA, dwStyle, rect, pParentWnd, nID);
}

// A null pWndBuddy is passed on as a null window. The result is the previous buddy, or null if
// there was none, and its wrapper may be temporary.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
    HWND old = reinterpret_cast<HWND>(
        ::SendMessageA(m_hWnd, UDM_SETBUDDY,
                       reinterpret_cast<WPARAM>(pWndBuddy != nullptr ? pWndBuddy->m_hWnd : nullptr), 0));
    return old != nullptr ? CWnd::FromHandle(old) : nullptr;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    HWND buddy = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, UDM_GETBUDDY, 0, 0));
    return buddy != nullptr ? CWnd::FromHandle(buddy) : nullptr;
}

void CSpinButtonCtrl::GetRange(int& nLower, int& nUpper) const {
    // The upper limit comes in the low word, the lower limit in the high word.
    const DWORD range = GetRange();
    // The casts to short keep the sign: for a range of -10 to 100 the high word is 0xFFF6, which
    // would read as 65526 without the cast. Limits outside 16 bits need GetRange32.
    nLower = static_cast<short>(HIWORD(range));
    nUpper = static_cast<short>(LOWORD(range));
}

// The control writes both limits directly through the two pointers, so nothing is packed into
// words and the full int range survives.
void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const {
    ::SendMessageA(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nLower),
                   reinterpret_cast<LPARAM>(&nUpper));
}

// ---- CToolTipCtrl -------------------------------------------------------------

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

const UINT CToolTipCtrl::kToolInfoSize = TTTOOLINFOA_V2_SIZE;

// A tooltip is a popup, not a child, so it bypasses CreateControl, has no control id, and takes
// pParentWnd as its owner. The caller's dwStyle is added to WS_POPUP.
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&init);
    return CreateEx(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                    nullptr);
}

// Builds the pair of hwnd and uId by which the tooltip identifies a tool. The adding, updating and
// deleting methods all go through here, so the same pWnd and nIDTool must be given each time to
// reach the same tool. An nIDTool of 0 stands for the whole window: for a button in a dialog, hwnd
// is the dialog and uId the button's handle.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
    ZeroMemory(&ti, sizeof(ti));
    // This size leaves out the structure's last, reserved field, because older common controls
    // refuse a size they do not know.
    ti.cbSize = kToolInfoSize;
    HWND hWnd = pWnd != nullptr ? pWnd->m_hWnd : nullptr;
    if (nIDTool == 0) {
        // The window itself is the tool; the tooltip talks to its parent.
        ti.hwnd = ::GetParent(hWnd);
        // Without this flag uId would be taken for a plain number. TTF_SUBCLASS is not set, so the
        // tooltip sees the mouse only through messages relayed to it.
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hWnd);
    } else {
        ti.hwnd = hWnd;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Without a rectangle the zeroed one stays. That does no harm for a whole window, whose
    // rectangle is not consulted, but a tool with its own id needs a real area, in client
    // coordinates of pWnd.
    if (lpRectTool != nullptr) ti.rect = *lpRectTool;
    ti.lpszText = const_cast<LPSTR>(lpszText);
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool != nullptr) ti.rect = *lpRectTool;
    // The text is a string resource id here, and the tooltip loads the string itself from this
    // module, so hinst must be set along with lpszText.
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = MAKEINTRESOURCEA(nIDText);
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ::SendMessageA(m_hWnd, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

// The tool must already have been added with the same pWnd and nIDTool; hinst stays null, so
// lpszText has to be a real string and not a resource id.
void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = const_cast<LPSTR>(lpszText);
    ::SendMessageA(m_hWnd, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

// Unlike in AddTool, lpRect is required, as it is read without a test. It matters only for tools
// with their own id.
void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.rect = *lpRect;
    ::SendMessageA(m_hWnd, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
}

// ---- Date/time and IP address -------------------------------------------------------

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, ICC_DATE_CLASSES, DATETIMEPICK_CLASSA, dwStyle, rect, pParentWnd, nID);
}

// A null time means "no date", which the control accepts only if it was created with DTS_SHOWNONE.
BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* pTimeNew) {
    if (pTimeNew != nullptr)
        return static_cast<BOOL>(
            ::SendMessageA(m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(pTimeNew)));
    // Windows ignores the time with GDT_NONE; Wine refuses a null one.
    SYSTEMTIME unused = {};
    return static_cast<BOOL>(
        ::SendMessageA(m_hWnd, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&unused)));
}

// The returned flags, GDTR_MIN and GDTR_MAX, say which limits are set; a limit without its flag
// carries no meaning. Either pointer may be null if that limit is not wanted.
DWORD CDateTimeCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const {
    SYSTEMTIME range[2] = {};
    const DWORD flags =
        static_cast<DWORD>(::SendMessageA(m_hWnd, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(range)));
    if (pMinRange != nullptr) *pMinRange = range[0];
    if (pMaxRange != nullptr) *pMaxRange = range[1];
    return flags;
}

// The flags tell the control which array entries to read. With only a minimum given, flags is
// GDTR_MIN and the zeroed range[1] is ignored, so a null pointer means no limit on that side.
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange) {
    SYSTEMTIME range[2] = {};
    WPARAM flags = 0;
    if (pMinRange != nullptr) {
        range[0] = *pMinRange;
        flags |= GDTR_MIN;
    }
    if (pMaxRange != nullptr) {
        range[1] = *pMaxRange;
        flags |= GDTR_MAX;
    }
    return static_cast<BOOL>(::SendMessageA(m_hWnd, DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
}

// The calendar exists only while it is dropped down, so the result is null at other times and
// should not be kept.
CWnd* CDateTimeCtrl::GetMonthCalCtrl() const {
    HWND cal = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, DTM_GETMONTHCAL, 0, 0));
    return cal != nullptr ? CWnd::FromHandle(cal) : nullptr;
}

BOOL CIPAddressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(this, ICC_INTERNET_CLASSES, WC_IPADDRESSA, dwStyle, rect, pParentWnd, nID);
}

// The first field is in the highest byte: 0x01020304 gives 1, 2, 3 and 4. A blank field reads as
// 0, so only the returned count of filled fields tells a blank from a typed zero.
int CIPAddressCtrl::GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const {
    DWORD address = 0;
    const int fields = GetAddress(address);
    nField0 = static_cast<BYTE>(FIRST_IPADDRESS(address));
    nField1 = static_cast<BYTE>(SECOND_IPADDRESS(address));
    nField2 = static_cast<BYTE>(THIRD_IPADDRESS(address));
    nField3 = static_cast<BYTE>(FOURTH_IPADDRESS(address));
    return fields;
}
