#pragma once
// COptionTreeCheckButton: a small self-drawn check box window with an optional
// state text; a button release inside its toggle area flips the state.
#include <afxwin.h>

class COptionTree;

// The row painting draws the box (the window always does).
constexpr DWORD OTCB_SHOW_CHECK = 0x400;
// The state text is drawn right of the box, and in the window the text area toggles too.
constexpr DWORD OTCB_SHOW_TEXT = 0x40000;

class COptionTreeCheckButton : public CWnd {
public:
    COptionTreeCheckButton();

    // Any value is kept as given; only 1 draws checked.
    void SetCheck(int state) { m_nCheck = state; }
    int GetCheck() const { return m_nCheck; }
    void SetStateTexts(CString checkedText, CString uncheckedText);
    CString GetCheckedText() const { return m_strChecked; }
    CString GetUncheckedText() const { return m_strUnchecked; }
    void SetOwnerTree(COptionTree* tree) { m_pOwnerTree = tree; }
    int TestOption(DWORD bits) const { return (m_dwOptions & bits) ? 1 : 0; }
    void SetOption(DWORD bits, int on);

protected:
    CString StateText() const { return m_nCheck == 1 ? m_strChecked : m_strUnchecked; }

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    CString m_strUnchecked;
    CString m_strChecked;
    int m_nCheck = 0;
    CRect m_rcToggle;
    COptionTree* m_pOwnerTree = nullptr;
    DWORD m_dwOptions = 0;
};
