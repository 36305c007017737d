#pragma once
// Library-wide state of the owner-drawn menus: what the system can do, the
// draw style and options, the title font, and the colour arithmetic and menu
// colours that every draw style uses. User-interface thread only; setters
// return the previous value.
#include "afxwin.h"

#include <uxtheme.h>

class CNewMenu;
class MenuWindowRecord;

// Operating-system codes.
enum {
    QV_OS_WIN32S = 0,
    QV_OS_NT3 = 1,
    QV_OS_WIN95 = 2,
    QV_OS_WIN98 = 3,
    QV_OS_WINME = 4,
    QV_OS_NT4 = 5,
    QV_OS_WIN2K = 6,
    QV_OS_XP = 7,
};

typedef BOOL(WINAPI* QvGradientFillFn)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
typedef BOOL(WINAPI* QvIsThemeActiveFn)();
typedef HRESULT(WINAPI* QvGetCurrentThemeNameFn)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
typedef HTHEME(WINAPI* QvGetWindowThemeFn)(HWND);
typedef HTHEME(WINAPI* QvOpenThemeDataFn)(HWND, LPCWSTR);
typedef HRESULT(WINAPI* QvCloseThemeDataFn)(HTHEME);
typedef HRESULT(WINAPI* QvGetThemeColorFn)(HTHEME, int, int, int, COLORREF*);

// What the library found out about the system at start-up and the optional
// functions it bound. Everything that differs between systems goes through
// this one record, so that a test can put the library on another system.
struct MenuPlatform {
    int osCode = QV_OS_XP;
    BOOL remoteSession = FALSE;
    BOOL wine = FALSE;
    // The system keeps a margin of its own inside a popup's client area
    // (Wine: 3 pixels), which a framed popup must leave room for.
    BOOL popupMargins = FALSE;
    BOOL highContrast = FALSE;
    int screenColors = 0;  // 0 = not asked yet; -1 from the device is kept as 64000
    QvIsThemeActiveFn isThemeActive = nullptr;
    QvGradientFillFn gradientFill = nullptr;
    // The theme functions; null ones are bound from UxTheme.dll on first use.
    QvGetCurrentThemeNameFn getCurrentThemeName = nullptr;
    QvGetWindowThemeFn getWindowTheme = nullptr;
    QvOpenThemeDataFn openThemeData = nullptr;
    QvCloseThemeDataFn closeThemeData = nullptr;
    QvGetThemeColorFn getThemeColor = nullptr;
    BOOL themeFunctionsBound = FALSE;  // TRUE once the null ones above were looked up
    DWORD(WINAPI* getTickCount)() = ::GetTickCount;
};

MenuPlatform& GetMenuPlatform();

// Puts other detections in place for the life of the scope (tests).
class MenuPlatformScope {
public:
    MenuPlatformScope() : saved_(GetMenuPlatform()) {}
    ~MenuPlatformScope() { GetMenuPlatform() = saved_; }
    MenuPlatform* operator->() { return &GetMenuPlatform(); }
    MenuPlatformScope(const MenuPlatformScope&) = delete;
    MenuPlatformScope& operator=(const MenuPlatformScope&) = delete;

private:
    MenuPlatform saved_;
};

// ---------------------------------------------------------------------------
// Themes: one per draw style, pairing its measure, draw and title functions.

// Each runs as a member of the menu that holds (or draws) the item.
typedef void (CNewMenu::*QvMeasureFn)(LPMEASUREITEMSTRUCT lpMIS, BOOL bIsMenuBar);
typedef void (CNewMenu::*QvDrawFn)(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar);
typedef void (CNewMenu::*QvTitleFn)(LPDRAWITEMSTRUCT lpDIS, BOOL bIsMenuBar);

class CNewMenuTheme {
public:
    CNewMenuTheme() = default;
    CNewMenuTheme(int style, QvMeasureFn measure, QvDrawFn draw, QvTitleFn title, DWORD frameFlag)
        : m_nStyle(style), m_dwFlags(frameFlag), m_pMeasureItem(measure), m_pDrawItem(draw), m_pDrawTitle(title) {}
    virtual ~CNewMenuTheme() = default;

    // The frame of the popup-menu windows of this style (see menu/menuwnd.h).
    virtual BOOL OnInitWindow(HWND hWnd);
    virtual BOOL OnUninitWindow(HWND hWnd);
    virtual BOOL HasFrame() { return (m_dwFlags & 1) != 0; }
    virtual BOOL DrawFrame(HWND hWnd, HDC hDC, BOOL bOutlineOnly);
    virtual BOOL EraseWindowBkgnd(HWND hWnd, HDC hDC);
    virtual BOOL OnNcCalcSize(HWND hWnd, RECT* pRect);
    virtual BOOL OnWindowPosChanging(HWND hWnd, WINDOWPOS* pPos);
    virtual BOOL GetInnerRect(HWND hWnd, RECT* pRect);

