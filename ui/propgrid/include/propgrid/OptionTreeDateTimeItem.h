#pragma once
// A row whose value is a date or a time, edited in a date/time picker.
#include "afxcmn.h"

#include "propgrid/OptionTreeItem.h"

class COptionTreeDateTimeItem : public CDateTimeCtrl, public COptionTreeItem {
public:
    COptionTreeDateTimeItem();

    // lpszFormat: the picker's display format.
    int CreateWindowItem(LPCSTR lpszFormat, DWORD dwExtraStyle);

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;
    void PlaceWindowHideInactive() override;
    void PlaceWindow() override;
    void HideWindow() override;
    void DestroyItemWindow() override;
    void HideOnDeselect() override;

protected:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

    int m_bFocus = 0;

    DECLARE_MESSAGE_MAP()
};
