#pragma once
// Property pages and the property sheet over the system's PropertySheet. The
// sheet's window is bound to its object from its creation on, so that its
// message map and OnInitDialog run; each page is bound when it is made.
#include "afxwin.h"

#include <commctrl.h>
#include <prsht.h>

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage() { CommonConstruct(nullptr, 0); }
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0) {
        CommonConstruct(MAKEINTRESOURCE(nIDTemplate), nIDCaption);
    }
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0) {
        CommonConstruct(lpszTemplateName, nIDCaption);
    }

    // The template (a resource number keeps its low word as the help id) and
    // the tab's caption from string nIDCaption (0: the template's caption).
    void CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption);

    PROPSHEETPAGEA m_psp;
    CString m_strCaption;

    // The page procedure: binds the page's window to its object.
    static INT_PTR CALLBACK PageProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet() { CommonConstruct(nullptr, 0); }
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.GetSize()); }
    CPropertyPage* GetPage(int nPage) const { return static_cast<CPropertyPage*>(m_pages[nPage]); }
    void SetTitle(LPCTSTR lpszText) { m_strCaption = lpszText; }

    // IDOK, IDCANCEL, or -1 when the sheet could not be shown.
    virtual INT_PTR DoModal();
    // Modeless.
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
    using CWnd::Create;
    virtual BOOL OnInitDialog();

    PROPSHEETHEADERA m_psh;
    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;

protected:
    // Builds the header and the page handles; FALSE when a page could not be made.
    BOOL BuildSheet(DWORD dwFlags, HPROPSHEETPAGE* pPages);
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    CPtrArray m_pages;

    DECLARE_MESSAGE_MAP()
};
