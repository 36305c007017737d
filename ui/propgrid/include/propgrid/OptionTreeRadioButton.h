#pragma once
// COptionTreeRadioButton: a window that shows a column of radio choices, one
// per option, 16 px apart, and checks the one clicked.
#include <afxwin.h>

class COptionTree;

struct OptionTreeRadioNode {
    CString text;
    int checked = 0;
    CRect hit;  // button left to text end over the option's line; set by each paint
    OptionTreeRadioNode* next = nullptr;
};

class COptionTreeRadioButton : public CWnd {
public:
    COptionTreeRadioButton() = default;
    ~COptionTreeRadioButton() override;

    void AddOption(CString text, int checked);
    OptionTreeRadioNode* GetRadioNode(int index) const;
    // The first option of exactly this text, or null.
    OptionTreeRadioNode* FindOption(CString text) const;
    void UncheckAll();
    // The position of the first checked option, or -1.
    int GetCheckedIndex() const;
    int GetOptionCount() const;
    void SetTree(COptionTree* tree) { m_pTree = tree; }

    // Draws the options from the top of `area`. flat: the row's picture (flat
    // buttons, no hit rectangles kept); else the window's.
    void DrawOptions(CDC* pDC, const CRect& area, BOOL flat);

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    COptionTree* m_pTree = nullptr;

private:
    OptionTreeRadioNode* m_pFirst = nullptr;
};
