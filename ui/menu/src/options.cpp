// Library-wide state: the detections made at start-up, the theme registry,
// the options and the platform queries.
#include "menu/icons.h"
#include "menu/menuwnd.h"
#include "menu/options.h"
#include "menuimpl.h"

#include <cstdio>
#include <type_traits>

namespace {

// Start-up work gathers what the system offers and keeps it for the rest of the library. The
// constructor of one file-scope object triggers platform detection, loads the optional system
// libraries, registers the themes and installs the menu hook; its destructor undoes this. State
// lives in function-local statics reached through accessor functions, so it can be used during
// static initialisation and is built on first use. The setters and queries below read and change
// that state, and the theme-library wrappers bind their functions on first call, falling back to a
// fixed result when a function is absent.
MenuPlatform DetectPlatform() {
    MenuPlatform p;
    p.osCode = ComputeOsVersionCode(::GetVersion, ::GetVersionExA);
    // The remote-session metric is asked only for codes above QV_OS_NT4, so the numeric order of
    // the version codes matters.
    p.remoteSession = p.osCode > QV_OS_NT4 && ::GetSystemMetrics(SM_REMOTESESSION) != 0;
    HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    // This export exists in kernel32 only under Wine, so finding it is the test. GetModuleHandleA
    // takes no reference, hence no FreeLibrary here.
    p.wine = kernel && ::GetProcAddress(kernel, "wine_get_unix_file_name") != nullptr;
    p.popupMargins = p.wine;
    HIGHCONTRASTA hc = {};
    // SystemParametersInfoA checks cbSize and fails without it; after a failure highContrast keeps
    // its initial value.
    hc.cbSize = sizeof(hc);
    if (::SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0))
        p.highContrast = (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
    return p;
}

// The optional system libraries, held from start-up to exit.
struct BoundLibraries {
    HMODULE uxTheme = nullptr;
    HMODULE msimg = nullptr;
    // LoadLibrary counts references, so this handle is released on its own even when it names the
    // same module as uxTheme.
    HMODULE uxThemeOnDemand = nullptr;  // the theme functions' own binding

    // The two platform pointers bound at start-up are nulled before their modules go. A later
    // IsMenuThemeActive then returns FALSE and FillGradient draws its own strips instead of
    // calling into unloaded code.
    ~BoundLibraries() {
        MenuPlatform& p = GetMenuPlatform();
        p.isThemeActive = nullptr;
        p.gradientFill = nullptr;
        if (uxTheme)
            ::FreeLibrary(uxTheme);
        if (msimg)
            ::FreeLibrary(msimg);
        if (uxThemeOnDemand)
            ::FreeLibrary(uxThemeOnDemand);
    }
};

// First touched by the CNewMenuGlobals constructor, after GetMenuPlatform. Statics die in reverse
// order, so the modules outlast the globals object, and the platform record outlasts this
// destructor, which writes to it.
BoundLibraries& Libraries() {
    static BoundLibraries libraries;
    return libraries;
}

struct Options {
    DWORD selectDisabled = 1;
    DWORD preparedImages = 1;
    DWORD frameEveryPopup = 1;
    DWORD showAccelerators = 1;
    DWORD optionFlags = 0;
    LOGFONT titleFont;
    DWORD lastRefreshTick = 0;
    // Created by the first registration and deleted with the last removal, so null means that no
    // theme is registered.
    CPtrList* themes = nullptr;
    // A plain pointer, not an owner: it must be cleared when the theme it names is removed or
    // deleted.
    CNewMenuTheme* current = nullptr;

    // Value-initialising titleFont zeroes the fields not set here. A positive lfHeight asks for a
    // cell height of 16, internal leading included.
    Options() : titleFont() {
        titleFont.lfHeight = 16;
        titleFont.lfWeight = FW_BOLD;
        titleFont.lfCharSet = DEFAULT_CHARSET;
        lstrcpyA(titleFont.lfFaceName, "Arial");
    }
};

Options& Opt() {
    static Options options;
    return options;
}

}  // namespace

