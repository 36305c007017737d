/*
 * Implements a node of the option tree: it paints its row and those of its expanded descendants,
 * and runs the cycle of editing and committing a value. PaintRow also records where the row,
 * value, label and expand box lie, so hit tests depend on an earlier paint. Activate opens an edit
 * and CommitChanges closes it, with a flag that lets each edit be committed once. The value and
 * window hooks are empty here, so a plain item shows a label but no value.
 */
#include "propgrid/OptionTreeItem.h"

#include "propgrid/OptionTree.h"

namespace {

// Labels are shortened in a bounded copy; longer labels are cut to this many
// bytes first (they could never fit a row anyway).
constexpr int kMaxFitBytes = 259;
// Its sizeof is 4, with the terminator, which the buffer and the final copy in FitTextWithEllipsis
// rely on.
const char kEllipsis[] = "...";

}  // namespace

COptionTreeItem::COptionTreeItem()
    : m_crValueBack(::GetSysColor(COLOR_WINDOW)),
      m_crValueText(::GetSysColor(COLOR_BTNTEXT)),
      m_crCategory(::GetSysColor(COLOR_BTNFACE)),
      m_crLabelText(::GetSysColor(COLOR_BTNTEXT)),
      m_crLabelBack(::GetSysColor(COLOR_WINDOW)) {}

COptionTreeItem::~COptionTreeItem() = default;

void COptionTreeItem::DrawValue(CDC*, const RECT*) {}
void COptionTreeItem::ActivateWindow() {}
void COptionTreeItem::PlaceWindowHideInactive() {}
void COptionTreeItem::PlaceWindow() {}
void COptionTreeItem::HideWindow() {}
void COptionTreeItem::DestroyItemWindow() {}
void COptionTreeItem::HideOnDeselect() {}
void COptionTreeItem::OnReserved() {}
void COptionTreeItem::OnTreeNotify(int) {}

void COptionTreeItem::Expand(int flag) {
    if (!m_pTree) return;
    // The flag is set before the notification, so whoever handles it sees the new state. Without a
    // tree the state does not change.
    m_bExpanded = flag;
    m_pTree->NotifyAllItems(this, flag);
}

int COptionTreeItem::IsTopLevel() const {
    return (m_pTree && m_pParent == m_pTree->GetRootItem()) ? 1 : 0;
}

// Sums the same rows that PaintRow draws, so the scroll range fits the painted content. An
// expanded item of height 21 with two childless children of 21 gives 63; collapsed it gives 21.
int COptionTreeItem::GetTotalHeight() const {
    int total = m_nHeight;
    if (m_bExpanded) {
        for (const COptionTreeItem* child = m_pFirstChild; child; child = child->m_pNextSibling) {
            total += child->GetTotalHeight();
        }
    }
    return total;
}

// The box is stored without the scroll offset, so pt must be in content coordinates, not client
// ones. An item without children has an empty box that no point hits.
int COptionTreeItem::HitExpandBox(CPoint pt) const {
    return m_rcExpand.PtInRect(pt) ? 1 : 0;
}

void COptionTreeItem::Activate() {
    m_bActive = 1;
    // Cleared before the window opens, so that the next CommitChanges takes effect.
    m_bCommitted = 0;
    ActivateWindow();
}

void COptionTreeItem::CommitChanges() {
    m_bActive = 0;
    if (m_bCommitted == 1) return;
    // Set before HideWindow: if hiding leads back here, the second call returns at the check above
    // and the change is notified once.
    m_bCommitted = 1;
    if (!m_pTree) return;
    HideWindow();
    m_pTree->SendNotify(OTN_ITEM_CHANGED, this);
    m_pTree->UpdateItemWindows(this);
}

BOOL COptionTreeItem::IsTreeEnabled() const {
    return m_pTree && m_pTree->GetSafeHwnd() && m_pTree->IsWindowEnabled();
}

BOOL COptionTreeItem::IsInTree(HWND hwnd) const {
    // IsChild accepts descendants at any depth but not the tree window itself.
    return m_pTree && m_pTree->GetSafeHwnd() && hwnd && ::IsChild(m_pTree->m_hWnd, hwnd);
}

// Every call needs a matching RestoreValueDC on the same DC, which puts back the font, colours and
// mode saved here.
COptionTreeItem::ValueDCState COptionTreeItem::PrepareValueDC(CDC* pDC) const {
    ValueDCState saved;
    saved.font = pDC->SelectObject(COptionTree::GetSharedFont());
    saved.text = pDC->SetTextColor(IsGreyed() ? ::GetSysColor(COLOR_GRAYTEXT) : m_crValueText);
    saved.back = pDC->SetBkColor(m_crValueBack);
    saved.mode = pDC->SetBkMode(TRANSPARENT);
    return saved;
}

