#pragma once
// A row whose value is chosen from a drop-down list.
#include "afxwin.h"

#include "propgrid/OptionTreeWindowItem.h"

class COptionTreeComboItem : public COptionTreeWindowItem<CComboBox> {
public:
    COptionTreeComboItem();

    int CreateWindowItem(DWORD dwExtraStyle);
    // How much taller than the row the active combo is, for its list.
    void SetDropDownHeight(int nHeight) { m_nDropDownHeight = nHeight; }
    int GetDropDownHeight() const { return m_nDropDownHeight; }

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;

protected:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

    int m_nDropDownHeight = 100;

    DECLARE_MESSAGE_MAP()
};
