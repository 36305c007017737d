#pragma once
// The grid's windows paint into a bitmap of their client size and copy it to
// the screen in one go, so that rows and texts never flicker while they are
// rebuilt. Copies and releases everything when it goes out of scope.
#include <afxwin.h>

class COptionTreeMemDC : public CDC {
public:
    COptionTreeMemDC(CDC* target, const CRect& client);
    ~COptionTreeMemDC() override;
    COptionTreeMemDC(const COptionTreeMemDC&) = delete;
    COptionTreeMemDC& operator=(const COptionTreeMemDC&) = delete;

private:
    CDC* m_pTarget;
    CRect m_rcClient;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
};
