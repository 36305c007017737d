#pragma once
// The window slots that the kinds with a value window share: the window sits
// on the value rectangle, hides unless it holds the focus, and goes with the
// item. Window is the kind's window class (its first base).
#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeItem.h"

template <class Window>
class COptionTreeWindowItem : public Window, public COptionTreeItem {
public:
    void PlaceWindow() override {
        if (!this->m_hWnd) return;
        const CRect rect = GetValueRect();
        this->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    }
    void PlaceWindowHideInactive() override {
        PlaceWindow();
        if (this->m_hWnd && !m_bFocus) this->ShowWindow(SW_HIDE);
    }
    void HideWindow() override {
        if (this->m_hWnd) this->ShowWindow(SW_HIDE);
    }
    void HideOnDeselect() override { HideWindow(); }
    void DestroyItemWindow() override {
        if (this->m_hWnd) this->DestroyWindow();
    }

protected:
    // The window of a kind drawn by the grid itself: a child of the list with
    // the item's identifier, at the value rectangle, shown and hidden again.
    BOOL CreateValueWindow() {
        COptionTree* tree = GetTree();
        LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
        const CRect rect = GetValueRect();
        if (!this->CWnd::Create(cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect,
                                tree->GetListWindow(), static_cast<UINT>(GetId())))
            return FALSE;
        this->SetFont(COptionTree::GetSharedFont());
        this->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW | SWP_NOZORDER);
        this->ShowWindow(SW_HIDE);
        return TRUE;
    }
    // Shows the window on the value rectangle with the focus.
    void ShowWithFocus() {
        if (!this->m_hWnd) return;
        const CRect rect = GetValueRect();
        this->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW | SWP_NOZORDER);
        this->SetFocus();
    }
    // The value as text in the row, in the value colours.
    void DrawValueText(CDC* pDC, const RECT* valueRect, const CString& text) const {
        const ValueDCState saved = PrepareValueDC(pDC);
        CRect rect(*valueRect);
        pDC->DrawText(text, &rect, DT_SINGLELINE | DT_VCENTER);
        RestoreValueDC(pDC, saved);
    }
    // Whether the focus goes to a window inside the tree (the list or another
    // row's window), which ends the edit; other windows do not.
    BOOL FocusStaysInTree(CWnd* pNewWnd) const { return IsInTree(AfxGetSafeHwnd(pNewWnd)); }

    // 1 while the value window (or a part of it) has the keyboard focus.
    int m_bFocus = 0;
};
