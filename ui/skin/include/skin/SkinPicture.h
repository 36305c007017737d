#pragma once
// A picture from a file or a resource, drawn scaled with its aspect ratio kept
// and centred on a background colour.
#include <skin/SkinHost.h>
#include "afxwin.h"

class CSkinPicture : public CStatic, public SkinControlIdentity {
    DECLARE_DYNAMIC(CSkinPicture)
public:
    CSkinPicture();

    // Loads a BMP, JPEG or GIF file (not redrawn: the caller calls DrawImage).
    // A missing file leaves a blank 100 x 100 picture, redrawn, and FALSE.
    BOOL SetImageFile(CString strPath);
    // From the resource module; not redrawn.
    BOOL SetBitmapId(UINT nID);
    // Not repainted.
    void SetBkColor(COLORREF crBk);
    COLORREF GetBkColor() const { return m_crBk; }
    // Draws at once.
    void DrawImage();
    CSize GetImageSize() const { return CSize(m_nWidth, m_nHeight); }

protected:
    void Draw(CDC* pDC);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    CBitmap m_bitmap;
    COLORREF m_crBk = RGB(255, 255, 255);
    CBrush m_brBk;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
