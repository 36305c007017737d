// The colour button of the font selection dialog.
#include "propgrid/OptionTreeFontSelColorButton.h"


// Shows a colour on an owner-drawn button and lets the user change it in a popup. A click opens
// the popup, which is given this button and the current colour. Its preview, chosen and cancelled
// messages are handled here, update the stored colour and go on to the parent with the button's
// control ID. The open flag spans the time from the click to the closing message and keeps the
// button drawn as pressed meanwhile. The dialog data function at the end ties the control to a
// colour variable.
IMPLEMENT_DYNCREATE(COptionTreeFontSelColorButton, CButton)

BEGIN_MESSAGE_MAP(COptionTreeFontSelColorButton, CButton)
    ON_WM_CREATE()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
    ON_MESSAGE(WM_OTCOLOR_PREVIEW, OnPreview)
    ON_MESSAGE(WM_OTCOLOR_CHOSEN, OnChosen)
    ON_MESSAGE(WM_OTCOLOR_CANCELLED, OnCancelled)
END_MESSAGE_MAP()

COptionTreeFontSelColorButton::COptionTreeFontSelColorButton()
    : m_crColor(OT_COLOR_AUTOMATIC),
      m_crDefault(::GetSysColor(COLOR_APPWORKSPACE)),
      m_strDefaultText("Automatic"),
      m_strCustomText("More Colors..."),
      m_bPopupOpen(FALSE),
      m_bLiveUpdate(FALSE) {}

COptionTreeFontSelColorButton::~COptionTreeFontSelColorButton() = default;

