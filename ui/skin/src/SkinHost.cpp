/*
 * Finds a control's direct parent as an ISkinHost, or null if it is none.
 */
#include <skin/SkinHost.h>

ISkinHost* SkinHostOf(const CWnd* pControl) {
    if (pControl == nullptr || pControl->m_hWnd == nullptr) return nullptr;
    CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(pControl->m_hWnd));
    return dynamic_cast<ISkinHost*>(pParent);
}
