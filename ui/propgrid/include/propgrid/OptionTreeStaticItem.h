#pragma once
// COptionTreeStaticItem: an option row that shows a fixed text and has no value window.
#include "propgrid/OptionTreeItem.h"

class COptionTreeStaticItem : public COptionTreeItem {
public:
    COptionTreeStaticItem();

    void SetStaticText(CString text) { m_strStaticText = text; }
    CString GetStaticText() const { return m_strStaticText; }
    void SetOption(DWORD mask, int on);
    int IsOption(DWORD mask) const { return (m_dwOptions & mask) ? 1 : 0; }
    // 0 without storing while the item is not in a tree.
    int SetOptions(DWORD options);

    void DrawValue(CDC* pDC, const RECT* valueRect) override;

private:
    CString m_strStaticText;
    DWORD m_dwOptions = 0;
};
