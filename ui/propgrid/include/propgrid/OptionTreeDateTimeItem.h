#pragma once
// A row whose value is a date or a time, edited in a date/time picker.
#include "afxcmn.h"

#include "propgrid/OptionTreeWindowItem.h"

class COptionTreeDateTimeItem : public COptionTreeWindowItem<CDateTimeCtrl> {
public:
    COptionTreeDateTimeItem();

    // lpszFormat: the picker's display format.
    int CreateWindowItem(LPCSTR lpszFormat, DWORD dwExtraStyle);

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;

protected:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

    DECLARE_MESSAGE_MAP()
};
