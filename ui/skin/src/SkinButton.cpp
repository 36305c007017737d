/*
 * Paints buttons from up to four state bitmaps and tracks hovering through the mouse capture.
 * Bitmaps come in singly or as a strip, which may wait until the next paint to be cut; DrawItem
 * then picks one by state and lays the text over it. m_bHighlighted ties the handlers together: a
 * default push button starts with it, mouse moves set it, and leaving, losing the focus, being
 * disabled or a finished click clears it. A command button also reports its click to the host
 * dialog, which may close during that call.
 */
#include <skin/SkinButton.h>

#include <skin/SkinImage.h>

IMPLEMENT_DYNAMIC(CSkinButton, CButton)
IMPLEMENT_DYNAMIC(CSkinCommandButton, CSkinButton)
IMPLEMENT_DYNAMIC(CSkinComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_ENABLE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CSkinCommandButton, CSkinButton)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSkinButton::CSkinButton() : m_font(*this) {}

CSkinButton::~CSkinButton() = default;

// The owner-draw style is not touched here: a button switched off while still owner-drawn gets its
// text from DrawItem, but no bitmap.
void CSkinButton::SetSkinned(BOOL bSkinned) {
    m_bSkinned = bSkinned;
    if (m_hWnd) Invalidate();
}

void CSkinButton::SetCheck(BOOL bCheck) {
    // The negations compare truth values, not numbers: with m_bChecked at TRUE, a bCheck of 5
    // counts as no change and asks for no repaint.
    if (!bCheck != !m_bChecked) {
        m_bChecked = bCheck ? TRUE : FALSE;
        if (m_hWnd) Invalidate();
    }
    if (m_hWnd) CButton::SetCheck(bCheck ? BST_CHECKED : BST_UNCHECKED);
}

void CSkinButton::SetTextAlign(int nAlign) {
    static const UINT kAlign[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    // 0, 1 and 2 mean left, centre and right; another value passes through as DrawText flags, so
    // DT_END_ELLIPSIS can be given directly.
    const UINT nFlag = (nAlign >= 0 && nAlign <= 2) ? kAlign[nAlign] : static_cast<UINT>(nAlign);
    m_nTextFormat = nFlag | DT_VCENTER | DT_SINGLELINE;
}

// Takes the GDI handles over: Detach leaves the caller's CBitmap objects empty, and the button
// deletes the handles later. A null or empty argument clears that state's bitmap, and DrawItem
// then paints no picture for it.
void CSkinButton::SetBitmaps(CBitmap* pNormal, CBitmap* pHover, CBitmap* pPressed, CBitmap* pDisabled) {
    const struct {
        CBitmap* pGiven;
        CBitmap& own;
    } states[] = {
        {pNormal, m_bmNormal}, {pHover, m_bmHover}, {pPressed, m_bmPressed}, {pDisabled, m_bmDisabled}};
    // A strip still waiting would be cut over these bitmaps at the next paint.
    m_pendingStrip.reset();
    for (const auto& s : states) {
        s.own.DeleteObject();
        if (s.pGiven != nullptr && s.pGiven->m_hObject != nullptr) s.own.Attach(s.pGiven->Detach());
    }
    if (m_hWnd) Invalidate();
}

void CSkinButton::SetToolTipText(CString strText) {
    m_toolTip.SetText(*this, strText);
}

void CSkinButton::SetToolTipText(const CString* pText) {
    if (pText != nullptr) m_toolTip.SetText(*this, *pText);
}

void CSkinButton::PreSubclassWindow() {
    // Read before the style changes: BS_OWNERDRAW is 0x0B, so OR-ing it in turns both 0 (push) and
    // 1 (default push) into 0x0B, and the default mark can no longer be told.
    const UINT nType = GetButtonStyle();
    // Only a default push button: other types (owner-drawn among them) share its bit.
    if ((nType & BS_TYPEMASK) == BS_DEFPUSHBUTTON) m_bHighlighted = TRUE;
    if (m_bSkinned) SendMessage(BM_SETSTYLE, nType | BS_OWNERDRAW, TRUE);
    CButton::PreSubclassWindow();
}

BOOL CSkinButton::PreTranslateMessage(MSG* pMsg) {
    m_toolTip.Relay(*this, pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

// Paints in layers: the dialog's background for layouts 2 and 4, the state's bitmap, then the
// text. A waiting strip is cut first, so that the bitmaps exist when one is chosen.
void CSkinButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    CutPendingStrip();
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    pDC->SetBkMode(TRANSPARENT);
    CRect rcClient;
    GetClientRect(&rcClient);

    if (m_bSkinned && (m_nLayout == 2 || m_nLayout == 4)) {
        // The image stands at the left of the text: the dialog's skin shows
        // around it, as if the button had no background of its own.
        ISkinHost* pHost = SkinHostOf(this);
        CDC* pBackground = pHost ? pHost->GetSkinBackgroundDC() : nullptr;
        if (pBackground != nullptr && pBackground->m_hDC != nullptr) {
            CRect rcWindow;
            // The background DC is laid out in the dialog's client coordinates, so the button's
            // place in its parent is the source offset: a button at (40, 25) copies from (40, 25).
            GetWindowRect(&rcWindow);
            ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&rcWindow), 2);
            pDC->BitBlt(0, 0, rcClient.Width(), rcClient.Height(), pBackground, rcWindow.left, rcWindow.top,
                        SRCCOPY);
        }
    }

    if (m_bSkinned) {
        // The order of the tests is the priority. A toggle looks at disabled and checked alone.
        // For the others a press beats the hover, and the hover beats plain checked: a checked
        // button that is highlighted but not pressed shows m_bmHover.
        CBitmap* pState;
        // A disabled toggle looks disabled as a whole, as the other buttons
        // do, whichever way it stands.
        if (m_bToggleMode && (lpDIS->itemState & ODS_DISABLED))
            pState = &m_bmDisabled;
        else if (m_bToggleMode)
            pState = m_bChecked ? &m_bmPressed : &m_bmNormal;
        else if (m_bChecked && !m_bHighlighted)
            pState = &m_bmPressed;
        else if (lpDIS->itemState & ODS_SELECTED)
            pState = &m_bmPressed;
        else if (m_bHighlighted)
            pState = &m_bmHover;
        else if (lpDIS->itemState & ODS_DISABLED)
            pState = &m_bmDisabled;
        else
            pState = &m_bmNormal;
        if (pState->m_hObject != nullptr) {
            CDC dcMem;
            if (dcMem.CreateCompatibleDC(pDC)) {
                HGDIOBJ hOld = ::SelectObject(dcMem, pState->m_hObject);
                pDC->BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &dcMem, 0, 0, SRCCOPY);
                ::SelectObject(dcMem, hOld);
            }
        }
    }

    CString strText;
    if (m_bShowText) GetWindowText(strText);
    CRect rcText(lpDIS->rcItem);
    if (!m_bEnabled) {
        // Disabled text is drawn twice, the light copy one pixel right and down and the dark one
        // over it at the true place, which makes it look engraved.
        rcText.OffsetRect(1, 1);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->DrawText(strText, &rcText, m_nTextFormat);
        rcText.OffsetRect(-1, -1);
        pDC->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
        pDC->DrawText(strText, &rcText, m_nTextFormat);
        return;
    }
    pDC->SetTextColor(m_colors.m_crText);
    if (m_nLayout == 2 || m_nLayout == 4) {
        BITMAP bm = {};
        // The text starts 3 pixels after the picture: a 16-pixel normal bitmap moves it by 19.
        // Without a bitmap bm stays zeroed and the shift is 3.
        if (m_bmNormal.m_hObject != nullptr) m_bmNormal.GetBitmap(&bm);
        rcText.OffsetRect(bm.bmWidth + 3, 0);
    }
    pDC->DrawText(strText, &rcText, m_nTextFormat);
}

