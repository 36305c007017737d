#pragma once
// COptionTreeCheckBoxItem: an option row whose value is one on/off state. Every
// button release on its window ends the edit and commits.
#include "propgrid/OptionTreeCheckButton.h"
#include "propgrid/OptionTreeWindowItem.h"

class COptionTreeCheckBoxItem : public COptionTreeWindowItem<COptionTreeCheckButton> {
public:
    COptionTreeCheckBoxItem();

    // 0 outside a tree or when the window exists already.
    BOOL CreateWindowItem(int checked, DWORD options);

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;
    // The check box is left as it is when its row loses the selection.
    void HideOnDeselect() override {}

protected:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
