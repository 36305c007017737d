#pragma once
// Property page and property sheet with owner-drawn menus: the sheet's
// system menu and the menus of its pages draw in the library's styles.
#include "afxdlgs.h"
#include "menu/newframe.h"

class CNewPropertyPage : public CNewFrame<CPropertyPage> {
    DECLARE_DYNAMIC(CNewPropertyPage)
public:
    CNewPropertyPage() = default;
    explicit CNewPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CNewPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
};

class CNewPropertySheet : public CNewFrame<CPropertySheet> {
    DECLARE_DYNAMIC(CNewPropertySheet)
public:
    CNewPropertySheet() = default;
    explicit CNewPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CNewPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    // Takes the system menu and the sheet's menu, if any, as CNewMenus.
    BOOL OnInitDialog() override;
};
