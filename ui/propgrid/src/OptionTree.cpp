/*
 * Keeps a tree of items under a built-in root, lays out a list window with an optional info panel
 * below it, and tracks focus, options and notifications. InsertItem and DeleteItem change the
 * links and end in Relayout, which brings the scroll bars and the picture up to date. Hit tests
 * and focus moves do not walk the tree: they read a singly linked list of visible rows, which
 * deletion clears and AddToVisibleList fills. Operations on the whole tree are callbacks run
 * through EnumItems. The two fonts and the chain of live trees are static and shared by the
 * instances.
 */
#include "propgrid/OptionTree.h"

#include <cstring>
#include <vector>

// The record size the shared fonts are read with; with WINVER pinned to 0x0501
// it is the same in the 32- and 64-bit builds' notion of the older layout.
static_assert(sizeof(NONCLIENTMETRICSA) == 340, "NONCLIENTMETRICSA must keep its 0x0501 size");

// The shared fonts live from the first tree's constructor to the last tree's destructor, with
// s_nInstanceCount as their reference count.
CFont* COptionTree::s_pNormalFont = nullptr;
CFont* COptionTree::s_pBoldFont = nullptr;
int COptionTree::s_nInstanceCount = 0;
// Head of the chain of live trees through m_pNextTree; OnSysColorChange walks it to reach the
// windows of each tree.
COptionTree* COptionTree::s_pFirstTree = nullptr;

BEGIN_MESSAGE_MAP(COptionTree, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_ENABLE()
ON_WM_SYSCOLORCHANGE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

COptionTree::COptionTree() {
    // x is the divider column in the client area; y is the scroll offset that FindItemAtPoint adds
    // to a client point.
    m_ptOrigin = CPoint(150, 0);
    m_otInfo.SetTree(this);
    m_otlList.SetTree(this);
    // Tested before the increment, so fonts are made when no other tree is alive.
    if (s_nInstanceCount == 0) CreateSharedFonts();
    ++s_nInstanceCount;
    m_pNextTree = s_pFirstTree;
    s_pFirstTree = this;
}

COptionTree::~COptionTree() {
    // The items go first, because DeleteItem still works on the root, the focus and the visible
    // list of this tree.
    DeleteAllItems();
    // Walks the links rather than the trees, so taking out the head needs no case of its own.
    for (COptionTree** link = &s_pFirstTree; *link; link = &(*link)->m_pNextTree) {
        if (*link == this) {
            *link = m_pNextTree;
            break;
        }
    }
    if (--s_nInstanceCount == 0) DeleteSharedFonts();
}

BOOL COptionTree::Create(DWORD dwStyle, RECT rcRect, CWnd* pParentWnd, DWORD dwTreeOptions, UINT nID) {
    // Stored before the window exists: OnCreate runs inside CWnd::Create and already reads the
    // options.
    m_dwOptions = dwTreeOptions;
    LPCSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(className, "", dwStyle | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rcRect,
                        pParentWnd, nID);
}

int COptionTree::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    CRect client;
    GetClientRect(&client);
    // Returning -1 from OnCreate makes the window creation fail, so a tree without its panel or
    // list never comes up. Both start at the full client size and get their real places from
    // Layout.
    if (!m_otInfo.Create("", WS_CHILD | WS_VISIBLE, client, this, OT_INFO_PANEL_ID)) return -1;
    if (!m_otlList.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, client, this, OT_LIST_ID)) return -1;
    m_otInfo.ShowWindow((m_dwOptions & OTO_INFO_PANEL) ? SW_SHOW : SW_HIDE);
    Layout(client.Width(), client.Height());
    ShowWindow(SW_SHOW);
    RepaintNow();
    return 0;
}

void COptionTree::Layout(int width, int height) {
    // A minimised window reports a size of zero; the children then keep their last places.
    if (width <= 0 || height <= 0) return;
    if (m_dwOptions & OTO_INFO_PANEL) {
        // The panel takes the bottom 50 pixels: in a client area 400 high the list gets 0 to 350
        // and the panel starts at 350.
        height -= 50;
        if (m_otInfo.GetSafeHwnd()) m_otInfo.MoveWindow(0, height, width, 50, TRUE);
    }
    if (m_otlList.GetSafeHwnd()) m_otlList.MoveWindow(0, 0, width, height, TRUE);
    RepaintNow();
}