    // The window's record, its screen copy taken when it had none.
    MenuWindowRecord* CaptureScreenBehind(HWND hWnd, HDC hDC);
    void DrawShade(HWND hWnd, HDC hDC, int x, int y);
    // Opens the outline where a popup touches its open menu-bar item.
    void DrawMenuBarJoin(HWND hWnd, HDC hDC);
    void FillFrame(HDC hDC, RECT outer, RECT inner, COLORREF color);

protected:
    // The window's record with its screen copy, or null without a frame.
    MenuWindowRecord* FrameRecord(HWND hWnd, HDC hDC) { return HasFrame() ? CaptureScreenBehind(hWnd, hDC) : nullptr; }

public:
    int m_nStyle = 0;
    DWORD m_dwFlags = 0;  // bit 0: the library frames the popup windows of this style
    QvMeasureFn m_pMeasureItem = nullptr;
    QvDrawFn m_pDrawItem = nullptr;
    QvTitleFn m_pDrawTitle = nullptr;
    SIZE m_BorderSize = {2, 2};
};

// 0 when the theme is listed already, else 1.
int RegisterMenuTheme(CNewMenuTheme* pTheme);
CNewMenuTheme* FindMenuTheme(int style);
// Removes and returns the theme of that style (the caller owns it), or null.
CNewMenuTheme* UnregisterMenuTheme(int style);
CNewMenuTheme* GetCurrentMenuTheme();
void SetCurrentMenuTheme(CNewMenuTheme* pTheme);

// ---------------------------------------------------------------------------
// Options

int SetMenuStyle(int style);
int GetMenuStyle();
DWORD SetMenuFlagA(DWORD value);  // a disabled item may be drawn selected
DWORD GetMenuFlagA();
DWORD SetMenuFlagB(DWORD value);  // painters take the prepared darkened and faded icons
DWORD GetMenuFlagB();
DWORD SetMenuFlagC(DWORD value);  // every popup window gets the library's frame
DWORD GetMenuFlagC();
DWORD SetShowAccelerators(DWORD value);
DWORD GetShowAccelerators();
void SetTitleFont(CFont* pFont);
void SetTitleFont(const LOGFONT* pLogFont);
LOGFONT* GetTitleFont(LOGFONT* pOut);
// The option flags word of CMenuStyleScope (bit 0: menu handler on new
// dialogs, bit 1: it takes their system menu, bit 2: odd style).
DWORD& MenuOptionFlags();

// ---------------------------------------------------------------------------
// Platform queries

int GetOsVersionCode();
// The code as the system's answers give it; a failing version query shows the
// last error and counts as zeroed fields.
int ComputeOsVersionCode(DWORD(WINAPI* getVersion)(), BOOL(WINAPI* getVersionEx)(LPOSVERSIONINFOA));
BOOL HasEdgeSupport();
BOOL IsMenuThemeActive();
BOOL IsDropShadowOn();
int GetScreenColorCount();
int GetDibColorCount(const BITMAPINFOHEADER* pHeader);
// A bitmap resource and its colour count; null (count 0) when the resource
// cannot be found, loaded or read. A null module means the resource module.
HBITMAP LoadBitmapResource(LPCTSTR lpszName, HINSTANCE hModule, int* pColors);
// The first timer id from 31 to 99 that SetTimer takes, or 0.
UINT SetMenuTimer(HWND hWnd, UINT nElapse);
// The system's text for the last error in an "Error" box; nothing for 0.
void ShowLastErrorBox();
// Rebuilds the icon sets' copies when 2000 ms passed since the last time.
void MenuCleanupTick();

// Theme-library functions, bound from UxTheme.dll on first use.
HRESULT QvGetCurrentThemeName(LPWSTR pszThemeFileName, int cchMaxNameChars, LPWSTR pszColorBuff,
                              int cchMaxColorChars, LPWSTR pszSizeBuff, int cchMaxSizeChars);
HTHEME QvGetWindowTheme(HWND hWnd);
HTHEME QvOpenThemeData(HWND hWnd, LPCWSTR pszClassList);
HRESULT QvCloseThemeData(HTHEME hTheme);
HRESULT QvGetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor);

// ---------------------------------------------------------------------------
// Colours (red in the low byte; results masked to 24 bits)

COLORREF DarkenShadowColor(COLORREF c);
COLORREF DarkenColor(long n, COLORREF c);
COLORREF MixColor86(COLORREF a, COLORREF b);
COLORREF MixColor70(COLORREF a, COLORREF b);
COLORREF LightenColor(long n, COLORREF c);
COLORREF AddToColor(long n, COLORREF c);
COLORREF BlendColor(COLORREF a, COLORREF b, long w);
COLORREF GrayColor(COLORREF c);
BOOL IsLightColor(COLORREF c);
// Tints every pixel's grey value towards c; returns the new pixel (0, 0).
COLORREF MakeTintedGrayBitmap(CBitmap* pBitmap, long w, COLORREF c);

COLORREF GetMenuBackgroundColor(HMENU hMenu = nullptr);
COLORREF GetMenuBarColor(HMENU hMenu = nullptr);
COLORREF GetBarFaceColor();
COLORREF GetHighlightBackColor();
void GetMenuThemeColors(COLORREF* pFirst, COLORREF* pSecond, BOOL bLight);
COLORREF GetThemeBaseColor();