// Detection runs once, on the first call. The reference is writable because later code caches the
// colour count and the bound theme functions in the same record.
MenuPlatform& GetMenuPlatform() {
    static MenuPlatform platform = DetectPlatform();
    return platform;
}

// The start-up object: the detections and the optional libraries are in
// place before the application object runs. The libraries go at exit.
class CNewMenuGlobals {
public:
    CNewMenuGlobals() {
        // The platform record comes first: its osCode decides below whether GradientFill is bound,
        // and its early construction fixes the order of destruction.
        MenuPlatform& p = GetMenuPlatform();
        BoundLibraries& libs = Libraries();
        libs.uxTheme = ::LoadLibraryA("uxtheme.dll");
        if (libs.uxTheme) {
            // GetProcAddress gives null for a missing export, and users of the pointer test for
            // that. The cast by way of void* converts between unrelated function types.
            p.isThemeActive = reinterpret_cast<QvIsThemeActiveFn>(
                reinterpret_cast<void*>(::GetProcAddress(libs.uxTheme, "IsThemeActive")));
            m_pSetWindowTheme = reinterpret_cast<void*>(::GetProcAddress(libs.uxTheme, "SetWindowTheme"));
        }
        libs.msimg = ::LoadLibraryA("Msimg32.dll");
        // Windows 98's GradientFill is known to leak; the bands serve there.
        if (libs.msimg && p.osCode != QV_OS_WIN98)
            p.gradientFill = reinterpret_cast<QvGradientFillFn>(
                reinterpret_cast<void*>(::GetProcAddress(libs.msimg, "GradientFill")));
        RegisterStandardMenuThemes();
        // A failing hook must not end the program before it runs: popups then
        // keep the system frame while the owner still measures and draws.
        InstallMenuHook();
    }
    // The hook is removed before the themes and icon sets are deleted. Themes still in the
    // registry belong to it and are deleted here; one taken out by UnregisterMenuTheme is no
    // longer reached.
    ~CNewMenuGlobals() {
        RemoveMenuHook();
        Options& o = Opt();
        if (o.themes) {
            while (!o.themes->IsEmpty())
                delete static_cast<CNewMenuTheme*>(o.themes->RemoveHead());
            delete o.themes;
            o.themes = nullptr;
        }
        o.current = nullptr;
        DeleteMenuIconSetList();
    }

private:
    void* m_pSetWindowTheme = nullptr;  // bound as the system offers it, not called
};

static CNewMenuGlobals g_menuGlobals;

// ---------------------------------------------------------------------------
// Themes

int RegisterMenuTheme(CNewMenuTheme* pTheme) {
    Options& o = Opt();
    // The 10 is the block size by which the list grows, not a limit on the number of themes.
    if (!o.themes)
        o.themes = new CPtrList(10);
    // Duplicates are judged by pointer, not by style number: the same object twice gives 0 and
    // leaves the list unchanged.
    if (o.themes->Find(pTheme))
        return 0;
    o.themes->AddTail(pTheme);
    return 1;
}

// Searches from the head, so when two themes share a style number the one registered first is
// found.
CNewMenuTheme* FindMenuTheme(int style) {
    Options& o = Opt();
    if (!o.themes)
        return nullptr;
    for (POSITION pos = o.themes->GetHeadPosition(); pos;) {
        auto* theme = static_cast<CNewMenuTheme*>(o.themes->GetNext(pos));
        if (theme->m_nStyle == style)
            return theme;
    }
    return nullptr;
}

// Takes the theme out without deleting it: the caller receives the object and with it the duty to
// delete it. Null means that no theme has this style.
CNewMenuTheme* UnregisterMenuTheme(int style) {
    Options& o = Opt();
    CNewMenuTheme* theme = FindMenuTheme(style);
    if (!theme)
        return nullptr;
    o.themes->RemoveAt(o.themes->Find(theme));
    // Without this, GetMenuStyle would read a theme that the caller may already have deleted.
    if (o.current == theme)
        o.current = nullptr;
    if (o.themes->IsEmpty()) {
        delete o.themes;
        o.themes = nullptr;
    }
    return theme;
}

