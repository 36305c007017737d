#pragma once
// COptionTreeRadioItem: an option row whose value is one choice among several
// texts, shown as a column of radio buttons; a change of choice commits.
#include "propgrid/OptionTreeItem.h"
#include "propgrid/OptionTreeRadioButton.h"

class COptionTreeRadioItem : public COptionTreeRadioButton, public COptionTreeItem {
public:
    COptionTreeRadioItem();

    // 0 outside a tree or when the window exists already.
    BOOL CreateWindowItem();
    // checked = 1 makes this option the only checked one.
    void InsertNewRadio(CString text, int checked);
    int GetCheckedRadio() const { return GetCheckedIndex(); }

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
    void UpdateHeight() { SetHeight(16 * GetOptionCount() + 2); }

    int m_bWindowFocus = 0;
};
