#pragma once
// A row whose value is an IPv4 address, edited in the system's IP address
// control whose four fields the item lays out itself.
#include "afxcmn.h"

#include "propgrid/OptionTreeInPlaceEdit.h"
#include "propgrid/OptionTreeWindowItem.h"

class COptionTreeIPAddressItem : public COptionTreeWindowItem<CIPAddressCtrl> {
public:
    COptionTreeIPAddressItem();

    int CreateIPAddressItem(DWORD dwStyle);
    // The field edits, leftmost first (index 0 to 3).
    COptionTreeInPlaceEdit& Field(int index);
    // Places the four field edits inside the control for its width and height.
    void LayoutFields();

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;
    void PlaceWindow() override;

protected:
    int FieldWidth() const;
    BOOL IsField(HWND hwnd) const;

    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnFieldKillFocus(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFieldNext(WPARAM wParam, LPARAM lParam);

    // Member order E4, E3, E2, E1; E1 is laid out leftmost.
    COptionTreeInPlaceEdit m_edit4;
    COptionTreeInPlaceEdit m_edit3;
    COptionTreeInPlaceEdit m_edit2;
    COptionTreeInPlaceEdit m_edit1;

    DECLARE_MESSAGE_MAP()
};