CNewMenuTheme* GetCurrentMenuTheme() {
    return Opt().current;
}

// Stores the pointer as given, with neither the registry lookup nor the Wine adjustment of
// SetMenuStyle. Null leaves no style current, and GetMenuStyle then returns -1.
void SetCurrentMenuTheme(CNewMenuTheme* pTheme) {
    Opt().current = pTheme;
}

// ---------------------------------------------------------------------------
// Options

int SetMenuStyle(int style) {
    // Wine draws no menu shadows of its own and its popup windows do not take
    // the library's frame well: the style of the pair without a frame serves.
    if (GetMenuPlatform().wine && style >= 0 && style % 2 == 0)
        ++style;
    // The lookup uses the adjusted number: under Wine a request for 8 looks for 9, while 3 stays
    // 3. An unknown style returns -1 and keeps the current theme.
    CNewMenuTheme* theme = FindMenuTheme(style);
    if (!theme)
        return -1;
    Options& o = Opt();
    // The result is also -1 when no theme was current before, so that value alone does not prove
    // failure.
    int previous = o.current ? o.current->m_nStyle : -1;
    o.current = theme;
    return previous;
}

int GetMenuStyle() {
    return Opt().current ? Opt().current->m_nStyle : -1;
}

// Returns the value it replaced, so a caller of the setters below can put the earlier setting
// back.
static DWORD Swap(DWORD& field, DWORD value) {
    DWORD old = field;
    field = value;
    return old;
}

DWORD SetMenuFlagA(DWORD value) { return Swap(Opt().selectDisabled, value); }
DWORD GetMenuFlagA() { return Opt().selectDisabled; }
DWORD SetMenuFlagB(DWORD value) { return Swap(Opt().preparedImages, value); }
DWORD GetMenuFlagB() { return Opt().preparedImages; }
DWORD SetMenuFlagC(DWORD value) { return Swap(Opt().frameEveryPopup, value); }
DWORD GetMenuFlagC() { return Opt().frameEveryPopup; }
DWORD SetShowAccelerators(DWORD value) { return Swap(Opt().showAccelerators, value); }
DWORD GetShowAccelerators() { return Opt().showAccelerators; }
DWORD& MenuOptionFlags() { return Opt().optionFlags; }

void SetTitleFont(CFont* pFont) {
    LOGFONT lf;
    // The font's description is copied, not its handle, so the caller may delete the font
    // afterwards. If GetObject fails, the earlier title font stays.
    if (pFont && pFont->GetObject(sizeof(lf), &lf))
        Opt().titleFont = lf;
}

void SetTitleFont(const LOGFONT* pLogFont) {
    if (pLogFont)
        Opt().titleFont = *pLogFont;
}

LOGFONT* GetTitleFont(LOGFONT* pOut) {
    if (pOut)
        *pOut = Opt().titleFont;
    return pOut;
}

// ---------------------------------------------------------------------------
// Platform queries

int ComputeOsVersionCode(DWORD(WINAPI* getVersion)(), BOOL(WINAPI* getVersionEx)(LPOSVERSIONINFOA)) {
    // The high bit of GetVersion marks the 95 line and Win32s, and the lowest byte is the major
    // version. For example, 0x80000A03 has the bit set and major 3, which gives QV_OS_WIN32S.
    DWORD version = getVersion();
    bool line95 = (version & 0x80000000) != 0;
    if (line95 && LOBYTE(LOWORD(version)) < 4)
        return QV_OS_WIN32S;
    OSVERSIONINFOA vi = {};
    vi.dwOSVersionInfoSize = sizeof(vi);
    if (!getVersionEx(&vi)) {
        ShowLastErrorBox();
        // After a failure the record is zeroed, so the tests below still have defined input: the
        // 95 line ends as QV_OS_WIN95, the NT line, with major 0, as QV_OS_NT3.
        vi = OSVERSIONINFOA();
    }
    if (line95) {
        if (vi.dwMajorVersion == 4 && vi.dwMinorVersion == 10)
            return QV_OS_WIN98;
        if (vi.dwMajorVersion == 4 && vi.dwMinorVersion == 90)
            return QV_OS_WINME;
        return QV_OS_WIN95;
    }
    if (vi.dwMajorVersion == 4)
        return QV_OS_NT4;
    if (vi.dwMajorVersion == 5 && vi.dwMinorVersion == 0)
        return QV_OS_WIN2K;
    if (vi.dwMajorVersion < 4)
        return QV_OS_NT3;
    // All that is left lands here: 5.1 and 5.2 as well as 6.x and later majors share this code.
    return QV_OS_XP;
}

