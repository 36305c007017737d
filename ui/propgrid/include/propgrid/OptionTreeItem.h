#pragma once
// COptionTreeItem: one row of the option tree. It keeps the tree links, the
// texts, the row geometry, the marks and the colours, paints its row, and
// through its virtual slots lets the control drive a kind's value window.
//
// A kind is one object whose first base is its window class and whose second
// base is this class; its window is a child of the list window with the item's
// identifier, shown only while the item is active.
#include <afxwin.h>

// Function-like macros of windowsx.h that share names with the tree links.
#undef GetFirstChild
#undef GetNextSibling

class COptionTree;

// Kind codes (nothing reads them back; they name the kind for a person).
enum {
    OT_ITEM_PLAIN = 1,  // plain item and static item
    OT_ITEM_CHECKBOX = 2,
    OT_ITEM_COLOR = 3,
    OT_ITEM_COMBOBOX = 4,
    OT_ITEM_DATE = 5,
    OT_ITEM_EDIT = 6,
    OT_ITEM_IMAGE = 7,
    OT_ITEM_RADIO = 8,
    OT_ITEM_SPINNER = 9,
    OT_ITEM_FONT = 10,
    OT_ITEM_FILE = 11,
    OT_ITEM_IPADDRESS = 12,
};

class COptionTreeItem {
public:
    COptionTreeItem();
    COptionTreeItem(const COptionTreeItem&) = delete;
    COptionTreeItem& operator=(const COptionTreeItem&) = delete;

    // The slots, in this order; the base does nothing in each.
    // Draws the value for a row that is not top-level, clipped to valueRect.
    virtual void DrawValue(CDC* pDC, const RECT* valueRect);
    // Shows the value window at the value rectangle and gives it the focus.
    virtual void ActivateWindow();
    // Moves the value window to the value rectangle; hides it unless it has the focus.
    virtual void PlaceWindowHideInactive();
    // Moves the value window to the value rectangle.
    virtual void PlaceWindow();
    virtual void HideWindow();
    virtual void DestroyItemWindow();
    virtual void HideOnDeselect();
    virtual void OnReserved();
    // From COptionTree::NotifyAllItems (Expand passes the new expanded state).
    virtual void OnTreeNotify(int value);
    virtual ~COptionTreeItem();

    // Plain fields.
    void SetLabelText(CString text) { m_strLabel = text; }
    CString GetLabelText() const { return m_strLabel; }
    void SetInfoText(CString text) { m_strInfo = text; }
    CString GetInfoText() const { return m_strInfo; }
    void SetId(int id) { m_nId = id; }
    int GetId() const { return m_nId; }
    void SetParent(COptionTreeItem* parent) { m_pParent = parent; }
    COptionTreeItem* GetParent() const { return m_pParent; }
    void SetNextSibling(COptionTreeItem* next) { m_pNextSibling = next; }
    COptionTreeItem* GetNextSibling() const { return m_pNextSibling; }
    void SetFirstChild(COptionTreeItem* child) { m_pFirstChild = child; }
    COptionTreeItem* GetFirstChild() const { return m_pFirstChild; }
    void SetNextVisible(COptionTreeItem* next) { m_pNextVisible = next; }
    COptionTreeItem* GetNextVisible() const { return m_pNextVisible; }
    void SetTree(COptionTree* tree) { m_pTree = tree; }
    COptionTree* GetTree() const { return m_pTree; }
    CPoint GetLocation() const { return m_ptLocation; }
    // Where the value window goes (list client coordinates), set by each paint.
    CRect GetValueRect() const { return m_rcValue; }
    // Content coordinates (before the scroll offset); empty without children.
    CRect GetExpandBoxRect() const { return m_rcExpand; }
    void SetHeight(int height) { m_nHeight = height; }
    int GetHeight() const { return m_nHeight; }
    void SetLabelTextRect(CRect rect) { m_rcLabelText = rect; }
    CRect GetLabelTextRect() const { return m_rcLabelText; }
    void SetSelected(int selected) { m_bSelected = selected; }
    int IsSelected() const { return m_bSelected; }
    int IsExpanded() const { return m_bExpanded; }
    int IsActive() const { return m_bActive; }
    void SetReadOnly(int readOnly) { m_bReadOnly = readOnly; }
    int IsReadOnly() const { return m_bReadOnly; }
    void SetItemKind(int kind) { m_nItemKind = kind; }
    int GetItemKind() const { return m_nItemKind; }
    void SetLabelAtTop(int atTop) { m_bLabelAtTop = atTop; }
    int IsLabelAtTop() const { return m_bLabelAtTop; }
    void SetValueBackColor(COLORREF color) { m_crValueBack = color; }
    COLORREF GetValueBackColor() const { return m_crValueBack; }
    void SetValueTextColor(COLORREF color) { m_crValueText = color; }
    COLORREF GetValueTextColor() const { return m_crValueText; }
    void SetCategoryColor(COLORREF color) { m_crCategory = color; }
    COLORREF GetCategoryColor() const { return m_crCategory; }
    void SetLabelTextColor(COLORREF color) { m_crLabelText = color; }
    COLORREF GetLabelTextColor() const { return m_crLabelText; }
    void SetLabelBackColor(COLORREF color) { m_crLabelBack = color; }
    COLORREF GetLabelBackColor() const { return m_crLabelBack; }

