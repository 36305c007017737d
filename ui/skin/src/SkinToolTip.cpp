#include <skin/SkinToolTip.h>

BOOL CSkinToolTip::Make(CWnd& owner) {
    if (m_toolTip.m_hWnd != nullptr) return TRUE;
    if (owner.m_hWnd == nullptr || !m_toolTip.Create(&owner, 0)) return FALSE;
    m_toolTip.Activate(m_bActive);
    if (!m_strText.IsEmpty()) ApplyText(owner);
    return TRUE;
}

void CSkinToolTip::ApplyText(CWnd& owner) {
    if (m_toolTip.GetToolCount() == 0) {
        owner.GetClientRect(&m_rcTool);
        m_toolTip.AddTool(&owner, m_strText, &m_rcTool, 1);
    }
    m_toolTip.UpdateTipText(m_strText, &owner, 1);
    m_toolTip.Activate(m_bActive);
}

void CSkinToolTip::SetText(CWnd& owner, LPCTSTR lpszText) {
    if (lpszText == nullptr || *lpszText == '\0') return;
    m_strText = lpszText;
    if (m_toolTip.m_hWnd != nullptr) ApplyText(owner);
}

void CSkinToolTip::Activate(BOOL bActivate) {
    m_bActive = bActivate;
    if (m_toolTip.m_hWnd != nullptr && m_toolTip.GetToolCount() > 0) m_toolTip.Activate(bActivate);
}

void CSkinToolTip::Relay(CWnd& owner, MSG* pMsg) {
    // A tooltip reads nothing but mouse messages: until the first one comes,
    // there is nothing for it to do.
    const bool bMouse = pMsg != nullptr && pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST;
    if (m_toolTip.m_hWnd == nullptr && !bMouse) return;
    if (!Make(owner)) return;
    // The skin sizes its buttons after it gives them their texts (they are
    // made 1 x 1): the tool covers the owner as it is now, not as it was.
    if (m_toolTip.GetToolCount() > 0) {
        CRect rect;
        owner.GetClientRect(&rect);
        if (rect != m_rcTool) {
            m_rcTool = rect;
            m_toolTip.SetToolRect(&owner, 1, &m_rcTool);
        }
    }
    m_toolTip.RelayEvent(pMsg);
}
