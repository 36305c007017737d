// Common dialogs.
#include "afxdlgs.h"
#include "mfclite/systemlibs.h"

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

// White until the user defines some.
COLORREF CColorDialog::c_CustColors[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
};

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) {
    m_pParentWnd = pParentWnd;
    ZeroMemory(&m_cc, sizeof(m_cc));
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.rgbResult = clrInit;
    m_cc.Flags = dwFlags | CC_RGBINIT;
    m_cc.lpCustColors = c_CustColors;
}

INT_PTR CColorDialog::DoModal() {
    CWnd* pOwner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    m_cc.hwndOwner = AfxGetSafeHwnd(pOwner);
    m_cc.hInstance = nullptr;
    // comdlg32 (and the shell and printing libraries it brings along) is
    // loaded when a colour dialog is first asked for, not at every start.
    static const auto choose = LibraryEntry<decltype(&::ChooseColorA)>(ComDlg32Library(), "ChooseColorA");
    return choose && choose(&m_cc) ? IDOK : IDCANCEL;
}