void COptionTree::RepaintNow() {
    // RDW_UPDATENOW paints before this returns, so callers can rely on the rows having been drawn
    // again.
    if (GetSafeHwnd()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void COptionTree::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    Layout(cx, cy);
}

void COptionTree::OnSizing(UINT nSide, LPRECT lpRect) {
    CWnd::OnSizing(nSide, lpRect);
    Layout(lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
}

void COptionTree::OnEnable(BOOL bEnable) {
    RepaintNow();
    CWnd::OnEnable(bEnable);
}

void COptionTree::OnSetFocus(CWnd* pOldWnd) {
    RepaintNow();
    CWnd::OnSetFocus(pOldWnd);
}

void COptionTree::OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
}

BOOL COptionTree::OnEraseBkgnd(CDC*) {
    // The background is left alone because the child windows cover it; erasing it first would
    // flicker.
    return FALSE;
}

void COptionTree::OnPaint() {
    // Constructing the paint DC validates the update region; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
    if (m_otlList.GetSafeHwnd()) m_otlList.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    if (m_otInfo.GetSafeHwnd()) m_otInfo.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

namespace {

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM user) {
    reinterpret_cast<std::vector<HWND>*>(user)->push_back(hwnd);
    return TRUE;
}

}  // namespace

// The windows below the lists (the kinds' edits, combos, pickers) were given the
// old normal font; they get the new one before the old one goes.
void COptionTree::OnSysColorChange() {
    // The old handle is needed below to recognise the windows that still use it.
    HFONT oldNormal = static_cast<HFONT>(s_pNormalFont ? s_pNormalFont->GetSafeHandle() : nullptr);
    CFont* keepNormal = s_pNormalFont;
    CFont* keepBold = s_pBoldFont;
    // CreateSharedFonts starts by deleting what these pointers hold. Clearing them keeps the old
    // fonts alive while windows still use them.
    s_pNormalFont = nullptr;
    s_pBoldFont = nullptr;
    CreateSharedFonts();
    if (oldNormal && s_pNormalFont) {
        const WPARAM newFont = reinterpret_cast<WPARAM>(s_pNormalFont->GetSafeHandle());
        // Every live tree is visited, not just this one, since the old font about to be deleted is
        // shared by them all.
        for (COptionTree* tree = s_pFirstTree; tree; tree = tree->m_pNextTree) {
            HWND list = tree->m_otlList.GetSafeHwnd();
            if (!list) continue;
            std::vector<HWND> below;
            ::EnumChildWindows(list, CollectWindow, reinterpret_cast<LPARAM>(&below));
            // The handles were collected first, so a window may have gone by the time its turn
            // comes; hence the IsWindow test. Windows that report a different font keep it.
            for (HWND hwnd : below) {
                if (::IsWindow(hwnd) &&
                    reinterpret_cast<HFONT>(::SendMessageA(hwnd, WM_GETFONT, 0, 0)) == oldNormal) {
                    ::SendMessageA(hwnd, WM_SETFONT, newFont, TRUE);
                }
            }
        }
    }
    // Only now has each window been moved off the old font.
    delete keepNormal;
    delete keepBold;
    RepaintNow();
    CWnd::OnSysColorChange();
}

namespace {

// Font enumeration callback: returning 0 ends the enumeration at the first exact, case-sensitive
// match, and 1 asks for the next family.
int CALLBACK FindTahoma(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM found) {
    if (strcmp(font->lfFaceName, "Tahoma") == 0) {
        *reinterpret_cast<BOOL*>(found) = TRUE;
        return 0;
    }
    return 1;
}

}  // namespace

// Builds both fonts from the system menu font's height, weight, slant and face; the bold one
// differs only in its weight.
void COptionTree::CreateSharedFonts() {
    DeleteSharedFonts();

    NONCLIENTMETRICSA metrics;
    memset(&metrics, 0, sizeof(metrics));
    // Windows checks cbSize to learn which layout the caller has, so it must be set before the
    // call.
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);

    LOGFONTA logFont;
    memset(&logFont, 0, sizeof(logFont));
    HDC screen = ::GetDC(nullptr);
    logFont.lfCharSet = static_cast<BYTE>(::GetTextCharsetInfo(screen, nullptr, 0));
    logFont.lfHeight = metrics.lfMenuFont.lfHeight;
    logFont.lfWeight = metrics.lfMenuFont.lfWeight;
    logFont.lfItalic = metrics.lfMenuFont.lfItalic;
    strcpy(logFont.lfFaceName, metrics.lfMenuFont.lfFaceName);
    const BYTE menuCharset = metrics.lfMenuFont.lfCharSet;
    // With these character sets the menu face is replaced by Tahoma, or by MS Sans Serif where
    // Tahoma is not installed. With another one, such as SHIFTJIS_CHARSET, the menu face stays, as
    // it has the glyphs for that script.
    if (menuCharset == ANSI_CHARSET || menuCharset == DEFAULT_CHARSET || menuCharset == SYMBOL_CHARSET) {
        BOOL tahoma = FALSE;
        ::EnumFontFamiliesA(screen, nullptr, FindTahoma, reinterpret_cast<LPARAM>(&tahoma));
        strcpy(logFont.lfFaceName, tahoma ? "Tahoma" : "MS Sans Serif");
    }
    ::ReleaseDC(nullptr, screen);

    s_pNormalFont = new CFont;
    s_pNormalFont->CreateFontIndirect(&logFont);
    logFont.lfWeight = FW_BOLD;
    s_pBoldFont = new CFont;
    s_pBoldFont->CreateFontIndirect(&logFont);
}

