#pragma once
// COptionTreeEditItem: an option row whose value is a typed text, with digit-
// only, password and multi-line forms. Return or a focus move to another part
// of the tree commits.
#include "propgrid/OptionTreeWindowItem.h"

constexpr DWORD OTEI_NUMERIC = 0x200;
constexpr DWORD OTEI_PASSWORD = 0x400;
constexpr DWORD OTEI_MULTILINE = 0x40000;

class COptionTreeEditItem : public COptionTreeWindowItem<CEdit> {
public:
    COptionTreeEditItem();
    // The row's read-only mark, not the edit control's.
    using COptionTreeItem::SetReadOnly;

    // 0 outside a tree or when the edit exists already.
    BOOL CreateWindowItem(DWORD options, DWORD extraStyle);
    int TestOption(DWORD bits) const { return (m_dwOptions & bits) ? 1 : 0; }
    void SetOption(DWORD bits, int on);

    // Each gives 0 and returns 0 unless OTEI_NUMERIC is set and the text is numeric.
    BOOL GetEditFloat(float& value);
    BOOL GetEditDouble(double& value);
    BOOL GetEditLong(long& value);
    BOOL GetEditInt(int& value);
    BOOL GetEditDword(DWORD& value);
    void SetEditDouble(double value);
    void SetEditFloat(float value);
    void SetEditInt(int value);
    void SetEditLong(long value);
    void SetEditDword(DWORD value);
    // At least one digit and no letter or rejected sign (a minus sign makes it not numeric).
    static BOOL IsNumeric(const CString& text);

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;

protected:
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

private:
    void ApplyOptions();
    void RecreateEdit(DWORD style);
    BOOL ReadNumericText(CString& text);
    void SetText(const char* format, ...);

    DWORD m_dwOptions = 0;
};
