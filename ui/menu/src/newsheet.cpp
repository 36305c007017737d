// CNewPropertyPage and CNewPropertySheet.
#include "menu/newsheet.h"

IMPLEMENT_DYNAMIC(CNewPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CNewPropertySheet, CPropertySheet)

CNewPropertyPage::CNewPropertyPage(UINT nIDTemplate, UINT nIDCaption) {
    CommonConstruct(MAKEINTRESOURCE(LOWORD(nIDTemplate)), nIDCaption);
}

CNewPropertyPage::CNewPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) {
    CommonConstruct(lpszTemplateName, nIDCaption);
}

// The caption from the string resource or copied, then the sheet's common construction.
CNewPropertySheet::CNewPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CNewFrame<CPropertySheet>(nIDCaption, pParentWnd, iSelectPage) {}

CNewPropertySheet::CNewPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CNewFrame<CPropertySheet>(pszCaption, pParentWnd, iSelectPage) {}

BOOL CNewPropertySheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    HMENU old = m_SystemNewMenu.Detach();
    HMENU sys = ::GetSystemMenu(m_hWnd, FALSE);
    // A system menu that cannot be destroyed is only lost, not worth a box.
    if (old != sys && ::IsMenu(old)) ::DestroyMenu(old);
    m_SystemNewMenu.Attach(sys);
    m_DefaultNewMenu.LoadMenu(::GetMenu(m_hWnd));
    if (::IsMenu(m_DefaultNewMenu.m_hMenu)) CNewMenu::ApplyMenuBackground(m_DefaultNewMenu.m_hMenu);
    return result;
}
