// CNewDockBar: the dock bar in the menu style's background.
#include "menu/newframes.h"
#include "menuimpl.h"

IMPLEMENT_DYNCREATE(CNewDockBar, CDockBar)

BEGIN_MESSAGE_MAP(CNewDockBar, CDockBar)
ON_WM_ERASEBKGND()
ON_WM_NCPAINT()
END_MESSAGE_MAP()

BOOL CNewDockBar::OnEraseBkgnd(CDC* pDC) {
    CBrush* brush = GetMenuStyleBrush();
    if (!brush) return CDockBar::OnEraseBkgnd(pDC);
    RECT bar, parent;
    GetWindowRect(&bar);
    ::GetWindowRect(::GetParent(m_hWnd), &parent);
    // The pattern starts at the parent's left edge, so that it runs on
    // unbroken from one bar of the parent to the next.
    RECT clip;
    pDC->GetClipBox(&clip);
    FillBrushFrom(pDC->GetSafeHdc(), clip, static_cast<HBRUSH>(brush->GetSafeHandle()),
                  POINT{parent.left - bar.left, 0});
    return TRUE;
}

void CNewDockBar::OnNcPaint() {
    CWindowDC dc(this);
    CRect rect, client;
    GetNonClientRects(rect, client);
    dc.ExcludeClipRect(&client);
    dc.IntersectClipRect(&rect);
    // The background first: the borders are drawn over it.
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    DrawBorders(&dc, rect);
}
