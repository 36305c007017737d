/*
 * Shows a fixed text in a tree row, on one line and centred vertically, restoring the DC's state
 * afterwards.
 */
#include "propgrid/OptionTreeStaticItem.h"

#include "propgrid/OptionTree.h"

COptionTreeStaticItem::COptionTreeStaticItem() {
    SetItemKind(OT_ITEM_PLAIN);
}

void COptionTreeStaticItem::SetOption(DWORD mask, int on) {
    // Only 1 sets the bits; any other value clears them.
    if (on == 1) {
        m_dwOptions |= mask;
    } else {
        m_dwOptions &= ~mask;
    }
}

int COptionTreeStaticItem::SetOptions(DWORD options) {
    // Refused with 0 until the item belongs to a tree.
    if (!GetTree()) return 0;
    m_dwOptions = options;
    return 1;
}

void COptionTreeStaticItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    if (!GetTree()) return;
    const ValueDCState saved = PrepareValueDC(pDC);
    CRect rect(*valueRect);
    pDC->DrawText(m_strStaticText, &rect, DT_SINGLELINE | DT_VCENTER);
    RestoreValueDC(pDC, saved);
}
