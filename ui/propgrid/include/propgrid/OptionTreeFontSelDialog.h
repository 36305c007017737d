#pragma once
// The grid's own font selection dialog: face (with TrueType marks), style,
// size, underline, strikeout and colour, with a live sample; optionally an
// Apply button that sends the font to the parent without closing.
#include "afxwin.h"

#include <richedit.h>

#include "propgrid/OptionTreeFontCombos.h"
#include "propgrid/OptionTreeFontSelColorButton.h"

// Options of the dialog (and of the font item that runs it).
#define OTFD_CHARFORMAT 0x100        // Apply sends a CHARFORMATA instead of a LOGFONT
#define OTFD_SHOW_APPLY 0x200        // the Apply button is shown
#define OTFD_SHOW_RESET 0x400        // the Reset button is shown (in Apply's place without 0x200)
#define OTFD_SAMPLE_TEXT 0x800       // the sample shows the caller's text
#define OTFD_SAMPLE_FACENAME 0x1000  // the sample shows the face name
#define OTFD_NO_EFFECTS 0x8000       // underline and strikeout disabled
#define OTFD_NO_COLOR 0x20000        // colour button disabled
#define OTFD_TRUETYPE_ONLY 0x40000   // TrueType families only
#define OTFD_NO_FACE 0x80000         // face combo disabled
#define OTFD_NO_STYLE 0x800000       // style combo disabled

// Sent to the parent by Apply: wParam = the Apply value, lParam = the font
// (LOGFONT*, or CHARFORMATA* with OTFD_CHARFORMAT), valid during the call.
#define WM_OTFONT_APPLY (WM_USER + 1000)

// Style codes: the NTM_ bits.
#define OTFD_STYLE_REGULAR 0x40
#define OTFD_STYLE_BOLD 0x20
#define OTFD_STYLE_ITALIC 0x01
#define OTFD_STYLE_BOLDITALIC 0x21

class COptionTreeFontSelDialog : public CDialog {
public:
    // Results of DoModal besides IDCANCEL.
    enum { kResultFont = 139, kResultFaceAndSize = 140 };

    COptionTreeFontSelDialog(DWORD dwOptions, const LOGFONT& lfCurrent, const LOGFONT& lfInitial,
                             CWnd* pParent = nullptr);
    COptionTreeFontSelDialog(DWORD dwOptions, const LOGFONT& lf, CWnd* pParent = nullptr);
    COptionTreeFontSelDialog(DWORD dwOptions, const CHARFORMATA& cfCurrent, const CHARFORMATA& cfInitial,
                             CWnd* pParent = nullptr);
    COptionTreeFontSelDialog(DWORD dwOptions, const CHARFORMATA& cf, CWnd* pParent = nullptr);
    ~COptionTreeFontSelDialog() override;

    void SetCurrentFont(const LOGFONT& lf);
    void SetCurrentCharFormat(const CHARFORMATA& cf);
    void SetInitialFont(const LOGFONT& lf);
    void SetInitialCharFormat(const CHARFORMATA& cf);
    void GetCurrentFont(LOGFONT* pLogFont) const;
    void GetCurrentCharFormat(CHARFORMATA* pFormat) const;

    void SetColor(COLORREF crColor) { m_btnColor.SetColor(crColor); }
    COLORREF GetColor() const { return m_btnColor.GetColor(); }
    void SetDefaultColor(COLORREF crColor) { m_btnColor.SetDefaultColor(crColor); }
    COLORREF GetDefaultColor() const { return m_btnColor.GetDefaultColor(); }
    void SetSampleText(LPCSTR lpszText) { m_strSample = lpszText; }
    DWORD GetOptions() const { return m_dwOptions; }
    void SetApplyValue(DWORD dwValue) { m_dwApplyValue = dwValue; }

    // The conversions, at the vertical resolution of the display.
    static void CharFormatToLogFont(const CHARFORMATA& cf, LOGFONT* pLogFont);
    static void LogFontToCharFormat(const LOGFONT& lf, COLORREF crColor, CHARFORMATA* pFormat);

    // The style enumeration of the selected face (lParam: the dialog).
    static int CALLBACK EnumStyleProc(const LOGFONT* pLogFont, const TEXTMETRIC* pMetric, DWORD dwFontType,
                                      LPARAM lParam);
    // The face enumeration that fills the face list (lParam: the dialog).
    static int CALLBACK EnumFaceProc(const LOGFONT* pLogFont, const TEXTMETRIC* pMetric, DWORD dwFontType,
                                     LPARAM lParam);

    // Available styles found by the style enumeration.
    int GetAvailableStyles() const { return m_nStyles; }
    COptionTreeFontSizeCombo& SizeCombo() { return m_cbSize; }
    COptionTreeFontNameCombo& FaceCombo() { return m_cbFace; }
    CComboBox& StyleCombo() { return m_cbStyle; }
    COptionTreeFontSelColorButton& ColorButton() { return m_btnColor; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // The steps of the dialog; each does nothing while a control is missing.
    BOOL ControlsReady() const;
    void FillFaceList();
    void OnFaceChanged();
    void SelectSizeAndStyle();
    void SelectLogFont(const LOGFONT& lf);
    void UpdateSample();
    // The font the controls describe; FALSE (pLogFont untouched) without a face.
    BOOL ReadFont(LOGFONT* pLogFont);
    LRESULT Apply();
    CString SampleText() const;

    afx_msg void OnPaint();
    afx_msg void OnOkFont();
    afx_msg void OnFaceAndSize();
    afx_msg void OnApply();
    afx_msg void OnReset();
    afx_msg LRESULT OnColorChosen(WPARAM wParam, LPARAM lParam);
    afx_msg void OnStrikeOut();
    afx_msg void OnUnderline();
    afx_msg void OnFaceSelChange();
    afx_msg void OnFaceEditUpdate();
    afx_msg void OnStyleSelChange();
    afx_msg void OnStyleEditChange();
    afx_msg void OnSizeSelChange();
    afx_msg void OnSizeEditUpdate();
    afx_msg void OnScriptSelChange();

    CStatic m_wndSample;
    CComboBox m_cbStyle;
    COptionTreeFontSizeCombo m_cbSize;
    COptionTreeFontNameCombo m_cbFace;
    CButton m_btnUnderline;
    CButton m_btnStrikeOut;
    CButton m_btnReset;
    CButton m_btnApply;
    COptionTreeFontSelColorButton m_btnColor;
    CFont m_fontSample;
    int m_nCurStyle = OTFD_STYLE_REGULAR;
    int m_nWantStyle = OTFD_STYLE_REGULAR;
    int m_nStyles = 0;
    int m_bStrikeOut = 0;
    int m_bUnderline = 0;
    CString m_strSize;
    LOGFONT m_lfCurrent = {};
    LOGFONT m_lfInitial = {};
    DWORD m_dwOptions = 0;
    CString m_strSample;
    DWORD m_dwApplyValue = 0;

    DECLARE_MESSAGE_MAP()
};