// The first move over the button takes the capture, so later moves arrive even from outside it;
// that is how leaving is noticed.
void CSkinButton::OnMouseMove(UINT nFlags, CPoint point) {
    CButton::OnMouseMove(nFlags, point);
    // A drag that began elsewhere must not light the button up or take the capture.
    if ((nFlags & MK_LBUTTON) && !m_bHighlighted) return;
    if (::GetCapture() != m_hWnd && ::GetActiveWindow() != nullptr && GetOwner() != nullptr) {
        m_bHighlighted = TRUE;
        SetCapture();
        Invalidate();
        return;
    }
    // WindowFromPoint wants screen coordinates, while the message brings client ones.
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    HWND hUnder = ::WindowFromPoint(ptScreen);
    if (hUnder != nullptr && hUnder != m_hWnd) {
        if (m_bHighlighted) {
            m_bHighlighted = FALSE;
            Invalidate();
        }
        // During a press the capture stays, as the button control needs it to see the release even
        // outside its area.
        if (!(nFlags & MK_LBUTTON)) ::ReleaseCapture();
    }
}

void CSkinButton::OnKillFocus(CWnd* pNewWnd) {
    CButton::OnKillFocus(pNewWnd);
    m_bHighlighted = FALSE;
    Invalidate();
}

void CSkinButton::OnCaptureChanged(CWnd* pWnd) {
    // A press (the mouse or the space key) takes the capture over from the
    // hover for the button itself: it keeps it until the press ends.
    const bool takenBySelf = pWnd != nullptr && pWnd->m_hWnd == m_hWnd;
    if (m_bHighlighted && !takenBySelf) {
        // The message comes after another window took the capture: releasing
        // then would take it from that window (a menu, the zone slider).
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        Invalidate();
    }
    CButton::OnCaptureChanged(pWnd);
}

