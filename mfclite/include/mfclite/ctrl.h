/*
 * Wraps six standard Windows controls so that a method call becomes a message to the window in
 * m_hWnd, or a scroll bar API call, made synchronously. Nearly all state lives in the control
 * itself, so most methods need an existing window and may be mixed freely with direct messages.
 * The exceptions are the button's stored check state and the list box's tooltip tracking. Traffic
 * in the other direction arrives in OnChildNotify, and derived classes override the virtual
 * drawing and measuring members to answer it. Text goes through the ANSI message calls, so its
 * lengths and positions count in the ANSI code page.
 */
#pragma once
// The standard controls: buttons, statics, edits, list boxes, combo boxes and
// scroll bars.
//
// Each member sends the control's own message and returns its answer as it
// comes. The owner-draw members (DrawItem, MeasureItem, CompareItem,
// DeleteItem) are reached through reflection: the parent's WM_DRAWITEM and
// its kin come back to the control's object through OnChildNotify, from the
// parent's base handler (CWnd::OnDrawItem and its kin).

class CToolTipCtrl;

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() : m_nCheck(BST_UNCHECKED) {}

    virtual BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // A set of BST_ bits: the check state in the two lowest, with pushed and focus flags above.
    // Mask it before comparing with BST_CHECKED.
    UINT GetState() const { return static_cast<UINT>(::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0)); }
    // Changes only the pressed look; the check state stays as it was.
    void SetState(BOOL bHighlight) { ::SendMessageA(m_hWnd, BM_SETSTATE, bHighlight, 0); }
    // Push and owner-drawn buttons keep no check state of their own (Wine
    // ignores BM_SETCHECK on them), so the object keeps it: SetCheck stores
    // the state and sends BM_SETCHECK; GetCheck answers from the control for
    // check boxes and radio buttons, and from the object for the others.
    int GetCheck() const;
    void SetCheck(int nCheck);
    // The low byte of the window style: the button type and its BS_ flags.
    UINT GetButtonStyle() const { return static_cast<UINT>(::GetWindowLongA(m_hWnd, GWL_STYLE)) & 0xFF; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) {
        ::SendMessageA(m_hWnd, BM_SETSTYLE, nStyle, bRedraw);
    }
    // Returns the icon the button showed before, or null. The button does not take ownership, so
    // the caller destroys its icons once they are no longer shown.
    HICON SetIcon(HICON hIcon) {
        return reinterpret_cast<HICON>(
            ::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
    }
    HICON GetIcon() const {
        return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0));
    }
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(
            ::SendMessageA(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(::SendMessageA(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
    }

    // Called for an owner-drawn button (BS_OWNERDRAW); the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    int m_nCheck;
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() {}

    // The default id 0xffff is the low word of IDC_STATIC (-1), the usual id of labels that are
    // not looked up by id.
    virtual BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID = 0xffff);

    // STM_SETICON takes the handle in wParam and no image type, unlike the STM_SETIMAGE used for
    // bitmaps. The previous icon is returned.
    HICON SetIcon(HICON hIcon) {
        return reinterpret_cast<HICON>(
            ::SendMessageA(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
    }
    HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, STM_GETICON, 0, 0)); }
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(
            ::SendMessageA(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(::SendMessageA(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() {}

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL CanUndo() const { return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_CANUNDO, 0, 0)); }
    int GetLineCount() const { return static_cast<int>(::SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
    // The control sets this flag when the user changes the text; it stays set until it is cleared,
    // for example with SetModify(FALSE) after saving.
    BOOL GetModify() const { return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_GETMODIFY, 0, 0)); }
    void SetModify(BOOL bModified = TRUE) { ::SendMessageA(m_hWnd, EM_SETMODIFY, bModified, 0); }
    void GetRect(LPRECT lpRect) const {
        ::SendMessageA(m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect));
    }
    // Works on multiline edits only; a single-line edit ignores the message.
    void SetRect(LPCRECT lpRect) { ::SendMessageA(m_hWnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
    // The start is in the low word and the end, one past the last selected character, in the high
    // word: characters 2 to 4 give 0x00050002. Positions above 65535 do not fit, which the form
    // with two int references avoids.
    DWORD GetSel() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, EM_GETSEL, 0, 0)); }
    void GetSel(int& nStartChar, int& nEndChar) const;
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    // The line's text, not terminated; nMaxLength bytes at most.
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
    // Limits what the user can type, not text already present or set by the program. 0 selects the
    // control's own maximum instead of forbidding input.
    void LimitText(int nChars = 0) { ::SendMessageA(m_hWnd, EM_LIMITTEXT, nChars, 0); }
    void SetLimitText(UINT nMax) { ::SendMessageA(m_hWnd, EM_SETLIMITTEXT, nMax, 0); }
    UINT GetLimitText() const { return static_cast<UINT>(::SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
    // -1 asks for the line holding the caret, or the start of the selection when there is one.
    int LineFromChar(int nIndex = -1) const {
        return static_cast<int>(::SendMessageA(m_hWnd, EM_LINEFROMCHAR, nIndex, 0));
    }
    // The character index at which the line starts; -1 means the caret's line. The result is -1
    // when the line does not exist.
    int LineIndex(int nLine = -1) const {
        return static_cast<int>(::SendMessageA(m_hWnd, EM_LINEINDEX, nLine, 0));
    }
    int LineLength(int nLine = -1) const {
        return static_cast<int>(::SendMessageA(m_hWnd, EM_LINELENGTH, nLine, 0));
    }
    // The message takes columns in wParam and lines in lParam, hence the swapped order. Both are
    // relative amounts, and negative lines scroll up.
    void LineScroll(int nLines, int nChars = 0) { ::SendMessageA(m_hWnd, EM_LINESCROLL, nChars, nLines); }
    // For a single-line edit the answer is the index of the first visible character instead.
    int GetFirstVisibleLine() const {
        return static_cast<int>(::SendMessageA(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0));
    }
    // With nothing selected the text is inserted at the caret. With the default bCanUndo the user
    // cannot undo the replacement.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
        ::SendMessageA(m_hWnd, EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) {
        return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_SETREADONLY, bReadOnly, 0));
    }
    // The BYTE cast stops sign extension: a signed char 0xB7 would otherwise arrive as 0xFFFFFFB7.
    // 0 removes the mask and shows the text.
    void SetPasswordChar(TCHAR ch) { ::SendMessageA(m_hWnd, EM_SETPASSWORDCHAR, static_cast<BYTE>(ch), 0); }
    TCHAR GetPasswordChar() const {
        return static_cast<TCHAR>(::SendMessageA(m_hWnd, EM_GETPASSWORDCHAR, 0, 0));
    }
    // Both flags are sent, so the two margins always change together. Left 4 and right 6 travel as
    // 0x00060004, and each is cut to 16 bits.
    void SetMargins(UINT nLeft, UINT nRight) {
        ::SendMessageA(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(nLeft, nRight));
    }
    // Packed as SetMargins sends it: left in the low word, right in the high word.
    DWORD GetMargins() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, EM_GETMARGINS, 0, 0)); }
    void EmptyUndoBuffer() { ::SendMessageA(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0); }
    BOOL Undo() { return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_UNDO, 0, 0)); }
    // Deletes the selection without touching the clipboard; Cut also puts it there.
    void Clear() { ::SendMessageA(m_hWnd, WM_CLEAR, 0, 0); }
    void Copy() { ::SendMessageA(m_hWnd, WM_COPY, 0, 0); }
    void Cut() { ::SendMessageA(m_hWnd, WM_CUT, 0, 0); }
    void Paste() { ::SendMessageA(m_hWnd, WM_PASTE, 0, 0); }
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() {}
    ~CListBox() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCount() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0)); }
    int GetHorizontalExtent() const {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_GETHORIZONTALEXTENT, 0, 0));
    }
    // The list box does not work this out from its items. The caller measures the widest one in
    // pixels and sets it, or long items cannot be scrolled into view.
    void SetHorizontalExtent(int cxExtent) { ::SendMessageA(m_hWnd, LB_SETHORIZONTALEXTENT, cxExtent, 0); }
    int GetTopIndex() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETTOPINDEX, 0, 0)); }
    int SetTopIndex(int nIndex) {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_SETTOPINDEX, nIndex, 0));
    }
    // LB_ERR (-1) on failure, which looks the same as a stored value of -1.
    DWORD_PTR GetItemData(int nIndex) const {
        return static_cast<DWORD_PTR>(::SendMessageA(m_hWnd, LB_GETITEMDATA, nIndex, 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, LB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData)));
    }
    // A bad index gives LB_ERR cast to a pointer, with every bit set, so a null test does not
    // catch the failure.
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    // The control stores just the pointer value. Whoever set it must free the object, for instance
    // in DeleteItem.
    int SetItemDataPtr(int nIndex, void* pData) {
        return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
    }
    int GetItemRect(int nIndex, LPRECT lpRect) const {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, LB_GETITEMRECT, nIndex, reinterpret_cast<LPARAM>(lpRect)));
    }
    // Positive when the item is selected, 0 when not and LB_ERR (-1) for a bad index, so a plain
    // truth test would take an error for a selection.
    int GetSel(int nIndex) const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETSEL, nIndex, 0)); }
    // The message carries no buffer size, so the buffer must hold GetTextLen(nIndex) + 1
    // characters. An owner-drawn list without LBS_HASSTRINGS copies the item's data value instead
    // of text.
    int GetText(int nIndex, LPTSTR lpszBuffer) const {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, LB_GETTEXT, nIndex, reinterpret_cast<LPARAM>(lpszBuffer)));
    }
    void GetText(int nIndex, CString& rString) const;
    int GetTextLen(int nIndex) const {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_GETTEXTLEN, nIndex, 0));
    }
    // The index matters only with LBS_OWNERDRAWVARIABLE; otherwise all items share one height and
    // 0 is passed.
    int GetItemHeight(int nIndex) const {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_GETITEMHEIGHT, nIndex, 0));
    }
    int SetItemHeight(int nIndex, UINT cyItemHeight) {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0)));
    }
    // The item nearest the point (client coordinates); bOutside is TRUE when
    // the point lies outside every item.
    UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;
    int GetCaretIndex() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETCARETINDEX, 0, 0)); }
    // bScroll reads differently from what one expects: TRUE is content with a partly visible item,
    // while FALSE scrolls until it is fully visible.
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE) {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_SETCARETINDEX, nIndex, MAKELONG(bScroll, 0)));
    }

    // Single-selection list boxes.
    int GetCurSel() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0)); }
    // -1 clears the selection and returns LB_ERR although nothing failed. The parent gets no
    // LBN_SELCHANGE, so the caller updates whatever depends on the selection.
    int SetCurSel(int nSelect) { return static_cast<int>(::SendMessageA(m_hWnd, LB_SETCURSEL, nSelect, 0)); }
    // Multiple-selection list boxes.
    int SetSel(int nIndex, BOOL bSelect = TRUE) {
        // Here the flag goes in wParam and the index in lParam, the reverse of most list box
        // messages. Index -1 applies the flag to every item.
        return static_cast<int>(::SendMessageA(m_hWnd, LB_SETSEL, bSelect, nIndex));
    }
    // LB_ERR for a single-selection list box, so test for a negative value before using it as an
    // array size.
    int GetSelCount() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETSELCOUNT, 0, 0)); }
    // rgIndex must have room for nMaxItems ints; the result is how many were filled in.
    int GetSelItems(int nMaxItems, LPINT rgIndex) const {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, LB_GETSELITEMS, nMaxItems, reinterpret_cast<LPARAM>(rgIndex)));
    }
    int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);
    int GetAnchorIndex() const { return static_cast<int>(::SendMessageA(m_hWnd, LB_GETANCHORINDEX, 0, 0)); }
    void SetAnchorIndex(int nIndex) { ::SendMessageA(m_hWnd, LB_SETANCHORINDEX, nIndex, 0); }

    // In a sorted list the item lands wherever the order puts it, so pass the returned index, not
    // the count, to SetItemData. Negative results are LB_ERR or LB_ERRSPACE.
    int AddString(LPCTSTR lpszItem) {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)));
    }
    // Returns the number of items left. Later items move down by one, so a loop that deletes
    // several should run from the highest index to the lowest.
    int DeleteString(UINT nIndex) {
        return static_cast<int>(::SendMessageA(m_hWnd, LB_DELETESTRING, nIndex, 0));
    }
    // -1 appends at the end. Unlike AddString this does not sort, even with LBS_SORT.
    int InsertString(int nIndex, LPCTSTR lpszItem) {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, LB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszItem)));
    }
    void ResetContent() { ::SendMessageA(m_hWnd, LB_RESETCONTENT, 0, 0); }
    // Matches the start of an item without regard to case: "ab" finds "Abc". The search begins
    // after nStartAfter and wraps round to the top; -1 searches from the first item.
    int FindString(int nStartAfter, LPCTSTR lpszItem) const {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, LB_FINDSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszItem)));
    }
    // Like FindString, but the whole item must match, still ignoring case.
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, LB_FINDSTRINGEXACT, nIndexStart, reinterpret_cast<LPARAM>(lpszFind)));
    }
    // Searches by prefix as FindString does and selects the match. With no match it returns LB_ERR
    // and the selection stays. For single-selection list boxes.
    int SelectString(int nStartAfter, LPCTSTR lpszItem) {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, LB_SELECTSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszItem)));
    }

    // Owner-drawn list boxes; the defaults do nothing (CompareItem: equal).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // Answers WM_COMPAREITEM for a sorted owner-drawn list without strings: -1, 0 or 1 as the
    // first item sorts before, equal to or after the second.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

    // Tooltips for parts of the list: the list keeps a tooltip control of its
    // own. For every mouse message of the list that passes PreTranslateMessage,
    // OnToolHitTest names the tool under the mouse (filling in hwnd, uId, rect,
    // the flags and the text, LPSTR_TEXTCALLBACK to be asked with TTN_NEEDTEXT);
    // when that changes, the tooltip's one tool is replaced by it, and the
    // message is relayed to the tooltip.
    BOOL EnableToolTips(BOOL bEnable = TRUE);
    // The tool's id, or -1 when the point is on no tool; the default has none.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    BOOL MakeToolTip();
    void FilterToolTipMessage(MSG* pMsg);

    // A pointer, because the class is only forward-declared here; null until a tooltip control
    // exists.
    CToolTipCtrl* m_pToolTip = nullptr;
    BOOL m_bToolTips = FALSE;
    // The id last hit; -1 stands for no tool, the same value OnToolHitTest returns for it.
    INT_PTR m_nLastHit = -1;
    HWND m_hToolWnd = nullptr;  // the current tool, when m_nLastHit is not -1
    // A tooltip identifies a tool by its window and id together, so this is needed with m_hToolWnd
    // to name the tool again.
    UINT_PTR m_nToolId = 0;
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() {}

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetCount() const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETCOUNT, 0, 0)); }
    int GetCurSel() const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETCURSEL, 0, 0)); }
    // -1 removes the selection and empties the edit field. No CBN_SELCHANGE reaches the parent, so
    // a handler that should react must be called separately.
    int SetCurSel(int nSelect) { return static_cast<int>(::SendMessageA(m_hWnd, CB_SETCURSEL, nSelect, 0)); }
    // Packed like CEdit::GetSel, with the start in the low word and the end in the high word.
    DWORD GetEditSel() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, CB_GETEDITSEL, 0, 0)); }
    // Restricts typing only: choosing a longer item from the list still puts its full text in the
    // edit field.
    BOOL LimitText(int nMaxChars) {
        return static_cast<BOOL>(::SendMessageA(m_hWnd, CB_LIMITTEXT, nMaxChars, 0));
    }
    // -1 as start removes the selection; -1 as end selects to the end of the text.
    BOOL SetEditSel(int nStartChar, int nEndChar) {
        // MAKELONG keeps 16 bits of each value, so -1 travels as 0xFFFF, which the control reads
        // as -1 again.
        return static_cast<BOOL>(::SendMessageA(m_hWnd, CB_SETEDITSEL, 0, MAKELONG(nStartChar, nEndChar)));
    }
    DWORD_PTR GetItemData(int nIndex) const {
        return static_cast<DWORD_PTR>(::SendMessageA(m_hWnd, CB_GETITEMDATA, nIndex, 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, CB_SETITEMDATA, nIndex, static_cast<LPARAM>(dwItemData)));
    }
    // As in CListBox, a failure arrives as a pointer with every bit set, not as null.
    void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
    int SetItemDataPtr(int nIndex, void* pData) {
        return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
    }
    // The buffer must hold GetLBTextLen(nIndex) + 1 characters, as the message has no size to
    // check against.
    int GetLBText(int nIndex, LPTSTR lpszText) const {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, CB_GETLBTEXT, nIndex, reinterpret_cast<LPARAM>(lpszText)));
    }
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_GETLBTEXTLEN, nIndex, 0));
    }
    // Index -1 sets the height of the selection field; 0 sets that of the list items, unless the
    // style is CBS_OWNERDRAWVARIABLE, where each index has its own.
    int SetItemHeight(int nIndex, UINT cyItemHeight) {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0)));
    }
    int GetItemHeight(int nIndex) const {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_GETITEMHEIGHT, nIndex, 0));
    }
    // A minimum in pixels: the list is never narrower than the combo box itself, so a small value
    // has no visible effect.
    int SetDroppedWidth(UINT nWidth) {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_SETDROPPEDWIDTH, nWidth, 0));
    }
    int GetDroppedWidth() const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETDROPPEDWIDTH, 0, 0)); }
    // The rectangle is in screen coordinates, so convert it before using it with a window's client
    // area.
    void GetDroppedControlRect(LPRECT lprect) const {
        ::SendMessageA(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect));
    }
    BOOL GetDroppedState() const {
        return static_cast<BOOL>(::SendMessageA(m_hWnd, CB_GETDROPPEDSTATE, 0, 0));
    }
    void ShowDropDown(BOOL bShowIt = TRUE) { ::SendMessageA(m_hWnd, CB_SHOWDROPDOWN, bShowIt, 0); }
    int GetTopIndex() const { return static_cast<int>(::SendMessageA(m_hWnd, CB_GETTOPINDEX, 0, 0)); }
    int SetTopIndex(int nIndex) {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_SETTOPINDEX, nIndex, 0));
    }

    // With CBS_SORT the returned index depends on the order; use it for SetItemData on the new
    // item.
    int AddString(LPCTSTR lpszString) {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)));
    }
    int DeleteString(UINT nIndex) {
        return static_cast<int>(::SendMessageA(m_hWnd, CB_DELETESTRING, nIndex, 0));
    }
    // -1 appends, and the position is kept as given even with CBS_SORT.
    int InsertString(int nIndex, LPCTSTR lpszString) {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, CB_INSERTSTRING, nIndex, reinterpret_cast<LPARAM>(lpszString)));
    }
    // Also empties the edit field, so read any typed text first if it must survive a refill.
    void ResetContent() { ::SendMessageA(m_hWnd, CB_RESETCONTENT, 0, 0); }
    int FindString(int nStartAfter, LPCTSTR lpszString) const {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, CB_FINDSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszString)));
    }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, CB_FINDSTRINGEXACT, nIndexStart, reinterpret_cast<LPARAM>(lpszFind)));
    }
    // A prefix match, as in FindString; the item found is selected and its text copied to the edit
    // field. With no match both stay unchanged.
    int SelectString(int nStartAfter, LPCTSTR lpszString) {
        return static_cast<int>(
            ::SendMessageA(m_hWnd, CB_SELECTSTRING, nStartAfter, reinterpret_cast<LPARAM>(lpszString)));
    }
    // The four clipboard messages act on the edit field, so they do nothing for a CBS_DROPDOWNLIST
    // combo box.
    void Clear() { ::SendMessageA(m_hWnd, WM_CLEAR, 0, 0); }
    void Copy() { ::SendMessageA(m_hWnd, WM_COPY, 0, 0); }
    void Cut() { ::SendMessageA(m_hWnd, WM_CUT, 0, 0); }
    void Paste() { ::SendMessageA(m_hWnd, WM_PASTE, 0, 0); }

    // Owner-drawn combo boxes; the defaults do nothing (CompareItem: equal).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// A scroll bar control; WM_HSCROLL and WM_VSCROLL handlers receive it from its parent.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() {}

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // SB_CTL says that m_hWnd is itself the scroll bar, not a window with bars on its frame. A
    // result of 0 may be a position or a failure.
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    // Returns the previous position. The control does not move its thumb after a user's scroll, so
    // the parent's WM_HSCROLL or WM_VSCROLL handler has to call this, or the thumb springs back.
    int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
    void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const {
        ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos);
    }
    void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
        ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
    }
};
