#pragma once
// Common dialogs.

// The system's colour dialog. The custom colours are shared by every colour
// dialog of the program (c_CustColors), so a colour the user defined once is
// offered again next time.
class CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    // dwFlags are CHOOSECOLOR flags; the initial colour is always offered (CC_RGBINIT).
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    // IDOK when the user chose a colour (GetColor), else IDCANCEL. The owner is
    // the parent window, else the application's main window.
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }

    CHOOSECOLORA m_cc;
    static COLORREF c_CustColors[16];
};
