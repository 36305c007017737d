#pragma once
// A test double of an item kind: a plain edit as its value window, driven
// through the item's window slots in the usual way of the kinds.
#include "propgrid/OptionTree.h"

namespace gridtest {

class TestKind : public CEdit, public COptionTreeItem {
public:
    BOOL CreateWindowItem() {
        CRect rect(0, 0, 10, 10);
        if (!CEdit::Create(WS_CHILD | ES_AUTOHSCROLL, rect, GetTree()->GetListWindow(), GetId()))
            return FALSE;
        SetFont(COptionTree::GetSharedFont());
        return TRUE;
    }
    void DrawValue(CDC*, const RECT* valueRect) override {
        if (!m_hWnd || ::GetFocus() == m_hWnd) return;
        ShowWindow(SW_HIDE);
        MoveWindow(valueRect);
    }
    void ActivateWindow() override {
        if (!m_hWnd) return;
        CRect rect = GetValueRect();
        MoveWindow(&rect);
        ShowWindow(SW_SHOW);
        SetFocus();
    }
    void PlaceWindow() override {
        if (!m_hWnd) return;
        CRect rect = GetValueRect();
        MoveWindow(&rect);
    }
    void PlaceWindowHideInactive() override {
        PlaceWindow();
        if (m_hWnd && ::GetFocus() != m_hWnd) ShowWindow(SW_HIDE);
    }
    void HideWindow() override {
        if (m_hWnd) ShowWindow(SW_HIDE);
    }
    void DestroyItemWindow() override {
        if (m_hWnd) DestroyWindow();
    }
};

}  // namespace gridtest