int GetOsVersionCode() {
    return GetMenuPlatform().osCode;
}

BOOL HasEdgeSupport() {
    return GetOsVersionCode() > QV_OS_NT3;
}

BOOL IsMenuThemeActive() {
    QvIsThemeActiveFn fn = GetMenuPlatform().isThemeActive;
    return fn ? fn() : FALSE;
}

BOOL IsDropShadowOn() {
    BOOL on = FALSE;
    if (!::SystemParametersInfoA(SPI_GETDROPSHADOW, 0, &on, 0))
        return FALSE;
    return on;
}

int GetScreenColorCount() {
    MenuPlatform& p = GetMenuPlatform();
    // Zero means not asked yet; a stored count is returned without querying the screen again.
    if (p.screenColors == 0) {
        HDC dc = ::GetDC(nullptr);
        int n = ::GetDeviceCaps(dc, NUMCOLORS);
        ::ReleaseDC(nullptr, dc);
        // Devices deeper than 8 bits report -1. The large positive number keeps comparisons such
        // as "fewer than 256 colours" correct.
        p.screenColors = n == -1 ? 64000 : n;
    }
    return p.screenColors;
}

int GetDibColorCount(const BITMAPINFOHEADER* pHeader) {
    if (!pHeader)
        return 0;
    WORD bits;
    // The older core header is shorter, keeps its bit count at another offset and has no
    // biClrUsed, so biSize must be tested before other fields are read.
    if (pHeader->biSize == sizeof(BITMAPCOREHEADER)) {
        bits = reinterpret_cast<const BITMAPCOREHEADER*>(pHeader)->bcBitCount;
    } else {
        // An explicit count wins over the bit depth: an 8-bit image with biClrUsed 16 gives 16,
        // and with 0 it gives 256.
        if (pHeader->biClrUsed)
            return static_cast<int>(pHeader->biClrUsed);
        bits = pHeader->biBitCount;
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Cleared at entry, the colour count stays 0 on each failing path. The caller owns the returned
// bitmap and frees it with DeleteObject.
HBITMAP LoadBitmapResource(LPCTSTR lpszName, HINSTANCE hModule, int* pColors) {
    if (pColors)
        *pColors = 0;
    if (!hModule)
        hModule = AfxGetResourceHandle();
    // The name is looked up as given: a string name is no resource number.
    HRSRC res = ::FindResourceA(hModule, lpszName, RT_BITMAP);
    if (!res)
        return nullptr;
    HGLOBAL global = ::LoadResource(hModule, res);
    if (!global)
        return nullptr;
    auto* header = static_cast<const BITMAPINFOHEADER*>(::LockResource(global));
    if (!header || ::SizeofResource(hModule, res) < sizeof(BITMAPCOREHEADER))
        return nullptr;
    // The count comes from the resource header, because LoadBitmapA converts the image to the
    // display's format and its handle no longer tells the original depth.
    int colors = GetDibColorCount(header);
    HBITMAP bitmap = ::LoadBitmapA(hModule, lpszName);
    if (bitmap && pColors)
        *pColors = colors;
    return bitmap;
}

// Tries the ids 31 to 99 and returns the first that SetTimer accepts, which is the id to pass to
// KillTimer. Zero means a bad window or no timer.
UINT SetMenuTimer(HWND hWnd, UINT nElapse) {
    if (!::IsWindow(hWnd))
        return 0;
    for (UINT id = 31; id <= 99; ++id) {
        if (::SetTimer(hWnd, id, nElapse, nullptr))
            return id;
    }
    return 0;
}

void ShowLastErrorBox() {
    // Read before anything else, since another API call could overwrite the error code.
    DWORD code = ::GetLastError();
    if (code == 0)
        return;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, so it must go back through LocalFree.
    LPSTR text = nullptr;
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, 0x400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (n && text) {
        AfxShowMessageBox(nullptr, text, "Error", MB_ICONINFORMATION);
        ::LocalFree(text);
        return;
    }
    if (text)
        ::LocalFree(text);
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "Error message 0x%lx not found", static_cast<unsigned long>(code));
    AfxShowMessageBox(nullptr, buffer, "Error", MB_ICONINFORMATION);
}

void MenuCleanupTick() {
    DWORD now = GetMenuPlatform().getTickCount();
    Options& o = Opt();
    // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFF00 to 0x00000800
    // the difference is 0x900, or 2304, and the reload runs.
    if (now - o.lastRefreshTick <= 2000)
        return;
    o.lastRefreshTick = now;
    CObList* sets = MenuIconSetList(FALSE);
    if (!sets)
        return;
    // GetNext moves pos on before Reload is called for the set it returned.
    for (POSITION pos = sets->GetHeadPosition(); pos;)
        static_cast<CNewMenuIcons*>(sets->GetNext(pos))->Reload();
}

// ---------------------------------------------------------------------------
// Theme-library functions

static void BindThemeFunctions() {
    MenuPlatform& p = GetMenuPlatform();
    if (p.themeFunctionsBound)
        return;
    // Set before the load is tried, so a system without the library is not searched again on each
    // call.
    p.themeFunctionsBound = TRUE;
    BoundLibraries& libs = Libraries();
    if (!libs.uxThemeOnDemand)
        libs.uxThemeOnDemand = ::LoadLibraryA("UxTheme.dll");
    HMODULE m = libs.uxThemeOnDemand;
    if (!m)
        return;
    // The slot's own type supplies the cast. A slot already filled is kept, and a missing export
    // leaves it null for the wrappers to test.
    auto bind = [m](auto& slot, const char* name) {
        if (!slot)
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
                reinterpret_cast<void*>(::GetProcAddress(m, name)));
    };
    bind(p.getCurrentThemeName, "GetCurrentThemeName");
    bind(p.getWindowTheme, "GetWindowTheme");
    bind(p.openThemeData, "OpenThemeData");
    bind(p.closeThemeData, "CloseThemeData");
    bind(p.getThemeColor, "GetThemeColor");
}

