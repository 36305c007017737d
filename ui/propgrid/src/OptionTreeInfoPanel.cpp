/*
 * Paints a panel with the label and the description of the tree's focused item. Each paint asks
 * the tree again, so the panel keeps no text of its own and must be repainted when the focus
 * changes. Background erasing is turned off because the paint fills the whole client area.
 */
#include "propgrid/OptionTreeInfoPanel.h"

#include "propgrid/OptionTree.h"
#include "propgrid/OptionTreeMemDC.h"

BEGIN_MESSAGE_MAP(COptionTreeInfoPanel, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL COptionTreeInfoPanel::OnEraseBkgnd(CDC*) {
    return FALSE;
}

void COptionTreeInfoPanel::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty()) return;

    COptionTreeMemDC memDC(&dc, client);

    CBrush face(::GetSysColor(COLOR_BTNFACE));
    CBrush* oldBrush = memDC.SelectObject(&face);
    memDC.PatBlt(0, 0, client.Width(), client.Height(), PATCOPY);
    memDC.SelectObject(oldBrush);
    CRect frame = client;
    memDC.DrawEdge(&frame, BDR_SUNKENOUTER, BF_RECT);

    CRect inner = client;
    inner.DeflateRect(4, 4);
    // Without a tree, without its window or with the window disabled, the text is grey.
    const BOOL enabled = m_pTree && m_pTree->GetSafeHwnd() && m_pTree->IsWindowEnabled();
    const COLORREF oldColor = memDC.SetTextColor(::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const int oldMode = memDC.SetBkMode(TRANSPARENT);

    CString title;
    CString description;
    if (m_pTree) {
        // A focused item wins even if its texts are empty; the default text needs both no focus
        // and the tree's consent.
        if (COptionTreeItem* focused = m_pTree->GetFocusedItem()) {
            title = focused->GetLabelText();
            description = focused->GetInfoText();
        } else if (m_pTree->IsDefaultInfoText()) {
            title = "No Item Selected";
            description = "Select an item to see its description.";
        }
    }

    CFont* oldFont = memDC.SelectObject(COptionTree::GetSharedFont2());
    CRect titleRect = inner;
    // The first call only measures; the bottom it finds is where the description starts.
    memDC.DrawText(title, &titleRect, DT_SINGLELINE | DT_CALCRECT);
    memDC.DrawText(title, &titleRect, DT_SINGLELINE);
    memDC.SelectObject(COptionTree::GetSharedFont());
    CRect descRect(inner.left, titleRect.bottom, inner.right, inner.bottom);
    memDC.DrawText(description, &descRect, DT_WORDBREAK);
    if (oldFont) memDC.SelectObject(oldFont);
    memDC.SetBkMode(oldMode);
    memDC.SetTextColor(oldColor);
}
