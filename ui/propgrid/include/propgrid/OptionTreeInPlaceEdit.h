#pragma once
// An edit that tells an owner window when it loses the focus and when its
// field is complete (the length limit reached, or Delete pressed).
#include "afxwin.h"

// To the owner: wParam = the window that receives the focus (may be null).
#define WM_OTEDIT_KILLFOCUS (WM_USER + 1002)
// To the owner: wParam = the edit, which wants the next field.
#define WM_OTEDIT_NEXTFIELD (WM_USER + 1003)

class COptionTreeInPlaceEdit : public CEdit {
public:
    void SetOwnerWindow(HWND hOwner) { m_hOwner = hOwner; }
    HWND GetOwnerWindow() const { return m_hOwner; }

protected:
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnMaxText();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    HWND m_hOwner = nullptr;

    DECLARE_MESSAGE_MAP()
};