void COptionTreeItem::RestoreValueDC(CDC* pDC, const ValueDCState& saved) {
    if (saved.font) pDC->SelectObject(saved.font);
    pDC->SetTextColor(saved.text);
    pDC->SetBkColor(saved.back);
    pDC->SetBkMode(saved.mode);
}

// Draws the row at top, which is counted from the start of the content, and then its expanded
// children below it. Returns the height of everything drawn, so the caller can place the next row;
// without a tree that is 0.
int COptionTreeItem::PaintRow(CDC* pDC, const RECT* client, int indent, int top) {
    if (!m_pTree) return 0;
    m_pTree->AddToVisibleList(this);
    m_ptLocation = CPoint(indent, top);

    const int scroll = m_pTree->GetOrigin().y;
    const int column = m_pTree->GetColumn();
    const BOOL topLevel = IsTopLevel();
    const BOOL enabled = m_pTree->IsWindowEnabled();

    // The last pixel row is left for the separator line. With column 100, top 42, height 21 and
    // scroll 21, the value covers y 21 to 41 and starts at x 105.
    m_rcValue.SetRect(column + 5, top - scroll, client->right, top + m_nHeight - 1 - scroll);
    const CRect valueCell(column, top - scroll, client->right - 2, top + m_nHeight - 1 - scroll);
    const int rowTop = top - scroll;
    CRect label(indent + 16, rowTop, topLevel ? client->right : column, rowTop + m_nHeight);

    // Background.
    if (topLevel) {
        const BOOL shade = (m_pTree->GetOptions() & OTO_SHADE_CATEGORIES) || !enabled;
        // The solid brush is created here and has to be deleted below; the system colour brush
        // must not be.
        HBRUSH brush = shade ? ::CreateSolidBrush(m_crCategory) : ::GetSysColorBrush(COLOR_WINDOW);
        HGDIOBJ old = ::SelectObject(pDC->m_hDC, brush);
        pDC->PatBlt(client->left + 16, label.top, client->right - client->left + 1, label.Height(), PATCOPY);
        ::SelectObject(pDC->m_hDC, old);
        if (shade) ::DeleteObject(brush);
    } else {
        pDC->FillSolidRect(&valueCell, m_crValueBack);
    }

    // Expand box.
    if (m_pFirstChild) {
        // Stored in content coordinates for HitExpandBox, while the box itself is drawn at the
        // scrolled position.
        m_rcExpand.SetRect(4, top + 5, 12, top + 13);
        DrawExpandBox(pDC->m_hDC, 4, rowTop + 5, m_bExpanded, topLevel ? 0 : 1);
    } else {
        m_rcExpand.SetRectEmpty();
    }

    if (!topLevel) {
        // Keeps the highlight, which reaches 5 pixels past the label, and long text out of the
        // value column.
        pDC->IntersectClipRect(&label);
        pDC->FillSolidRect(&label, m_crLabelBack);
    }

    if (!IsBlankText(m_strLabel)) {
        CFont* oldFont =
            pDC->SelectObject(topLevel ? COptionTree::GetSharedFont2() : COptionTree::GetSharedFont());
        COLORREF textColor = m_crLabelText;
        const int oldMode = pDC->SetBkMode(TRANSPARENT);
        if (m_bSelected) {
            // Without a pen, Rectangle fills the highlight and draws no outline.
            HGDIOBJ oldPen = pDC->SelectObject(::GetStockObject(NULL_PEN));
            HGDIOBJ oldBrush = pDC->SelectObject(::GetSysColorBrush(COLOR_HIGHLIGHT));
            pDC->Rectangle(16, label.top, label.right + 5, label.bottom);
            pDC->SelectObject(oldBrush);
            pDC->SelectObject(oldPen);
            textColor = ::GetSysColor(COLOR_BTNHIGHLIGHT);
        }
        // Comes after the selection colour, so a disabled tree shows even a selected label in
        // grey.
        if (!enabled) textColor = ::GetSysColor(COLOR_GRAYTEXT);
        const COLORREF oldColor = pDC->SetTextColor(textColor);

        CRect textRect = label;
        textRect.left += 5;
        if (m_bLabelAtTop) textRect.top += 5;
        const CString shown = FitTextWithEllipsis(pDC, m_strLabel, textRect.Width(), 1);
        const UINT format = DT_SINGLELINE | (m_bLabelAtTop ? 0 : DT_VCENTER);
        pDC->DrawText(shown, &textRect, format);
        CRect measured = textRect;
        // Measures the text as shown, so a shortened label is recorded with its shortened width.
        pDC->DrawText(shown, &measured, format | DT_CALCRECT);
        m_rcLabelText = measured;

        pDC->SetTextColor(oldColor);
        pDC->SetBkMode(oldMode);
        if (oldFont) pDC->SelectObject(oldFont);
    }

    // The lines below cross the whole row and would be cut off by the label's clip.
    pDC->SelectClipRgn(nullptr);

    DrawHorzLine(pDC, 16, rowTop + m_nHeight - 1, client->right);
    if (topLevel) DrawHorzLine(pDC, 16, rowTop - 1, client->right);
    DrawVertLine(pDC, 16, client->top, client->bottom);
    if (!topLevel) DrawVertLine(pDC, column, label.top, label.Height());

    if (!topLevel) {
        pDC->IntersectClipRect(&m_rcValue);
        DrawValue(pDC, &m_rcValue);
        pDC->SelectClipRgn(nullptr);
    }

    int painted = m_nHeight;
    if (m_pFirstChild && m_bExpanded) {
        int y = top + m_nHeight;
        // Children of a top-level item keep its indent and deeper levels move 16 pixels each: 0,
        // 0, 16, 32.
        const int childIndent = indent + (topLevel ? 0 : 16);
        for (COptionTreeItem* child = m_pFirstChild; child; child = child->m_pNextSibling) {
            const int height = child->PaintRow(pDC, client, childIndent, y);
            y += height;
            painted += height;
        }
    }
    return painted;
}

