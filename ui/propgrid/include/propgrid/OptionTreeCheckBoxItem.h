#pragma once
// COptionTreeCheckBoxItem: an option row whose value is one on/off state. Every
// button release on its window ends the edit and commits.
#include "propgrid/OptionTreeCheckButton.h"
#include "propgrid/OptionTreeItem.h"

class COptionTreeCheckBoxItem : public COptionTreeCheckButton, public COptionTreeItem {
public:
    COptionTreeCheckBoxItem();

    // 0 outside a tree or when the window exists already.
    BOOL CreateWindowItem(int checked, DWORD options);

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;
    void PlaceWindowHideInactive() override;
    void PlaceWindow() override;
    void HideWindow() override;
    void DestroyItemWindow() override;

protected:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int m_bFocus = 0;
};
