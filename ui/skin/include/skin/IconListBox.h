#pragma once
// An owner-drawn list box whose items carry an icon from an image list and a
// small record: two free words, the image index and a disabled flag.
#include <skin/SkinHost.h>
#include "afxcmn.h"

// The record of one item; the list box makes and frees it.
struct IconListItem {
    int nWord0;
    int nWord1;
    int nImage;  // -1: none
    int nFlags;  // bit 0: disabled
};

// Masks of SetItemInfo.
enum : int {
    ILI_WORD0 = 0x1,
    ILI_WORD1 = 0x2,
    ILI_IMAGE = 0x4,
    ILI_FLAGS = 0x8,
};
#define ILI_DISABLED 0x1

class CIconListBox : public CListBox, public SkinControlIdentity {
    DECLARE_DYNAMIC(CIconListBox)
public:
    CIconListBox() = default;

    // Items; each keeps the record in step with the list.
    int AddString(LPCTSTR lpszText, int nImage);
    int InsertString(int nIndex, LPCTSTR lpszText, int nImage);
    int DeleteString(int nIndex);
    int ReplaceString(int nIndex, LPCTSTR lpszText, int nImage);
    void ResetContent();

    // Sets the fields that nMask names, making a zeroed record for an item
    // without one. -1, with nothing changed, for an index outside the list.
    int SetItemInfo(int nIndex, int nWord0, int nWord1, int nImage, int nFlags, int nMask);
    int SetItemWord0(int nIndex, int nValue) { return SetItemInfo(nIndex, nValue, 0, 0, 0, ILI_WORD0); }
    int SetItemWord1(int nIndex, int nValue) { return SetItemInfo(nIndex, 0, nValue, 0, 0, ILI_WORD1); }
    // -1 when the item has no record.
    int GetItemWord0(int nIndex) const;
    int GetItemWord1(int nIndex) const;
    int SetItemImage(int nIndex, int nImage, BOOL bRepaint);
    void GetItemImage(int nIndex, int* pImage) const;
    void EnableItem(int nIndex, BOOL bEnable, BOOL bRepaint);
    BOOL IsItemEnabled(int nIndex) const;

    // Moves an item with its text and all four fields. -1, with nothing
    // changed, when either index lies outside the list.
    int MoveItem(int nFrom, int nTo, BOOL bSelect);
    // Each returns the index unchanged when the item is already at that end.
    int MoveUp(int nIndex, BOOL bSelect);
    int MoveDown(int nIndex, BOOL bSelect);
    int MoveToTop(int nIndex, BOOL bSelect);
    int MoveToBottom(int nIndex, BOOL bSelect);

    // The caller owns the image list; it must outlive the list's drawing.
    void SetImageList(CImageList* pImageList);
    // 0, 1 or 2: the focus rectangle and text background around the whole
    // item, the text area or the text; other values are ignored.
    void SetFocusStyle(int nStyle, BOOL bRepaint);
    int GetFocusStyle() const { return m_nFocusStyle; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    // Drawing hooks a subclass may replace.
    virtual void DrawTextBackground(int nIndex, CDC* pDC, const RECT& rcItem, const RECT& rcArea,
                                    BOOL bDisabled, BOOL bSelected, COLORREF crBack);
    virtual void DrawIconBackground(int nIndex, CDC* pDC, const RECT& rcItem, const RECT& rcIconArea,
                                    BOOL bDisabled, BOOL bSelected, COLORREF crBack);
    virtual void DrawIcon(int nIndex, CDC* pDC, const RECT& rcItem, const RECT& rcIconArea, int nImage,
                          BOOL bDisabled, BOOL bSelected);

protected:
    IconListItem* RecordOf(int nIndex) const;
    void FreeRecord(int nIndex);
    // The text's height for DrawText with word breaks in a rectangle nWidth wide.
    CRect MeasureText(CDC* pDC, const CString& strText, int nWidth) const;

    afx_msg void OnDestroy();
    // A double click on a disabled item goes no further than the list.
    afx_msg BOOL OnDblClk();
    DECLARE_MESSAGE_MAP()

    BYTE m_nFocusStyle = 0;
    CImageList* m_pImageList = nullptr;
    int m_cxIcon = 0;
    int m_cyIcon = 0;
};
