#pragma once
// A row whose value is one image of a set, each with a text. Clicking the
// activated row's window opens the image popup at the mouse.
#include "afxcmn.h"

#include "propgrid/OptionTreeImagePopup.h"
#include "propgrid/OptionTreeWindowItem.h"

// The selected image's text is drawn right of it.
#define OTII_SHOW_TEXT 0x40000

class COptionTreeImageItem : public COptionTreeWindowItem<CWnd> {
public:
    COptionTreeImageItem();
    ~COptionTreeImageItem() override;

    int CreateWindowItem(DWORD dwOptions, int cx, int cy, int nColumns);
    void AddIcon(HICON hIcon, LPCSTR lpszText);
    void AddIconResource(LPCSTR lpszResource, LPCSTR lpszText);
    void AddIconResource(UINT nResource, LPCSTR lpszText) { AddIconResource(MAKEINTRESOURCE(nResource), lpszText); }
    void AddBitmap(CBitmap* pBitmap, COLORREF crMask, LPCSTR lpszText);
    void AddBitmapResource(LPCSTR lpszResource, COLORREF crMask, LPCSTR lpszText);
    void AddBitmapResource(UINT nResource, COLORREF crMask, LPCSTR lpszText) {
        AddBitmapResource(MAKEINTRESOURCE(nResource), crMask, lpszText);
    }

    int GetSelection() const { return m_nSelected; }
    // Any index is stored; one out of range reads "No selection made.".
    void SetSelection(int nIndex) { m_nSelected = nIndex; }
    void SetImageSize(int cx, int cy) { m_size = CSize(cx, cy); }
    CSize GetImageSize() const { return m_size; }
    void SetColumns(int nColumns) { m_nColumns = nColumns; }
    int TestOption(DWORD dwBits) const { return (m_dwOptions & dwBits) ? 1 : 0; }
    void SetOption(DWORD dwBits, int on);
    CImageList& GetImageList() { return m_images; }
    BOOL IsPopupOpen() const { return m_bPopupOpen; }

    void PaintValue(CDC* pDC, const RECT* rect);
    // A grey copy of the icon (black stays black), or NULL.
    static HICON MakeGreyIcon(HICON hIcon);
    // Draws the icon over the menu colour into a new bitmap of the image size;
    // destroys the icon.
    int DrawIconToBitmap(CDC* pDC, HICON hIcon, CBitmap* pBitmap);
    // The source embossed at (x, y): highlight one pixel down and right, shadow
    // over it. The source bitmap is changed.
    static void DrawEmbossedBitmap(CDC* pDC, int x, int y, int cx, int cy, CBitmap* pSource, int sx, int sy);

    void DrawValue(CDC* pDC, const RECT* valueRect) override;
    void ActivateWindow() override;

protected:
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnImageSelect(WPARAM wParam, LPARAM lParam);

    int m_nColumns = 0;
    CSize m_size;
    int m_nSelected = -1;
    CImageList m_images;
    DWORD m_dwOptions = 0;
    CStringArray m_texts;
    // From the button release that opens a popup to that popup's first
    // report: the focus losses in between are not the end of the edit.
    BOOL m_bPopupOpen = FALSE;

    DECLARE_MESSAGE_MAP()
};