// The box is 9 pixels wide with its centre at offset 4. LineTo leaves out the end point, so each
// stroke covers offsets 2 to 6. The pen can be deleted at the end because the old one is selected
// again first.
void COptionTreeItem::DrawExpandBox(HDC hdc, int left, int top, int expanded, int whiteFill) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = ::SelectObject(hdc, pen);
    HGDIOBJ oldBrush = ::SelectObject(
        hdc, whiteFill == 1 ? ::GetSysColorBrush(COLOR_WINDOW) : ::GetStockObject(HOLLOW_BRUSH));
    ::Rectangle(hdc, left, top, left + 9, top + 9);
    ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
    ::MoveToEx(hdc, left + 2, top + 4, nullptr);
    ::LineTo(hdc, left + 7, top + 4);
    if (!expanded) {
        ::MoveToEx(hdc, left + 4, top + 2, nullptr);
        ::LineTo(hdc, left + 4, top + 7);
    }
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(pen);
}

// Only spaces count as blank, so an empty text is blank but one with a tab is not.
int COptionTreeItem::IsBlankText(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] != ' ') return 0;
    }
    return 1;
}

// Returns the text unchanged if it fits, else its longest fitting start plus the ellipsis. At
// least one character stays, even if the result is then too wide.
CString COptionTreeItem::FitTextWithEllipsis(CDC* pDC, const CString& text, int width, int margin) {
    if (text.IsEmpty() || pDC->GetTextExtent(text).cx + margin <= width) return text;

    // A bounded copy, cut only at character starts so that a double-byte
    // character is never split.
    char buffer[kMaxFitBytes + sizeof(kEllipsis)];
    const char* source = text;
    int length = 0;
    for (const char* p = source; *p;) {
        const char* next = ::CharNextA(p);
        // Tests the end of the next character: a double-byte one that would end at byte 260 is
        // left out whole, and the copy has 258 bytes.
        if (next - source > kMaxFitBytes) break;
        length = static_cast<int>(next - source);
        p = next;
    }
    memcpy(buffer, source, length);
    buffer[length] = '\0';

    const int ellipsis = pDC->GetTextExtent(kEllipsis, 3).cx;
    while (length > 0) {
        const char* last = ::CharPrevA(buffer, buffer + length);
        const int lastStart = static_cast<int>(last - buffer);
        if (lastStart == 0) break;  // one character left
        // With width 60, margin 1 and an ellipsis of 9, text is removed until at most 50 pixels
        // are left.
        if (pDC->GetTextExtent(buffer, length).cx + ellipsis + margin <= width) break;
        length = lastStart;
    }
    memcpy(buffer + length, kEllipsis, sizeof(kEllipsis));
    return CString(buffer);
}

void COptionTreeItem::DrawHorzLine(CDC* pDC, int x, int y, int length) {
    const COLORREF old = pDC->SetBkColor(::GetSysColor(COLOR_BTNSHADOW));
    const CRect line(x, y, x + length, y + 1);
    // An opaque ExtTextOut without text fills the rectangle with the background colour, so no pen
    // or brush is needed.
    pDC->ExtTextOut(0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    pDC->SetBkColor(old);
}

void COptionTreeItem::DrawVertLine(CDC* pDC, int x, int y, int length) {
    const COLORREF old = pDC->SetBkColor(::GetSysColor(COLOR_BTNSHADOW));
    const CRect line(x, y, x + 1, y + length);
    pDC->ExtTextOut(0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    pDC->SetBkColor(old);
}