    // Stores the expanded state and passes it to OnTreeNotify of this item and
    // every item below it; nothing outside a tree.
    void Expand(int flag);
    int IsTopLevel() const;
    // Own row plus, when expanded, the children's totals.
    int GetTotalHeight() const;
    // pt in content coordinates.
    int HitExpandBox(CPoint pt) const;
    // Starts an activation: the next CommitChanges may report a change.
    void Activate();
    // Ends the activation; the first call after Activate hides the window, sends
    // OTN_ITEM_CHANGED and places the windows again.
    void CommitChanges();
    // Paints this row and its expanded descendants; returns the height painted.
    int PaintRow(CDC* pDC, const RECT* client, int indent, int top);
    static void DrawExpandBox(HDC hdc, int left, int top, int expanded, int whiteFill);
    static int IsBlankText(const CString& text);
    // The text, or a shortened copy ending in "..." that fits width - margin.
    static CString FitTextWithEllipsis(CDC* pDC, const CString& text, int width, int margin);
    // 1-px lines in COLOR_BTNSHADOW.
    static void DrawHorzLine(CDC* pDC, int x, int y, int length);
    static void DrawVertLine(CDC* pDC, int x, int y, int length);

protected:
    // What a row whose value is a choice (files, an image) shows while nothing is chosen.
    static constexpr const char* kNoSelection = "No selection made.";

    // The drawing state the kinds share for their value text: shared font, value
    // text colour (grey when read-only or the control is disabled), value
    // background colour, transparent mode. Restored by RestoreValueDC.
    struct ValueDCState {
        CFont* font = nullptr;
        COLORREF text = 0;
        COLORREF back = 0;
        int mode = 0;
    };
    ValueDCState PrepareValueDC(CDC* pDC) const;
    static void RestoreValueDC(CDC* pDC, const ValueDCState& saved);
    // Whether the control that holds this item is enabled (FALSE outside a tree).
    BOOL IsTreeEnabled() const;
    // Whether hwnd lies inside the control that holds this item: a focus moving
    // there ends an edit, a focus leaving the tree does not.
    BOOL IsInTree(HWND hwnd) const;
    // Whether the value window should be greyed (read-only item or disabled control).
    BOOL IsGreyed() const { return m_bReadOnly || !IsTreeEnabled(); }

private:
    CString m_strLabel;
    CString m_strInfo;
    int m_nId = 0;
    COptionTreeItem* m_pParent = nullptr;
    COptionTreeItem* m_pNextSibling = nullptr;
    COptionTreeItem* m_pFirstChild = nullptr;
    COptionTreeItem* m_pNextVisible = nullptr;
    CRect m_rcExpand;
    COptionTree* m_pTree = nullptr;
    CPoint m_ptLocation;
    CRect m_rcValue;
    int m_bCommitted = 0;
    int m_nHeight = 21;
    CRect m_rcLabelText;
    int m_bSelected = 0;
    int m_bExpanded = 0;
    int m_bActive = 0;
    int m_bReadOnly = 0;
    int m_nItemKind = OT_ITEM_PLAIN;
    int m_bLabelAtTop = 0;
    COLORREF m_crValueBack;
    COLORREF m_crValueText;
    COLORREF m_crCategory;
    COLORREF m_crLabelText;
    COLORREF m_crLabelBack;
};