void COptionTree::DeleteSharedFonts() {
    delete s_pNormalFont;
    delete s_pBoldFont;
    s_pNormalFont = nullptr;
    s_pBoldFont = nullptr;
}

// ---------------------------------------------------------------------------
// The item tree

COptionTreeItem* COptionTree::InsertItem(COptionTreeItem* item, COptionTreeItem* parent) {
    if (!item) return nullptr;
    // No parent means directly below the root.
    if (!parent) parent = &m_otiRoot;
    // Clears any old link, so the item really ends the chain it is appended to.
    item->SetNextSibling(nullptr);
    if (COptionTreeItem* child = parent->GetFirstChild()) {
        // Walking to the last sibling keeps the children in insertion order.
        while (child->GetNextSibling())
            child = child->GetNextSibling();
        child->SetNextSibling(item);
    } else {
        parent->SetFirstChild(item);
    }
    // Ids count upwards and are not reused when a single item is deleted; DeleteAllItems restarts
    // the count.
    item->SetId(++m_nItemCounter);
    item->SetParent(parent);
    item->SetTree(this);
    // Sent after the links, id and tree are set, so the receiver can already work with the item.
    SendNotify(OTN_ITEM_INSERTED, item);
    Relayout();
    RepaintNow();
    return item;
}

// Deletes an item with everything below it, depth first. The tree owns its items and frees them
// with delete, so they must come from new. The root is a member: it is emptied but not freed.
void COptionTree::DeleteItem(COptionTreeItem* item) {
    if (!item) return;
    // The visible list holds plain pointers to items, so it is dropped before one of them can
    // dangle.
    ClearVisibleList();
    const BOOL root = (item == &m_otiRoot);
    // Sent while the item is still linked and has its children. A null item tells the receiver
    // that the whole tree is being emptied.
    SendNotify(OTN_ITEM_DELETED, root ? nullptr : item);

    // Each child unlinks itself, so the next one is read before it goes.
    for (COptionTreeItem* child = item->GetFirstChild(); child;) {
        COptionTreeItem* next = child->GetNextSibling();
        DeleteItem(child);
        child = next;
    }

    if (COptionTreeItem* parent = item->GetParent()) {
        if (parent->GetFirstChild() == item) {
            parent->SetFirstChild(item->GetNextSibling());
        } else {
            // Siblings are linked forwards only, so the one before the item has to be searched
            // for.
            for (COptionTreeItem* prev = parent->GetFirstChild(); prev; prev = prev->GetNextSibling()) {
                if (prev->GetNextSibling() == item) {
                    prev->SetNextSibling(item->GetNextSibling());
                    break;
                }
            }
        }
        item->SetParent(nullptr);
        item->SetNextSibling(nullptr);
    }

    if (!root) {
        // Descendants need no test here, as each passed through this line in its own call.
        if (m_pFocusedItem == item) m_pFocusedItem = nullptr;
        // A paint between here and the next one must not find the item.
        ClearVisibleList();
        // A virtual call, made while the object is still complete; the window kinds are themselves
        // the window being destroyed.
        item->DestroyItemWindow();
        delete item;
    }
    Relayout();
}

void COptionTree::DeleteAllItems() {
    DeleteItem(&m_otiRoot);
    Relayout();
    // InsertItem increments before use, so the next item gets id 2.
    m_nItemCounter = 1;
}

