// Property pages and the property sheet.
#include "afxdlgs.h"

#include <vector>

#include "afximpl.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// ---------------------------------------------------------------------------
// CPropertyPage

void CPropertyPage::CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption) {
    // Zeroed first, so that fields not set below reach the system as null or 0.
    ZeroMemory(&m_psp, sizeof(m_psp));
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = lpszTemplateName;
    m_psp.pfnDlgProc = PageProc;
    // Carries the object to PageProc, which has nothing else to find the page by when
    // WM_INITDIALOG comes.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    m_lpszTemplateName = lpszTemplateName;
    // A template given by number doubles as the help ID: MAKEINTRESOURCE(130) gives m_nIDHelp 130.
    // A template given by name leaves m_nIDHelp alone.
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    m_strCaption.Empty();
    // With no caption ID the string stays empty, BuildSheet sets no PSP_USETITLE, and the tab
    // shows the title of the dialog template.
    if (nIDCaption != 0) m_strCaption.LoadString(nIDCaption);
}

INT_PTR CALLBACK CPropertyPage::PageProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    // Everything but WM_INITDIALOG reaches the page's object through its
    // subclassed window procedure.
    if (message != WM_INITDIALOG) return FALSE;
    // For a property page, the lParam of WM_INITDIALOG points at the page's PROPSHEETPAGE, whose
    // own lParam CommonConstruct set to the object.
    auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
    auto* page = psp ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
    if (!page) return TRUE;
    // The handle must be bound before OnInitDialog runs, since that code works through m_hWnd. A
    // window this page already holds is not subclassed again.
    if (CWnd::FromHandlePermanent(hWnd) != page && !page->SubclassWindow(hWnd)) return TRUE;
    BOOL result = TRUE;
    AfxGuardHandler([&] { result = page->OnInitDialog(); });
    return result;
}

// ---------------------------------------------------------------------------
// CPropertySheet

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
    m_strCaption.LoadString(nIDCaption);
    CommonConstruct(pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
    m_strCaption = pszCaption;
    CommonConstruct(pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage) {
    ZeroMemory(&m_psh, sizeof(m_psh));
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = PSH_DEFAULT;
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (pPage) m_pages.Add(pPage);
}

// Fills the caller's pPages with one handle per page and points m_psh at that array, so the array
// must live until PropertySheetA returns.
BOOL CPropertySheet::BuildSheet(DWORD dwFlags, HPROPSHEETPAGE* pPages) {
    const int n = GetPageCount();
    for (int i = 0; i < n; ++i) {
        CPropertyPage* page = GetPage(i);
        if (!page->m_strCaption.IsEmpty()) {
            page->m_psp.pszTitle = page->m_strCaption;
            page->m_psp.dwFlags |= PSP_USETITLE;
        }
        pPages[i] = ::CreatePropertySheetPageA(&page->m_psp);
        if (!pPages[i]) {
            // Handles not yet given to a sheet are still ours to free. If page 2 fails, pages 1
            // and 0 are destroyed.
            while (i-- > 0)
                ::DestroyPropertySheetPage(pPages[i]);
            return FALSE;
        }
    }
    // The pages go in as handles in phpage, so PSH_PROPSHEETPAGE must be off. Clearing
    // PSH_MODELESS lets DoModal follow an earlier Create on the same object.
    m_psh.dwFlags = (m_psh.dwFlags & ~(PSH_PROPSHEETPAGE | PSH_MODELESS)) | dwFlags;
    HWND owner = AfxGetSafeHwnd(m_pParentWnd);
    if (!owner && !(dwFlags & PSH_MODELESS)) owner = AfxGetSafeHwnd(AfxGetMainWnd());
    // A child window cannot own a top-level one, so climb to the first ancestor that is not a
    // child.
    while (owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetParent(owner);
    m_psh.hwndParent = owner;
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.pszCaption = m_strCaption;
    m_psh.nPages = static_cast<UINT>(n);
    m_psh.phpage = pPages;
    return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
    if (m_hWnd) return -1;
    // The extra element gives data() real storage even when there are no pages.
    std::vector<HPROPSHEETPAGE> pages(GetPageCount() + 1);
    if (!BuildSheet(0, pages.data())) return -1;
    // The hook binds this object to the sheet's window while the system is creating it, so
    // HandleInitDialog already gets its WM_INITDIALOG.
    AfxHookWindowCreate(this);
    INT_PTR result = ::PropertySheetA(&m_psh);
    AfxUnhookWindowCreate();
    if (result < 0) return -1;
    // A positive result means that changes were saved, 0 that they were not.
    return result > 0 ? IDOK : IDCANCEL;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
    if (m_hWnd) return FALSE;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    std::vector<HPROPSHEETPAGE> pages(GetPageCount() + 1);
    if (!BuildSheet(PSH_MODELESS, pages.data())) return FALSE;
    AfxHookWindowCreate(this);
    HWND hWnd = reinterpret_cast<HWND>(::PropertySheetA(&m_psh));
    // On failure this can run PostNcDestroy, which may delete the object, so no member is touched
    // afterwards.
    if (!AfxEndWindowCreate(this, hWnd)) return FALSE;
    // A style of -1, or an extended style of 0, keeps what the system chose; other values replace
    // it whole.
    if (dwStyle != static_cast<DWORD>(-1)) ::SetWindowLongA(hWnd, GWL_STYLE, static_cast<LONG>(dwStyle));
    if (dwExStyle) ::SetWindowLongA(hWnd, GWL_EXSTYLE, static_cast<LONG>(dwExStyle));
    return TRUE;
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) {
    // The system's sheet makes its tabs and pages first.
    LRESULT result = Default();
    AfxGuardHandler([&] { OnInitDialog(); });
    // What OnInitDialog returns is dropped: the answer of the sheet's own procedure stands.
    return result;
}

BOOL CPropertySheet::OnInitDialog() {
    return TRUE;
}
