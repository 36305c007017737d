/*
 * Gives a paint handler an off-screen bitmap to draw on: construction selects it, and destruction
 * copies the client rectangle to the target DC and reselects the old bitmap.
 */
#include "propgrid/OptionTreeMemDC.h"

COptionTreeMemDC::COptionTreeMemDC(CDC* target, const CRect& client) : m_pTarget(target), m_rcClient(client) {
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, client.Width(), client.Height());
    m_pOldBitmap = SelectObject(&m_bitmap);
}

COptionTreeMemDC::~COptionTreeMemDC() {
    m_pTarget->BitBlt(m_rcClient.left, m_rcClient.top, m_rcClient.Width(), m_rcClient.Height(), this,
                      m_rcClient.left, m_rcClient.top, SRCCOPY);
    if (m_pOldBitmap) SelectObject(m_pOldBitmap);
}
