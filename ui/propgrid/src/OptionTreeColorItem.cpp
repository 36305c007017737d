/*
 * Shows a colour as a swatch with text in a row and lets the user change it in a popup. Releasing
 * the mouse button over the value window opens the popup, which reports back by messages: previews
 * count only with live update, a choice is committed, a cancel restores. The same PaintValue
 * serves the row and the value window.
 */
#include "propgrid/OptionTreeColorItem.h"

#include <cstdio>

#include "propgrid/OptionTree.h"

BEGIN_MESSAGE_MAP(COptionTreeColorItem, COptionTreeWindowItem<CWnd>)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_MESSAGE(WM_OTCOLOR_PREVIEW, OnPreview)
ON_MESSAGE(WM_OTCOLOR_SET, OnSetColor)
ON_MESSAGE(WM_OTCOLOR_CHOSEN, OnChosen)
ON_MESSAGE(WM_OTCOLOR_CANCELLED, OnCancelled)
END_MESSAGE_MAP()

COptionTreeColorItem::COptionTreeColorItem() {
    SetItemKind(OT_ITEM_COLOR);
}

BOOL COptionTreeColorItem::CreateWindowItem(DWORD options, COLORREF color, COLORREF automaticColor) {
    // The item must already be in a tree, and a second call fails because the window exists.
    if (!GetTree() || m_hWnd || !CreateValueWindow()) return FALSE;
    m_crColor = color;
    m_crAutomatic = automaticColor;
    m_dwOptions = options;
    return TRUE;
}

void COptionTreeColorItem::SetOption(DWORD bits, int on) {
    if (on == 1) {
        m_dwOptions |= bits;
    } else {
        m_dwOptions &= ~bits;
    }
}

CString COptionTreeColorItem::GetValueText() const {
    char text[64];
    if (m_dwOptions & OTCI_HEX_TEXT) {
        snprintf(text, sizeof(text), "#%.6lX", static_cast<unsigned long>(m_crColor));
    } else {
        snprintf(text, sizeof(text), "RGB (%d, %d, %d)", GetRValue(m_crColor), GetGValue(m_crColor),
                 GetBValue(m_crColor));
    }
    return CString(text);
}

void COptionTreeColorItem::PaintValue(CDC* pDC, const RECT* rect) {
    const ValueDCState saved = PrepareValueDC(pDC);
    CBrush colorBrush(m_crColor);
    // System colour brushes belong to Windows, so this one is only wrapped and never deleted.
    CBrush* oldBrush = pDC->SelectObject(CBrush::FromHandle(::GetSysColorBrush(COLOR_BTNSHADOW)));
    const CRect swatch(rect->left + 1, rect->top + 3, rect->left + 15, rect->top + 17);
    // The shadow brush fills one pixel more on each side than the swatch, which leaves a frame
    // around the colour. For a rectangle at 100, 40 the swatch is 101 to 115 by 43 to 57, and the
    // text starts at 120.
    pDC->PatBlt(swatch.left - 1, swatch.top - 1, swatch.Width() + 2, swatch.Height() + 2, PATCOPY);
    pDC->FillRect(&swatch, &colorBrush);
    CRect text(swatch.right + 5, rect->top, rect->right, rect->bottom);
    pDC->DrawText(GetValueText(), &text, DT_SINGLELINE | DT_VCENTER);
    // The DC gets its old brush back before RestoreValueDC undoes what PrepareValueDC set.
    if (oldBrush) pDC->SelectObject(oldBrush);
    RestoreValueDC(pDC, saved);
}

void COptionTreeColorItem::DrawValue(CDC* pDC, const RECT* valueRect) {
    // While the window has the focus it paints the value itself.
    if (m_bFocus || !GetTree() || !m_hWnd) return;
    PlaceWindow();
    PaintValue(pDC, valueRect);
}

BOOL COptionTreeColorItem::OnEraseBkgnd(CDC*) {
    return FALSE;
}

// The window shows the value whenever it is painted: it may stay up over the
// row after the focus has gone elsewhere, and must not show stale pixels there.
void COptionTreeColorItem::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetValueBackColor());
    PaintValue(&dc, &client);
}

void COptionTreeColorItem::OnLButtonUp(UINT nFlags, CPoint point) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    if (m_hWnd) ShowWindow(SW_HIDE);
    // The pointer is not kept: the popup deletes itself with its window and reaches this item only
    // through messages to its window.
    COptionTreeColorPopup* popup =
        new COptionTreeColorPopup(cursor, m_crColor, m_crAutomatic, this, "Automatic", "More Colors...");
    // A popup without a window never gets its last message, so it cannot delete itself.
    if (!popup->GetSafeHwnd()) delete popup;
    RelayoutTree();
    CWnd::OnLButtonUp(nFlags, point);
}

void COptionTreeColorItem::RelayoutTree() {
    if (GetTree()) GetTree()->Relayout();
}

LRESULT COptionTreeColorItem::OnPreview(WPARAM wParam, LPARAM) {
    // Without live update the value stays as it was until the final report.
    if (m_dwOptions & OTCI_LIVE_UPDATE) {
        m_crColor = static_cast<COLORREF>(wParam);
        if (m_hWnd) ShowWindow(SW_HIDE);
        RelayoutTree();
    }
    return 1;
}

LRESULT COptionTreeColorItem::OnSetColor(WPARAM wParam, LPARAM) {
    m_crColor = static_cast<COLORREF>(wParam);
    if (m_hWnd) ShowWindow(SW_HIDE);
    RelayoutTree();
    return 1;
}

LRESULT COptionTreeColorItem::OnChosen(WPARAM wParam, LPARAM) {
    m_crColor = static_cast<COLORREF>(wParam);
    // The one report that commits; previews, set colours and cancels only change what is shown.
    // The colour is stored first so that the commit sees it.
    CommitChanges();
    RelayoutTree();
    return 1;
}

// With live update the previews changed the value; a cancel puts the colour the
// popup started with (wParam) back.
LRESULT COptionTreeColorItem::OnCancelled(WPARAM wParam, LPARAM) {
    if (m_dwOptions & OTCI_LIVE_UPDATE) m_crColor = static_cast<COLORREF>(wParam);
    if (m_hWnd) ShowWindow(SW_HIDE);
    RelayoutTree();
    return 1;
}

void COptionTreeColorItem::ActivateWindow() {
    ShowWithFocus();
}

void COptionTreeColorItem::OnSetFocus(CWnd* pOldWnd) {
    m_bFocus = 1;
    CWnd::OnSetFocus(pOldWnd);
}

void COptionTreeColorItem::OnKillFocus(CWnd* pNewWnd) {
    // Cleared wherever the focus goes, so DrawValue takes over at the next row paint.
    m_bFocus = 0;
    CWnd::OnKillFocus(pNewWnd);
}