void CSkinButton::OnEnable(BOOL bEnable) {
    CButton::OnEnable(bEnable);
    // DrawItem chooses between plain and engraved text by this copy, not by the window's style.
    m_bEnabled = bEnable;
    // A button disabled under the mouse (the one just clicked) drops its hover
    // look, and the new state is painted now, not at some later repaint.
    if (!bEnable && m_bHighlighted) {
        // Cleared before the release: ReleaseCapture sends WM_CAPTURECHANGED at once, and
        // OnCaptureChanged acts while the flag is set.
        m_bHighlighted = FALSE;
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    }
    if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSkinButton::CutPendingStrip() {
    if (!m_pendingStrip) return;
    // Moved out before the cut, so a strip is tried once, and this holder's share of the bitmap
    // ends with the call.
    const SharedBitmap strip = std::move(m_pendingStrip);
    CutStrip(m_rcPendingStrip, strip.get());
}

// Copies four equal frames out of the strip, in the order normal, pressed, hover, disabled. The
// checks come before the first deletion, so a call that fails them leaves the old frames in place.
void CSkinButton::CutStrip(const RECT& rect, HBITMAP hSource) {
    if (hSource == nullptr || m_hWnd == nullptr) return;
    CClientDC dc(this);
    if (dc.m_hDC == nullptr) return;
    // With a rect from x = 10 to 410, w is 100 and the hover frame (k = 2) is read from x = 210.
    // The division rounds down: up to three columns at the right are left out.
    const int w = (rect.right - rect.left) / 4;
    const int h = rect.bottom - rect.top;
    CBitmap* frames[] = {&m_bmNormal, &m_bmPressed, &m_bmHover, &m_bmDisabled};
    if (w <= 0 || h <= 0) return;
    // The four frames side by side in the strip: one pair of DCs for all.
    CDC dcSource, dcFrame;
    if (!dcSource.CreateCompatibleDC(&dc) || !dcFrame.CreateCompatibleDC(&dc)) return;
    const HGDIOBJ hOldSource = ::SelectObject(dcSource, hSource);
    // Fetched before the loop, since inside it the selected bitmap is a frame; putting this one
    // back frees the last frame for a later DeleteObject.
    const HGDIOBJ hOldFrame = ::GetCurrentObject(dcFrame, OBJ_BITMAP);
    for (int k = 0; k < 4; ++k) {
        // A re-skin copies into frames that still hold the last skin's bitmaps.
        frames[k]->DeleteObject();
        // A frame that cannot be created stays empty, and the remaining ones are still cut.
        if (!frames[k]->CreateCompatibleBitmap(&dc, w, h)) continue;
        ::SelectObject(dcFrame, frames[k]->m_hObject);
        dcFrame.BitBlt(0, 0, w, h, &dcSource, rect.left + k * w, rect.top, SRCCOPY);
    }
    ::SelectObject(dcFrame, hOldFrame);
    ::SelectObject(dcSource, hOldSource);
}

// ---------------------------------------------------------------------------

void CSkinCommandButton::SetBitmapStrip(RECT rect, CBitmap* pSource) {
    // Cuts at once, so the source need not outlive the call and stays the caller's.
    if (pSource == nullptr || m_hWnd == nullptr) return;
    m_pendingStrip.reset();
    CutStrip(rect, static_cast<HBITMAP>(pSource->m_hObject));
}

// Only stores the strip; DrawItem cuts it. The shared handle keeps the bitmap alive until then,
// and a newer strip simply replaces a waiting one.
void CSkinCommandButton::SetBitmapStrip(RECT rect, SharedBitmap strip) {
    if (!strip || m_hWnd == nullptr) return;
    m_pendingStrip = std::move(strip);
    m_rcPendingStrip = rect;
}

// A null image leaves that state's bitmap as it was, where SetBitmaps would clear it.
void CSkinCommandButton::SetBitmapsFromImages(RECT rect, CBitmap* pNormal, CBitmap* pHover, CBitmap* pPressed,
                                              CBitmap* pDisabled) {
    if (m_hWnd == nullptr) return;
    m_pendingStrip.reset();
    {
        CClientDC dc(this);
        if (dc.m_hDC == nullptr) return;
        const struct {
            CBitmap* pSource;
            CBitmap& own;
        } states[] = {
            {pNormal, m_bmNormal}, {pHover, m_bmHover}, {pPressed, m_bmPressed}, {pDisabled, m_bmDisabled}};
        for (const auto& s : states)
            if (s.pSource != nullptr)
                CopyBitmapRect(&dc, s.own, *s.pSource, rect.left, rect.top, rect.right, rect.bottom);
    }
    // Without WS_TABSTOP the button also drops out of the dialog's Tab order.
    ModifyStyle(WS_BORDER | WS_TABSTOP, 0);
}

// A release inside the button tells the host before the base class ends the press; one outside
// goes straight to the base class.
void CSkinCommandButton::OnLButtonUp(UINT nFlags, CPoint point) {
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.PtInRect(point)) {
        m_bHighlighted = FALSE;
        Invalidate();
        // A local copy, because the object may not outlive the notification: IsWindow is asked
        // first, and m_hWnd is read only when the window still exists.
        HWND hWnd = m_hWnd;
        if (ISkinHost* pHost = SkinHostOf(this)) pHost->NotifySkinButton(static_cast<UINT>(m_nControlId));
        // The dialog may have closed itself over the click.
        if (!::IsWindow(hWnd) || m_hWnd != hWnd) return;
    }
    CSkinButton::OnLButtonUp(nFlags, point);
}