void COptionTreeFontSelColorButton::SetColor(COLORREF crColor) {
    m_crColor = crColor;
    // RDW_UPDATENOW paints before the call returns, so a preview follows the mouse without waiting
    // for the queue. Without a window the colour is merely stored for the first paint.
    if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

void COptionTreeFontSelColorButton::PreSubclassWindow() {
    // Set here so that a button taken over from a dialog template becomes owner-drawn as well;
    // otherwise DrawItem would not be called.
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

int COptionTreeFontSelColorButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return CButton::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void COptionTreeFontSelColorButton::NotifyParent(UINT nMessage, COLORREF crColor) {
    CWnd* parent = GetParent();
    // The colour travels in wParam and the control ID in lParam, which lets a parent tell several
    // buttons apart. SendMessage returns only after the parent has handled the notice.
    if (parent && parent->GetSafeHwnd())
        parent->SendMessage(nMessage, static_cast<WPARAM>(crColor), static_cast<LPARAM>(GetDlgCtrlID()));
}

BOOL COptionTreeFontSelColorButton::OnClicked() {
    // Set before the popup appears so that a repaint during its creation already shows the button
    // pressed. OnChosen and OnCancelled clear it.
    m_bPopupOpen = TRUE;
    CRect rect;
    GetWindowRect(&rect);
    if (!OpenPopup(rect.left, rect.bottom)) {
        // No popup, no report: the button must not stay pressed for good.
        m_bPopupOpen = FALSE;
        Invalidate();
        return TRUE;
    }
    NotifyParent(WM_OTCOLOR_OPENED, m_crColor);
    // TRUE ends the handling of the reflected click, so the parent hears of it through the
    // WM_OTCOLOR messages instead of BN_CLICKED.
    return TRUE;
}

BOOL COptionTreeFontSelColorButton::OpenPopup(int x, int y) {
    // The popup deletes itself when its window goes; one that got no window
    // never does, so it is deleted here.
    auto* popup = new COptionTreeColorPopup(CPoint(x, y), m_crColor, m_crDefault, this, m_strDefaultText,
                                            m_strCustomText);
    if (popup->GetSafeHwnd()) return TRUE;
    delete popup;
    return FALSE;
}

LRESULT COptionTreeFontSelColorButton::OnPreview(WPARAM wParam, LPARAM) {
    const COLORREF previewed = static_cast<COLORREF>(wParam);
    // With live update the previewed colour becomes the stored one at once. Without it the button
    // keeps its colour, yet the parent is still told of the preview.
    if (m_bLiveUpdate) SetColor(previewed);
    else
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    NotifyParent(WM_OTCOLOR_PREVIEW, previewed);
    return 0;
}

LRESULT COptionTreeFontSelColorButton::OnChosen(WPARAM wParam, LPARAM) {
    // Under live update this is the last previewed colour, not the one from before the popup
    // opened. The final preview notice therefore goes out only if the choice differs from what was
    // last shown.
    const COLORREF before = m_crColor;
    // Cleared ahead of SetColor, whose immediate repaint would otherwise still draw the button
    // pressed.
    m_bPopupOpen = FALSE;
    SetColor(static_cast<COLORREF>(wParam));
    // The parent gets the closing notice before the choice itself; handlers may rely on the popup
    // being reported closed first.
    NotifyParent(WM_OTCOLOR_CLOSED, m_crColor);
    NotifyParent(WM_OTCOLOR_CHOSEN, m_crColor);
    if (m_crColor != before) NotifyParent(WM_OTCOLOR_PREVIEW, m_crColor);
    return 1;
}

LRESULT COptionTreeFontSelColorButton::OnCancelled(WPARAM wParam, LPARAM) {
    m_bPopupOpen = FALSE;
    // The colour to return to comes with the message. This is what undoes a live preview, as the
    // button keeps no copy of the earlier colour.
    SetColor(static_cast<COLORREF>(wParam));
    NotifyParent(WM_OTCOLOR_CLOSED, m_crColor);
    NotifyParent(WM_OTCOLOR_CANCELLED, m_crColor);
    return 1;
}

void COptionTreeFontSelColorButton::DrawArrow(CDC* pDC, const RECT& rect, int nDirection, COLORREF crColor) {
    POINT pts[3];
    const int midX = (rect.left + rect.right) / 2;
    const int midY = (rect.top + rect.bottom) / 2;
    switch (nDirection) {
    case 1:  // up
        pts[0] = {rect.left, rect.bottom};
        pts[1] = {rect.right, rect.bottom};
        pts[2] = {midX, rect.top};
        break;
    case 2:  // left
        pts[0] = {rect.right, rect.top};
        pts[1] = {rect.right, rect.bottom};
        pts[2] = {rect.left, midY};
        break;
    case 3:  // right
        pts[0] = {rect.left, rect.top};
        pts[1] = {rect.left, rect.bottom};
        pts[2] = {rect.right, midY};
        break;
    default:  // down
        pts[0] = {rect.left, rect.top};
        pts[1] = {rect.right, rect.top};
        pts[2] = {midX, rect.bottom};
        break;
    }
    // Pen and brush share one colour, so the outline merges with the filling and even an arrow a
    // few pixels wide looks solid.
    CBrush brush(crColor);
    CPen pen(PS_SOLID, 1, crColor);
    CBrush* oldBrush = pDC->SelectObject(&brush);
    CPen* oldPen = pDC->SelectObject(&pen);
    const int oldMode = pDC->SetPolyFillMode(WINDING);
    pDC->Polygon(pts, 3);
    pDC->SetPolyFillMode(oldMode);
    // Both tools are local and must leave the device context before they are destroyed.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

void COptionTreeFontSelColorButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    UINT state = lpDIS->itemState;
    // An open popup takes the focus away, so the pressed and focused look is forced here for as
    // long as it stays open.
    if (m_bPopupOpen) state |= ODS_SELECTED | ODS_FOCUS;
    const bool selected = (state & ODS_SELECTED) != 0;
    const bool disabled = (state & ODS_DISABLED) != 0;

    CRect rect(lpDIS->rcItem);
    // DFCS_ADJUSTRECT shrinks the rectangle to the inside of the frame, and everything drawn later
    // is placed within it.
    UINT frame = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (selected) frame |= DFCS_PUSHED;
    if (disabled) frame |= DFCS_INACTIVE;
    pDC->DrawFrameControl(&rect, DFC_BUTTON, frame);
    // Moves the content one pixel right and down; the arrow, divider and swatch follow because
    // they are measured from this rectangle.
    if (selected) rect.OffsetRect(1, 1);

    if (state & ODS_FOCUS) {
        CRect focus(rect);
        focus.right -= 1;
        pDC->DrawFocusRect(&focus);
    }

    rect.DeflateRect(::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE));
    const int edge = ::GetSystemMetrics(SM_CXEDGE);

    CRect arrow;
    const int centre = (rect.top + rect.bottom) / 2;
    // With rect.right 100, an edge of 2 and a centre of 10, the arrow spans 95 to 99 across and 9
    // to 11 down, its tip at 97, 11.
    arrow.left = rect.right - edge / 2 - 4;
    arrow.right = rect.right - edge / 2;
    arrow.top = centre - 1;
    arrow.bottom = centre + 1;
    DrawArrow(pDC, arrow, 0, disabled ? ::GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));

    // Continuing that example, the divider's right side falls at 95 - 1 = 94, and the swatch ends
    // 2 * 2 + 1 = 5 pixels before it, at 89.
    rect.right = arrow.left - edge / 2;
    pDC->DrawEdge(&rect, EDGE_ETCHED, BF_RIGHT);
    rect.right -= 2 * edge + 1;

    // A disabled button shows its frame, grey arrow and divider but no swatch.
    if (disabled) return;
    // OT_COLOR_AUTOMATIC marks a choice rather than a colour to paint, so the default colour
    // stands in for it.
    pDC->FillSolidRect(&rect, m_crColor == OT_COLOR_AUTOMATIC ? m_crDefault : m_crColor);
    pDC->FrameRect(&rect, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
}

void DDX_ColorButton(CDataExchange* pDX, int nIDC, COptionTreeFontSelColorButton& rControl, COLORREF& crColor) {
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    // The control is attached only on the first exchange. Later ones find a permanent object for
    // the window and must not subclass it again.
    if (!CWnd::FromHandlePermanent(hWndCtrl)) DDX_Control(pDX, nIDC, rControl);
    if (pDX->m_bSaveAndValidate) crColor = rControl.GetColor();
    else
        rControl.SetColor(crColor);
}
