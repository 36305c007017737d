#pragma once
// Icon sets shared by all menus. Every icon takes three images in a row: the
// icon, a darkened copy (hot items) and a faded grey copy (disabled items),
// made once when the icon enters the set.
#include "afxwin.h"
#include "afxcmn.h"

class CNewMenuIcons : public CObject {
    DECLARE_DYNAMIC(CNewMenuIcons)
public:
    CNewMenuIcons();
    ~CNewMenuIcons() override;

    // 3 × the command's place (searching from the last), -1 when absent.
    virtual int FindIndex(UINT nID) const;
    // Loads the set again from its resource and remakes the copies.
    virtual void Reload();
    virtual BOOL LoadBitmap(HBITMAP hBitmap, int nWidth, int nHeight, const UINT* pID, COLORREF crTransparent);
    // Table: bitmap resource id, icon width, icon height, command ids ending with 0.
    virtual BOOL LoadToolBar(const WORD* pToolInfo, COLORREF crTransparent);
    virtual BOOL LoadToolBar(LPCTSTR lpszResourceName, HINSTANCE hInst);
    virtual BOOL IsSameBitmap(HBITMAP hBitmap, int nWidth, int nHeight, const UINT* pID) const;
    virtual BOOL IsSameTable(const WORD* pToolInfo, COLORREF crTransparent) const;
    virtual BOOL IsSameResource(LPCTSTR lpszResourceName, HINSTANCE hInst) const;
    virtual BOOL LoadBitmap(int nWidth, int nHeight, LPCTSTR lpszResourceName, HINSTANCE hInst);
    virtual int MakeDarkenedImage(HICON hIcon, int nIndex);
    virtual int MakeFadedImage(HICON hIcon, int nIndex);
    virtual BOOL BuildVariants();

    // Both accept a null set (then 0).
    int AddRef();
    // At 0 the set leaves the library-wide list and is deleted.
    int Release();
    void SetResourceName(LPCTSTR lpszResourceName);
    BOOL GetIconSize(int* pWidth, int* pHeight) const;
    CSize GetIconSize() const;

    LPCTSTR m_lpszResourceName = nullptr;
    HINSTANCE m_hInst = nullptr;
    HBITMAP m_hBitmap = nullptr;
    int m_nColors = 0;
    COLORREF m_crTransparent = CLR_INVALID;
    CImageList m_IconsList;
    CDWordArray m_IDs;
    int m_dwRefCount = 0;

protected:
    // The image list made anew for icons of that size.
    BOOL CreateList(int cx, int cy);
    // Replaces the image at nIndex with hIcon's pictures (colour, mask) or adds them at -1.
    int PutImage(HBITMAP hColor, HBITMAP hMask, int nIndex);
};

class CNewMenuBitmaps : public CNewMenuIcons {
    DECLARE_DYNAMIC(CNewMenuBitmaps)
public:
    CNewMenuBitmaps() = default;

    void Reload() override { RefreshVariants(); }
    void RefreshVariants();
    // Each returns the index of the new (or existing) icon's first image, -1 on failure.
    int AddBitmapResource(UINT nID, COLORREF crTransparent);
    int AddIcon(HICON hIcon, UINT nID = 0);
    int AddBitmap(CBitmap* pBitmap, COLORREF crTransparent);

    CDWordArray m_TransparentColors;

private:
    // The image list for a picture of that size: FALSE when the set holds icons of another size.
    BOOL FitList(int cx, int cy);
    // The two copies of the icon at image b appended.
    void AppendVariants(int b);
};

// The library-wide list of icon sets (oldest first); null until the first set
// is made, unless bCreate.
CObList* MenuIconSetList(BOOL bCreate);
// Empties and deletes the list (at exit).
void DeleteMenuIconSetList();