// Without the function the result is 0 and the buffers are left as passed in.
HRESULT QvGetCurrentThemeName(LPWSTR a, int b, LPWSTR c, int d, LPWSTR e, int f) {
    BindThemeFunctions();
    auto fn = GetMenuPlatform().getCurrentThemeName;
    return fn ? fn(a, b, c, d, e, f) : 0;
}

HTHEME QvGetWindowTheme(HWND hWnd) {
    BindThemeFunctions();
    auto fn = GetMenuPlatform().getWindowTheme;
    return fn ? fn(hWnd) : nullptr;
}

HTHEME QvOpenThemeData(HWND hWnd, LPCWSTR pszClassList) {
    BindThemeFunctions();
    auto fn = GetMenuPlatform().openThemeData;
    return fn ? fn(hWnd, pszClassList) : nullptr;
}

HRESULT QvCloseThemeData(HTHEME hTheme) {
    BindThemeFunctions();
    auto fn = GetMenuPlatform().closeThemeData;
    return fn ? fn(hTheme) : 0;
}

// S_FALSE marks a missing function, and pColor is then not written. SUCCEEDED accepts S_FALSE, so
// callers must compare with S_OK to tell the difference.
HRESULT QvGetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor) {
    BindThemeFunctions();
    auto fn = GetMenuPlatform().getThemeColor;
    return fn ? fn(hTheme, iPartId, iStateId, iPropId, pColor) : S_FALSE;
}
