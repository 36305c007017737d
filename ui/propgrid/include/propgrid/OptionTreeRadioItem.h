#pragma once
// COptionTreeRadioItem: an option row whose value is one choice among several
// texts, shown as a column of radio buttons; a change of choice commits.
#include "propgrid/OptionTreeRadioButton.h"
#include "propgrid/OptionTreeWindowItem.h"

class COptionTreeRadioItem : public COptionTreeWindowItem<COptionTreeRadioButton> {
public:
    COptionTreeRadioItem();

    // 0 outside a tree or when the window exists already.
    BOOL CreateWindowItem();
    // checked = 1 makes this option the only checked one.
    void InsertNewRadio(CString text, int checked);
    int GetCheckedRadio() const { return GetCheckedIndex(); }

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;
    // Also takes the height of the options the row holds now.
    void PlaceWindowHideInactive() override;
    // The buttons are left as they are when the row loses the selection.
    void HideOnDeselect() override {}

protected:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateHeight() { SetHeight(16 * GetOptionCount() + 2); }
};