namespace {

// Visits the items below one item, parents before children. A FALSE from the callback skips that
// item's children but not its siblings, and makes the final result FALSE.
BOOL EnumBelow(COptionTree* tree, COptionTreeItem* item, OptionTreeEnumProc proc, LPARAM user) {
    BOOL all = TRUE;
    for (COptionTreeItem* child = item->GetFirstChild(); child;) {
        // The callback may delete the children of the item it gets, never the item.
        COptionTreeItem* next = child->GetNextSibling();
        if (proc(tree, child, user)) {
            if (!EnumBelow(tree, child, proc, user)) all = FALSE;
        } else {
            all = FALSE;
        }
        child = next;
    }
    return all;
}

}  // namespace

BOOL COptionTree::EnumItems(COptionTreeItem* start, OptionTreeEnumProc proc, LPARAM user) {
    if (!start || !proc) return FALSE;
    // The root is never handed to the callback; another start item is, and a FALSE for it ends the
    // walk.
    if (start != &m_otiRoot && !proc(this, start, user)) return FALSE;
    return EnumBelow(this, start, proc, user);
}

COptionTreeItem* COptionTree::FindItem(int id) {
    struct Search {
        int id;
        COptionTreeItem* found;
    } search = {id, nullptr};
    EnumItems(
        &m_otiRoot,
        [](COptionTree*, COptionTreeItem* item, LPARAM user) -> BOOL {
            Search* s = reinterpret_cast<Search*>(user);
            // The walk cannot be stopped early, since FALSE would only skip a branch, so the first
            // match is kept and the later items pass by.
            if (!s->found && item->GetId() == s->id) s->found = item;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void COptionTree::ExpandAll() {
    EnumItems(
        &m_otiRoot,
        [](COptionTree*, COptionTreeItem* item, LPARAM) -> BOOL {
            item->Expand(1);
            return TRUE;
        },
        0);
    Relayout();
}

void COptionTree::NotifyAllItems(COptionTreeItem* start, int value) {
    // Null does nothing here, while SetSelectedMarks and UpdateItemWindows take it to mean the
    // whole tree.
    if (!start) return;
    EnumItems(
        start,
        [](COptionTree*, COptionTreeItem* item, LPARAM user) -> BOOL {
            item->OnTreeNotify(static_cast<int>(user));
            return TRUE;
        },
        value);
}

void COptionTree::SetSelectedMarks(COptionTreeItem* start, int flag) {
    EnumItems(
        start ? start : &m_otiRoot,
        [](COptionTree*, COptionTreeItem* item, LPARAM user) -> BOOL {
            item->SetSelected(static_cast<int>(user));
            return TRUE;
        },
        flag);
}

void COptionTree::PlaceAllItemWindows() {
    EnumItems(
        &m_otiRoot,
        [](COptionTree*, COptionTreeItem* item, LPARAM) -> BOOL {
            item->PlaceWindowHideInactive();
            return TRUE;
        },
        0);
}

void COptionTree::UpdateItemWindows(COptionTreeItem* start) {
    EnumItems(
        start ? start : &m_otiRoot,
        [](COptionTree*, COptionTreeItem* item, LPARAM) -> BOOL {
            item->PlaceWindow();
            return TRUE;
        },
        0);
    Relayout();
}

void COptionTree::Relayout() {
    // Items may be added or deleted before the window exists; there is nothing to lay out then.
    if (!GetSafeHwnd()) return;
    if (m_otlList.GetSafeHwnd()) m_otlList.UpdateScrollBars();
    RepaintNow();
}

void COptionTree::ClearLabelRects() {
    EnumItems(
        &m_otiRoot,
        [](COptionTree*, COptionTreeItem* item, LPARAM) -> BOOL {
            item->SetLabelTextRect(CRect());
            return TRUE;
        },
        0);
}

CRect COptionTree::GetWidestLabelRect() {
    CRect widest;
    EnumItems(
        &m_otiRoot,
        [](COptionTree*, COptionTreeItem* item, LPARAM user) -> BOOL {
            CRect* kept = reinterpret_cast<CRect*>(user);
            COptionTreeItem* parent = item->GetParent();
            // Only labels below an expanded parent count, and top-level ones do not. The one
            // reaching furthest right wins; with no candidate the result stays an empty rectangle.
            if (!item->IsTopLevel() && parent && parent->IsExpanded() &&
                item->GetLabelTextRect().right > kept->right) {
                *kept = item->GetLabelTextRect();
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&widest));
    return widest;
}

// ---------------------------------------------------------------------------
// Shown rows, focus and scrolling

void COptionTree::ClearVisibleList() {
    // Only the ends are cleared. The items keep their old next links until AddToVisibleList
    // overwrites them, so a link is meaningful only for an item that IsItemVisible finds.
    m_pFirstVisible = nullptr;
    m_pLastVisible = nullptr;
}

void COptionTree::AddToVisibleList(COptionTreeItem* item) {
    if (!item) return;
    if (m_pLastVisible) {
        m_pLastVisible->SetNextVisible(item);
    } else {
        m_pFirstVisible = item;
    }
    m_pLastVisible = item;
    item->SetNextVisible(nullptr);
}

BOOL COptionTree::IsItemVisible(COptionTreeItem* item) const {
    for (COptionTreeItem* row = m_pFirstVisible; row; row = row->GetNextVisible()) {
        if (row == item) return TRUE;
    }
    return FALSE;
}

COptionTreeItem* COptionTree::FindItemAtPoint(CPoint pt) const {
    // Row locations are in scrolled content coordinates. With a scroll offset of 40 a click at y
    // 10 becomes 50 and hits a row at 40 that is 20 high, which covers 40 to 59.
    const int y = pt.y + m_ptOrigin.y;
    for (COptionTreeItem* row = m_pFirstVisible; row; row = row->GetNextVisible()) {
        const int top = row->GetLocation().y;
        if (top <= y && y < top + row->GetHeight()) return row;
    }
    return nullptr;
}

int COptionTree::HitTest(CPoint pt) const {
    COptionTreeItem* row = FindItemAtPoint(pt);
    if (!row) return OTHT_NOWHERE;
    const int column = m_ptOrigin.x;
    // The divider can be grabbed 5 pixels to either side: for column 150 that is x 145 to 155.
    // Top-level rows have no divider, so there the same strip counts as expand box or label.
    if (!row->IsTopLevel() && pt.x >= column - 5 && pt.x <= column + 5) return OTHT_DIVIDER;
    if (pt.x > column + 5) return OTHT_VALUE;
    if (row->HitExpandBox(CPoint(pt.x, pt.y + m_ptOrigin.y))) return OTHT_EXPAND_BOX;
    return OTHT_LABEL;
}

void COptionTree::SetFocusedItem(COptionTreeItem* item) {
    m_pFocusedItem = item;
    EnsureVisible(item);
    RepaintNow();
}

// Common end of the focus moves. Without a target the focus stays where it is, unless
// clearWhenNone is set. The focused item becomes the only selected one, and the notification goes
// out only if the focus really changed. Returns the target, so null means there was nowhere to go.
COptionTreeItem* COptionTree::MoveFocus(COptionTreeItem* target, BOOL clearWhenNone) {
    COptionTreeItem* old = m_pFocusedItem;
    if (target) {
        SetFocusedItem(target);
    } else if (clearWhenNone) {
        SetFocusedItem(nullptr);
    }
    if (m_pFocusedItem) {
        SetSelectedMarks(nullptr, 0);
        m_pFocusedItem->SetSelected(1);
    }
    if (m_pFocusedItem != old) SendNotify(OTN_FOCUS_CHANGED, m_pFocusedItem);
    return target;
}

COptionTreeItem* COptionTree::FocusFirst() {
    return MoveFocus(m_pFirstVisible, TRUE);
}

COptionTreeItem* COptionTree::FocusLast() {
    return MoveFocus(m_pLastVisible, FALSE);
}

COptionTreeItem* COptionTree::FocusNext() {
    COptionTreeItem* target = m_pFirstVisible;
    // A focused item that is not shown may carry an outdated next link, so it gives no target.
    if (m_pFocusedItem) target = IsItemVisible(m_pFocusedItem) ? m_pFocusedItem->GetNextVisible() : nullptr;
    return MoveFocus(target, FALSE);
}

COptionTreeItem* COptionTree::FocusPrev() {
    COptionTreeItem* target = m_pLastVisible;
    if (m_pFocusedItem) {
        target = nullptr;
        // Visible rows are linked forwards only, so the previous one is found from the front. The
        // first row has none, and the focus then stays.
        for (COptionTreeItem* row = m_pFirstVisible; row; row = row->GetNextVisible()) {
            if (row->GetNextVisible() == m_pFocusedItem) {
                target = row;
                break;
            }
        }
    }
    return MoveFocus(target, FALSE);
}

void COptionTree::EnsureVisible(COptionTreeItem* item) {
    if (!item) return;
    if (!IsItemVisible(item)) {
        // A row shows only if all its ancestors are open, so each of them is expanded.
        for (COptionTreeItem* up = item->GetParent(); up; up = up->GetParent())
            up->Expand(1);
        Relayout();
        if (GetSafeHwnd()) UpdateWindow();
        // The repaint above has run by now. If the item is still not listed, its location cannot
        // be used for scrolling.
        if (!IsItemVisible(item)) return;
    }
    if (!m_otlList.GetSafeHwnd()) return;
    CRect view;
    m_otlList.GetClientRect(&view);
    const int clientHeight = view.Height();
    // The view moves to content coordinates and loses one row height, less 2 pixels of tolerance,
    // so that the whole row must fit. With a height of 200, offset 100 and row height 20, rows
    // starting from 100 to 281 count as shown.
    view.OffsetRect(0, m_ptOrigin.y);
    view.bottom -= item->GetHeight();
    view.bottom += 2;
    const CPoint location = item->GetLocation();
    if (view.PtInRect(location)) return;
    // A row below the view is brought up with one row height of room under it: y 500, height 20
    // and a client height of 200 give offset 340, so the row sits at 160 to 180. A row above the
    // view goes to the top.
    const int offset =
        (location.y >= view.top) ? location.y + 2 * item->GetHeight() - clientHeight : location.y;
    m_otlList.OnVScroll(SB_THUMBTRACK, offset);
}

void COptionTree::SetColumn(int x) {
    // Keeps at least 16 pixels for the labels and as many for the values: in a client area 300
    // wide x ends up within 16 to 284. An empty client area sets no upper limit.
    if (x < 16) x = 16;
    if (GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        if (!client.IsRectEmpty() && x >= client.Width() - 16) x = client.Width() - 16;
    }
    m_ptOrigin.x = x;
    RepaintNow();
}

// ---------------------------------------------------------------------------
// Options and notifications

void COptionTree::SetOptionBit(DWORD bit, int on) {
    // Just the value 1 switches the bit on; other values, nonzero ones too, switch it off.
    if (on == 1) {
        m_dwOptions |= bit;
    } else {
        m_dwOptions &= ~bit;
    }
    // The info panel bit changes the height left for the list, so the children are placed again.
    if (GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        Layout(client.Width(), client.Height());
    }
    RepaintNow();
}

void COptionTree::SetShowInfoPanel(int on) {
    SetOptionBit(OTO_INFO_PANEL, on);
    if (m_otInfo.GetSafeHwnd()) m_otInfo.ShowWindow((m_dwOptions & OTO_INFO_PANEL) ? SW_SHOW : SW_HIDE);
}

void COptionTree::SetDefaultInfoText(int on) {
    SetOptionBit(OTO_DEFAULT_INFO_TEXT, on);
}

void COptionTree::SetShadeMargin(int on) {
    SetOptionBit(OTO_SHADE_MARGIN, on);
}

void COptionTree::SetShadeCategories(int on) {
    SetOptionBit(OTO_SHADE_CATEGORIES, on);
}

void COptionTree::SetNotify(int on, CWnd* pWnd) {
    // Keeps the handle and not the CWnd, so SendNotify can test whether the window still exists.
    m_hNotifyWnd = AfxGetSafeHwnd(pWnd);
    SetOptionBit(OTO_NOTIFY, on);
}

void COptionTree::SetLocked(int on) {
    m_bLocked = on;
    if (GetSafeHwnd()) {
        // Locking disables the parent window, and with it the other controls there.
        if (CWnd* parent = GetParent()) parent->EnableWindow(on == 0);
    }
}

LRESULT COptionTree::SendNotify(int code, COptionTreeItem* item) {
    // Before Create there is no sender to name, so notifications for items inserted that early are
    // dropped.
    if (!GetSafeHwnd() || !::IsWindow(m_hWnd)) return 0;
    if (!(m_dwOptions & OTO_NOTIFY) || !m_hNotifyWnd || !::IsWindow(m_hNotifyWnd)) return 0;
    if (code == -1104 || code < OTN_VALUE_CLICK || code > OTN_ITEM_INSERTED) return 0;
    OptionTreeNotify notify;
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
    notify.hdr.code = static_cast<UINT>(code);
    notify.item = item;
    // SendMessage returns after the receiver is done, so the structure can live on the stack; the
    // receiver must not keep its address.
    return ::SendMessageA(m_hNotifyWnd, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}
