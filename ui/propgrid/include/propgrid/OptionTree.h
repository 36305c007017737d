#pragma once
// COptionTree: a child window that shows a tree of named options as rows of a
// label and a value on either side of a movable divider. Top-level items are
// categories with expand boxes; their children are the options. The control
// owns the items, the row list and the description panel, and reports to its
// notify window by WM_NOTIFY (OptionTreeNotify).
#include <afxwin.h>

#include "propgrid/OptionTreeInfoPanel.h"
#include "propgrid/OptionTreeItem.h"
#include "propgrid/OptionTreeList.h"

// Options of the control.
constexpr DWORD OTO_INFO_PANEL = 0x1;         // description panel, 50 px, at the bottom
constexpr DWORD OTO_NOTIFY = 0x2;             // notifications go to the notify window
constexpr DWORD OTO_DEFAULT_INFO_TEXT = 0x4;  // panel texts when nothing is focused
constexpr DWORD OTO_SHADE_MARGIN = 0x8;       // expand-box margin in COLOR_BTNFACE
constexpr DWORD OTO_SHADE_CATEGORIES = 0x10;  // top-level rows in their category colour

// Hit-test codes.
constexpr int OTHT_LABEL = 2024;
constexpr int OTHT_DIVIDER = 2025;
constexpr int OTHT_EXPAND_BOX = 2026;
constexpr int OTHT_VALUE = 2027;
constexpr int OTHT_NOWHERE = 2028;

// Notification codes (NMHDR::code). A nonzero result vetoes the last four.
constexpr int OTN_ITEM_INSERTED = -1101;
constexpr int OTN_ITEM_DELETED = -1102;
constexpr int OTN_ITEM_CHANGED = -1105;
constexpr int OTN_FOCUS_CHANGED = -1107;
constexpr int OTN_EXPAND_REQUEST = -1108;
constexpr int OTN_DIVIDER_DRAG = -1109;
constexpr int OTN_VALUE_CLICK = -1110;

// Identifiers of the control's children.
constexpr UINT OT_INFO_PANEL_ID = 0xFFFF;
constexpr UINT OT_LIST_ID = 30000;

// The record a notification points to; it lives on the sender's stack.
struct OptionTreeNotify {
    NMHDR hdr;
    COptionTreeItem* item;
};

class COptionTree;
// EnumItems callback: returns 0 to skip the item's subtree.
typedef BOOL (*OptionTreeEnumProc)(COptionTree* tree, COptionTreeItem* item, LPARAM user);

class COptionTree : public CWnd {
public:
    COptionTree();
    ~COptionTree() override;

    // Creates the control as a child window (WS_CHILD, WS_CLIPSIBLINGS and
    // WS_CLIPCHILDREN are added) with its panel and list.
    BOOL Create(DWORD dwStyle, RECT rcRect, CWnd* pParentWnd, DWORD dwTreeOptions, UINT nID);

    COptionTreeList* GetListWindow() { return &m_otlList; }
    COptionTreeItem* GetRootItem() { return &m_otiRoot; }
    COptionTreeItem* GetFocusedItem() const { return m_pFocusedItem; }
    COptionTreeItem* GetFirstVisibleItem() const { return m_pFirstVisible; }
    CPoint GetOrigin() const { return m_ptOrigin; }
    int GetColumn() const { return m_ptOrigin.x; }
    DWORD GetOptions() const { return m_dwOptions; }

    static CFont* GetSharedFont() { return s_pNormalFont; }
    static CFont* GetSharedFont2() { return s_pBoldFont; }

    // The item tree. InsertItem appends item as the last child of parent (null
    // = the root) and takes ownership of it.
    COptionTreeItem* InsertItem(COptionTreeItem* item, COptionTreeItem* parent = nullptr);
    void DeleteItem(COptionTreeItem* item);
    void DeleteAllItems();
    BOOL EnumItems(COptionTreeItem* start, OptionTreeEnumProc proc, LPARAM user);
    COptionTreeItem* FindItem(int id);
    void ExpandAll();
    void NotifyAllItems(COptionTreeItem* start, int value);
    void SetSelectedMarks(COptionTreeItem* start, int flag);
    void PlaceAllItemWindows();
    void UpdateItemWindows(COptionTreeItem* start);
    void Relayout();
    void ClearLabelRects();
    CRect GetWidestLabelRect();

    // Shown rows (rebuilt by every paint of the list), focus and scrolling.
    void ClearVisibleList();
    void AddToVisibleList(COptionTreeItem* item);
    BOOL IsItemVisible(COptionTreeItem* item) const;
    COptionTreeItem* FindItemAtPoint(CPoint pt) const;
    int HitTest(CPoint pt) const;
    void SetFocusedItem(COptionTreeItem* item);
    COptionTreeItem* FocusFirst();
    COptionTreeItem* FocusLast();
    COptionTreeItem* FocusNext();
    COptionTreeItem* FocusPrev();
    void EnsureVisible(COptionTreeItem* item);
    void SetOriginOffset(int y) { m_ptOrigin.y = y; }
    void SetColumn(int x);

    // Options: 1 sets the bit, any other value clears it.
    void SetShowInfoPanel(int on);
    void SetDefaultInfoText(int on);
    void SetShadeMargin(int on);
    void SetShadeCategories(int on);
    void SetNotify(int on, CWnd* pWnd);
    int IsInfoPanelShown() const { return (m_dwOptions & OTO_INFO_PANEL) ? 1 : 0; }
    int IsDefaultInfoText() const { return (m_dwOptions & OTO_DEFAULT_INFO_TEXT) ? 1 : 0; }
    int IsNotify() const { return (m_dwOptions & OTO_NOTIFY) ? 1 : 0; }
    int IsShadeMargin() const { return (m_dwOptions & OTO_SHADE_MARGIN) ? 1 : 0; }
    int IsShadeCategories() const { return (m_dwOptions & OTO_SHADE_CATEGORIES) ? 1 : 0; }
    // While locked the list ignores mouse buttons and keys; the parent window is
    // disabled with it.
    void SetLocked(int on);
    int IsLocked() const { return m_bLocked; }

    // Sends WM_NOTIFY to the notify window; its result, or 0 when nothing was sent.
    LRESULT SendNotify(int code, COptionTreeItem* item);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnSysColorChange();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

private:
    void Layout(int width, int height);
    void RepaintNow();
    void SetOptionBit(DWORD bit, int on);
    COptionTreeItem* MoveFocus(COptionTreeItem* target, BOOL clearWhenNone);
    static void CreateSharedFonts();
    static void DeleteSharedFonts();

    DWORD m_dwOptions = 0;
    COptionTreeInfoPanel m_otInfo;
    COptionTreeItem m_otiRoot;
    COptionTreeItem* m_pFirstVisible = nullptr;
    COptionTreeItem* m_pLastVisible = nullptr;
    COptionTreeItem* m_pFocusedItem = nullptr;
    CPoint m_ptOrigin;
    COptionTreeList m_otlList;
    int m_bLocked = 0;
    int m_nItemCounter = 0;
    HWND m_hNotifyWnd = nullptr;

    static CFont* s_pNormalFont;
    static CFont* s_pBoldFont;
    static int s_nInstanceCount;
    // The live controls, so that a font change reaches every window still holding the old font.
    static COptionTree* s_pFirstTree;
    COptionTree* m_pNextTree = nullptr;
};
