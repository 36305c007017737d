/*
 * Shows a picture in a popup window that goes away on a timer, a key press or a mouse click. One
 * static pointer tracks the splash on screen: ShowSplash sets it, the destructor clears it, and
 * the message filter and HideSplash reach the window through it. ShowSplash refuses to run until
 * EnableSplash has switched it on.
 */
#include "LogoSplashWnd.h"

#include <new>

BOOL CLogoSplashWnd::enabled = FALSE;
CLogoSplashWnd* CLogoSplashWnd::current = nullptr;

namespace {
const UINT_PTR kCloseTimer = 1;
}

BEGIN_MESSAGE_MAP(CLogoSplashWnd, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

void CLogoSplashWnd::EnableSplash(BOOL bEnable) {
    enabled = bEnable;
}

CLogoSplashWnd::~CLogoSplashWnd() {
    if (current == this) current = nullptr;
}

// The window owns its object, so a splash must come from the heap. Destroying the window ends
// here, and the destructor then clears the static pointer.
void CLogoSplashWnd::PostNcDestroy() {
    delete this;
}

BOOL CLogoSplashWnd::ShowSplash(CWnd* pParent, LPCSTR picturePath, UINT milliseconds) {
    if (!enabled || current) return FALSE;
    CLogoSplashWnd* pSplash = new (std::nothrow) CLogoSplashWnd;
    if (!pSplash) return FALSE;
    current = pSplash;
    // The picture is loaded first because its size becomes the window's. On failure the delete
    // also resets the static pointer, so a later call can try again.
    if (!pSplash->picture.LoadFromFile(picturePath)) {
        delete pSplash;
        return FALSE;
    }
    LPCSTR windowClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    if (!pSplash->CreateEx(0, windowClass, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, pSplash->picture.GetWidth(),
                           pSplash->picture.GetHeight(), pParent ? pParent->GetSafeHwnd() : nullptr,
                           nullptr)) {
        // No window was made, so PostNcDestroy will not delete it.
        delete pSplash;
        return FALSE;
    }
    pSplash->CenterWindow();
    // Paints at once, without waiting for the message loop to run.
    pSplash->UpdateWindow();
    pSplash->SetTimer(kCloseTimer, milliseconds, nullptr);
    return TRUE;
}

BOOL CLogoSplashWnd::PreTranslateAppMessage(MSG* pMsg) {
    if (!current || !current->GetSafeHwnd() || !pMsg) return FALSE;
    switch (pMsg->message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
            HideSplash();
            return TRUE;
        default:
            return FALSE;
    }
}

void CLogoSplashWnd::HideSplash() {
    if (current && current->GetSafeHwnd()) current->DestroyWindow();
    if (CWnd* pMain = AfxGetMainWnd()) {
        if (pMain->GetSafeHwnd()) pMain->UpdateWindow();
    }
}

void CLogoSplashWnd::OnPaint() {
    CPaintDC dc(this);
    const CRect whole(0, 0, picture.GetWidth(), picture.GetHeight());
    picture.Render(&dc, &whole);
}

void CLogoSplashWnd::OnTimer(UINT_PTR) {
    // This object is deleted inside the call, so no member may be used after it.
    HideSplash();
}
