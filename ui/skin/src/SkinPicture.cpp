/*
 * Shows a bitmap centred on a solid background, scaled with its proportions kept. SetImageFile and
 * SetBitmapId fill m_bitmap together with m_nWidth and m_nHeight, and Draw relies on the three
 * agreeing. OnPaint and DrawImage both end in Draw. A successful load does not repaint by itself,
 * so DrawImage or an invalidation has to follow it.
 */
#include <skin/SkinPicture.h>

#include <skin/SkinImage.h>

IMPLEMENT_DYNAMIC(CSkinPicture, CStatic)

BEGIN_MESSAGE_MAP(CSkinPicture, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSkinPicture::CSkinPicture() {
    m_brBk.CreateSolidBrush(m_crBk);
}

BOOL CSkinPicture::SetImageFile(CString strPath) {
    // The window must exist: its DC is the model for the placeholder bitmap.
    if (m_hWnd == nullptr) return FALSE;
    CClientDC dc(this);
    if (dc.m_hDC == nullptr) return FALSE;
    if (::GetFileAttributesA(strPath) != INVALID_FILE_ATTRIBUTES) {
        SIZE size = {};
        if (!LoadImageFile(strPath, m_bitmap, &size)) return FALSE;
        m_nWidth = size.cx;
        m_nHeight = size.cy;
        return TRUE;
    }
    // A missing picture shows as a blank square, so the user sees where it belongs.
    m_bitmap.DeleteObject();
    if (m_bitmap.CreateCompatibleBitmap(&dc, 100, 100)) {
        CDC dcMem;
        if (dcMem.CreateCompatibleDC(&dc)) {
            HGDIOBJ hOld = ::SelectObject(dcMem, m_bitmap.m_hObject);
            dcMem.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
            ::SelectObject(dcMem, hOld);
        }
        m_nWidth = m_nHeight = 100;
    } else {
        m_nWidth = m_nHeight = 0;
    }
    DrawImage();
    // FALSE tells the caller the file was missing, although a placeholder is now shown.
    return FALSE;
}

BOOL CSkinPicture::SetBitmapId(UINT nID) {
    m_bitmap.DeleteObject();
    // The size is cleared first, so after a failed load Draw paints only the background.
    m_nWidth = m_nHeight = 0;
    if (!m_bitmap.LoadBitmap(nID)) return FALSE;
    BITMAP bm;
    m_bitmap.GetBitmap(&bm);
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight;
    return TRUE;
}

void CSkinPicture::SetBkColor(COLORREF crBk) {
    m_crBk = crBk;
    // A CBrush must let go of its old handle before it can take a new one.
    m_brBk.DeleteObject();
    m_brBk.CreateSolidBrush(crBk);
}

void CSkinPicture::DrawImage() {
    if (m_hWnd == nullptr) return;
    CClientDC dc(this);
    Draw(&dc);
}

void CSkinPicture::OnPaint() {
    CPaintDC dc(this);
    Draw(&dc);
}

void CSkinPicture::Draw(CDC* pDC) {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillRect(&rc, &m_brBk);
    // Before any image there is nothing to scale (and 0 / 0 to avoid).
    if (m_bitmap.m_hObject == nullptr || m_nWidth <= 0 || m_nHeight <= 0) return;

    rc.InflateRect(1, 1);
    const int w = rc.Width(), h = rc.Height();
    CRect rcDest;
    // The picture's longer side fills the control. For a 98 x 98 client, inflated to 100 x 100, a
    // 200 x 100 picture has ratio 0.5 and nHalf 25, so it runs from y 25 to 75.
    if (m_nHeight < m_nWidth) {
        const double ratio = static_cast<double>(m_nHeight) / m_nWidth;
        const int nHalf = static_cast<int>((w / 2) * ratio);
        const int nCentre = h / 2;
        rcDest.SetRect(rc.left, nCentre - nHalf, rc.right, nCentre + nHalf);
    } else {
        const double ratio = static_cast<double>(m_nWidth) / m_nHeight;
        const int nHalf = static_cast<int>((h / 2) * ratio);
        const int nCentre = w / 2;
        rcDest.SetRect(nCentre - nHalf, rc.top, nCentre + nHalf, rc.bottom);
    }
    CDC dcMem;
    if (!dcMem.CreateCompatibleDC(pDC)) return;
    HGDIOBJ hOld = ::SelectObject(dcMem, m_bitmap.m_hObject);
    // When shrinking, this mode drops surplus rows and columns instead of merging their colours.
    pDC->SetStretchBltMode(COLORONCOLOR);
    pDC->StretchBlt(rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), &dcMem, 0, 0, m_nWidth,
                    m_nHeight, SRCCOPY);
    ::SelectObject(dcMem, hOld);
}
