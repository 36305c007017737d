/*
 * Paints a check box with an optional state text and toggles it when the mouse button is released
 * over it. OnPaint also sets the rectangle that OnLButtonUp tests, so a click counts only after a
 * first paint, and where that drew. Until an owner tree is set nothing is drawn.
 */
#include "propgrid/OptionTreeCheckButton.h"

#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeMemDC.h"

BEGIN_MESSAGE_MAP(COptionTreeCheckButton, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

COptionTreeCheckButton::COptionTreeCheckButton() : m_strUnchecked("UnChecked"), m_strChecked("Checked") {}

void COptionTreeCheckButton::SetStateTexts(CString checkedText, CString uncheckedText) {
    m_strChecked = checkedText;
    m_strUnchecked = uncheckedText;
}

void COptionTreeCheckButton::SetOption(DWORD bits, int on) {
    if (on == 1) {
        m_dwOptions |= bits;
    } else {
        m_dwOptions &= ~bits;
    }
}

BOOL COptionTreeCheckButton::OnEraseBkgnd(CDC*) {
    // OnPaint fills the whole client area through a memory DC, so erasing would only add flicker.
    return FALSE;
}

void COptionTreeCheckButton::OnPaint() {
    // The paint request is completed also when there is nothing to draw yet.
    CPaintDC dc(this);
    if (!m_pOwnerTree) return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;
    COptionTreeMemDC memDC(&dc, client);
    memDC.SetBkMode(TRANSPARENT);
    memDC.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    CFont* oldFont = memDC.SelectObject(COptionTree::GetSharedFont());
    const BOOL enabled = m_pOwnerTree->GetSafeHwnd() && m_pOwnerTree->IsWindowEnabled();
    memDC.FillSolidRect(&client, ::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));

    CRect box(client.left + 1, client.top + 4, client.left + 15, client.top + 18);
    memDC.DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONCHECK | (m_nCheck == 1 ? DFCS_CHECKED : 0));
    m_rcToggle = box;
    if (m_dwOptions & OTCB_SHOW_TEXT) {
        CRect text(box.right + 5, client.top, client.right, client.bottom);
        memDC.DrawText(StateText(), &text, DT_SINGLELINE | DT_VCENTER);
        // With the text shown, the clickable area runs on to the right edge.
        m_rcToggle.right = client.right;
    }
    // The shared font outlives this DC, so it is deselected before the DC goes.
    if (oldFont) memDC.SelectObject(oldFont);
}

void COptionTreeCheckButton::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_rcToggle.PtInRect(point)) {
        // A state other than 0 or 1 goes to 0 on a click.
        m_nCheck = (m_nCheck == 0) ? 1 : 0;
        Invalidate();
        UpdateWindow();
    }
    CWnd::OnLButtonUp(nFlags, point);
}
