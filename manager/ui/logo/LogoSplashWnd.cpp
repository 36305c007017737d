#include "LogoSplashWnd.h"

#include <skin/SkinImage.h>
#include <skin/SkinPreload.h>

#include <new>

BOOL CLogoSplashWnd::enabled = FALSE;
CLogoSplashWnd* CLogoSplashWnd::current = nullptr;

namespace {
const UINT_PTR kCloseTimer = 1;
// While shown, the splash puts itself back in front of its owner this often:
// the owner may come up over it after the splash was made (when it shows,
// goes topmost, or a window it owns moves), and not every system keeps an
// owned window over its owner as Windows does.
const UINT_PTR kFrontTimer = 2;
const UINT kFrontMilliseconds = 100;
}  // namespace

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

void CLogoSplashWnd::PostNcDestroy() {
    delete this;
}

BOOL CLogoSplashWnd::ShowSplash(CWnd* pParent, LPCSTR picturePath, UINT milliseconds) {
    if (!enabled || current) return FALSE;
    CLogoSplashWnd* pSplash = new (std::nothrow) CLogoSplashWnd;
    if (!pSplash) return FALSE;
    current = pSplash;
    SIZE plain = {};
    if (TakePreloadedPlainBmp(picturePath, pSplash->bitmap, &plain) ||
        LoadPlainBmpFile(picturePath, pSplash->bitmap, &plain)) {
        pSplash->bitmapSize = CSize(plain);
    } else if (!pSplash->picture.LoadFromFile(picturePath)) {
        delete pSplash;
        return FALSE;
    }
    const CSize size = pSplash->GetPictureSize();
    LPCSTR windowClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    if (!pSplash->CreateEx(0, windowClass, nullptr, WS_POPUP, 0, 0, size.cx, size.cy,
                           pParent ? pParent->GetSafeHwnd() : nullptr, nullptr)) {
        // No window was made, so PostNcDestroy will not delete it.
        delete pSplash;
        return FALSE;
    }
    // Shown where it belongs, in front, without taking the activation: the
    // window it greets takes that when it shows.
    pSplash->CenterWindow();
    pSplash->ShowWindow(SW_SHOWNOACTIVATE);
    pSplash->UpdateWindow();
    pSplash->SetTimer(kCloseTimer, milliseconds, nullptr);
    pSplash->SetTimer(kFrontTimer, kFrontMilliseconds, nullptr);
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

void CLogoSplashWnd::StayInFront() {
    // Where the owner is topmost, so are the windows it owns.
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    const bool topmost = owner && (::GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(topmost ? &wndTopMost : &wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

CSize CLogoSplashWnd::GetPictureSize() const {
    return bitmap.m_hObject ? bitmapSize : CSize(picture.GetWidth(), picture.GetHeight());
}

void CLogoSplashWnd::OnPaint() {
    CPaintDC dc(this);
    if (bitmap.m_hObject) {
        CDC memory;
        if (!memory.CreateCompatibleDC(&dc)) return;
        const HGDIOBJ previous = ::SelectObject(memory, bitmap.m_hObject);
        dc.BitBlt(0, 0, bitmapSize.cx, bitmapSize.cy, &memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, previous);
        return;
    }
    const CRect whole(0, 0, picture.GetWidth(), picture.GetHeight());
    picture.Render(&dc, &whole);
}

void CLogoSplashWnd::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kFrontTimer)
        StayInFront();
    else
        HideSplash();
}
