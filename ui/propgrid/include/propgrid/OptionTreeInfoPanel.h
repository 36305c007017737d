#pragma once
// COptionTreeInfoPanel: the static window under the rows that shows the focused
// item's label as a title over its description.
#include <afxwin.h>

class COptionTree;

class COptionTreeInfoPanel : public CStatic {
public:
    COptionTreeInfoPanel() = default;
    void SetTree(COptionTree* tree) { m_pTree = tree; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    COptionTree* m_pTree = nullptr;
};
