// qvbench: how long the manager's windows take to start and to repaint, next to
// a plain Win32 dialog of the main window's size with the same controls (four
// buttons, two statics, a progress bar). Run by `make bench` (bench/run-bench
// prepares the simulated disk and the stored preferences); it only measures and
// prints, it never judges the numbers.
//
//   qvbench plain                     shows the plain dialog until it is closed
//   qvbench TOLLVANE.EXE [N] [--controls]
//       starts the plain program and Tollvane five times each in turns (start
//       to a visible window), then repaints the plain dialog, the main window, the
//       format dialog and the log-in dialog N times (default 50) in five runs
//       each, in turns with the plain dialog's runs, and prints the medians and
//       their ratios to the plain dialog's. It also times the format dialog's
//       zone slider while a peg is dragged (mouse moves through SendInput, each
//       until the slider shows the peg in its new place) and the tray menu's
//       opening (until its window is visible).
//       --controls adds the time each child window takes on its own.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kPlainTitle[] = "Plain dialog";
const int kWidth = 472, kHeight = 176;
const int kRuns = 5;
const int kDragMoves = 40;
const UINT kFlags = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;
// The main window's commands that open the format and the log-in dialogs.
const UINT kFormatCommand = 33038, kLogInOutCommand = 33039;

// ---- the plain program ----

INT_PTR CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: {
            const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
            HINSTANCE inst = ::GetModuleHandleA(nullptr);
            struct Control {
                const char* cls;
                const char* text;
                DWORD style;
                int x, y, w, h;
            } controls[] = {
                {"STATIC", "Disk: USB-DISK QUARVEL_FLASHUSB", SS_LEFT, 16, 40, 300, 16},
                {"STATIC", "Zones: 2", SS_LEFT, 16, 60, 300, 16},
                {PROGRESS_CLASSA, "", 0, 16, 84, 440, 16},
                {"BUTTON", "Format", BS_PUSHBUTTON, 16, 120, 100, 28},
                {"BUTTON", "Log in", BS_PUSHBUTTON, 126, 120, 100, 28},
                {"BUTTON", "Password", BS_PUSHBUTTON, 236, 120, 100, 28},
                {"BUTTON", "Exit", BS_PUSHBUTTON, 346, 120, 100, 28},
            };
            int id = 1000;
            for (const Control& c : controls) {
                HWND child = ::CreateWindowExA(
                    0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, c.x, c.y, c.w, c.h, hwnd,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), inst, nullptr);
                ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            }
            ::SendDlgItemMessageA(hwnd, 1002, PBM_SETPOS, 40, 0);
            ::SetWindowPos(hwnd, nullptr, 100, 100, kWidth, kHeight, SWP_NOZORDER);
            return TRUE;
        }
        case WM_CLOSE:
            ::DestroyWindow(hwnd);
            return TRUE;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return TRUE;
    }
    return FALSE;
}

int RunPlain() {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&icc);
    // An in-memory template: no controls of its own (WM_INITDIALOG makes them), the title.
    struct {
        DLGTEMPLATE t;
        WORD menu, cls;
        wchar_t title[16];
    } tpl = {};
    tpl.t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
    ::MultiByteToWideChar(CP_ACP, 0, kPlainTitle, -1, tpl.title, 16);
    HWND dlg = ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), &tpl.t, nullptr, PlainProc, 0);
    if (!dlg) return 1;
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!::IsDialogMessageA(dlg, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return 0;
}

// ---- measuring ----

double Now() {
    static LARGE_INTEGER freq;
    if (!freq.QuadPart) ::QueryPerformanceFrequency(&freq);
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Search {
    DWORD pid;
    const std::vector<HWND>* exclude;
    HWND found;
};

BOOL CALLBACK Visit(HWND hwnd, LPARAM param) {
    Search* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    char cls[32] = {};
    ::GetClassNameA(hwnd, cls, sizeof(cls));
    if (pid == s->pid && ::IsWindowVisible(hwnd) && std::strcmp(cls, "#32770") == 0 &&
        std::find(s->exclude->begin(), s->exclude->end(), hwnd) == s->exclude->end()) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog of the process that is none of the excluded ones; polls every millisecond.
HWND WaitForDialog(DWORD pid, const std::vector<HWND>& exclude, DWORD ms, const char* title = nullptr) {
    const double end = Now() + ms;
    while (Now() < end) {
        Search s = {pid, &exclude, nullptr};
        ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
        if (s.found) {
            char text[128] = {};
            ::GetWindowTextA(s.found, text, sizeof(text));
            if (!title || std::strncmp(text, title, std::strlen(title)) == 0) return s.found;
        }
        ::Sleep(1);
    }
    return nullptr;
}

struct Process {
    PROCESS_INFORMATION pi = {};
    bool Start(const std::string& line) {
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        std::string copy = line;
        return ::CreateProcessA(nullptr, &copy[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) !=
               0;
    }
    void End() {
        if (!pi.hProcess) return;
        ::TerminateProcess(pi.hProcess, 0);
        ::WaitForSingleObject(pi.hProcess, 5000);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
        pi = {};
    }
};

// Starts the program and waits for its first visible dialog (the title's
// prefix when given); the time from before process creation, or -1.
double TimeStart(Process& p, const std::string& line, const char* title, HWND* window) {
    const double start = Now();
    if (!p.Start(line)) return -1;
    *window = WaitForDialog(p.pi.dwProcessId, {}, 60000, title);
    return *window ? Now() - start : -1;
}

// Waits until the window's thread has handled everything sent so far.
void Settle(HWND hwnd) {
    DWORD_PTR result;
    ::SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &result);
    ::Sleep(200);
    ::SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &result);
}

// N repaints, in milliseconds per repaint.
double TimeRun(HWND hwnd, int n, UINT flags = kFlags) {
    const double start = Now();
    for (int i = 0; i < n; ++i)
        ::RedrawWindow(hwnd, nullptr, nullptr, flags);
    return (Now() - start) / n;
}

// The median over the runs.
double TimeRepaint(HWND hwnd, int n, UINT flags = kFlags) {
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r)
        runs.push_back(TimeRun(hwnd, n, flags));
    return Median(runs);
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

void PrintControls(HWND window, const char* name, int n) {
    std::printf("\n%s: per window (ms per repaint)\n", name);
    std::printf("  %-24s %6s %-20s %8s\n", "class", "id", "rect", "ms");
    std::printf(
        "  %-24s %6s %-20s %8.3f\n", "(its own, no children)", "", "",
        TimeRepaint(window, n, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_NOCHILDREN | RDW_UPDATENOW));
    std::vector<HWND> children;
    ::EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        if (!::IsWindowVisible(child)) continue;
        char cls[40] = {}, rect[40];
        ::GetClassNameA(child, cls, sizeof(cls));
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        std::snprintf(rect, sizeof(rect), "%d,%d %dx%d", static_cast<int>(r.left), static_cast<int>(r.top),
                      static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
        std::printf("  %-24s %6d %-20s %8.3f\n", cls, ::GetDlgCtrlID(child), rect, TimeRepaint(child, n));
    }
}

struct Row {
    std::string name;
    std::string size;
    double ms;
    double plain;  // the plain dialog's time, measured in turns with the window's
};

// The window's runs take turns with the plain dialog's, so that a change in
// the machine's load falls on both.
Row Measure(const char* name, HWND window, HWND plain, int n) {
    RECT r = {};
    ::GetWindowRect(window, &r);
    char size[24];
    std::snprintf(size, sizeof(size), "%dx%d", static_cast<int>(r.right - r.left),
                  static_cast<int>(r.bottom - r.top));
    std::vector<double> runs, plainRuns;
    for (int i = 0; i < kRuns; ++i) {
        plainRuns.push_back(TimeRun(plain, n));
        runs.push_back(TimeRun(window, n));
    }
    return {name, size, Median(runs), Median(plainRuns)};
}

// Opens a dialog of the main window through its command and returns it, or null.
HWND OpenDialog(HWND main, DWORD pid, UINT command) {
    ::PostMessageA(main, WM_COMMAND, command, 0);
    return WaitForDialog(pid, {main}, 20000);
}

void CloseDialog(HWND dialog) {
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    const double end = Now() + 5000;
    while (::IsWindow(dialog) && ::IsWindowVisible(dialog) && Now() < end)
        ::Sleep(10);
}

// ---- the zone slider and the tray menu ----

struct FindClass {
    DWORD pid;
    const char* cls;
    std::vector<HWND> found;
};

BOOL CALLBACK VisitClass(HWND hwnd, LPARAM param) {
    FindClass* f = reinterpret_cast<FindClass*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    char cls[40] = {};
    ::GetClassNameA(hwnd, cls, sizeof(cls));
    if (pid == f->pid && lstrcmpiA(cls, f->cls) == 0) f->found.push_back(hwnd);
    return TRUE;
}

// The top-level windows of the process with that class.
std::vector<HWND> WindowsOfClass(DWORD pid, const char* cls) {
    FindClass f = {pid, cls, {}};
    ::EnumWindows(VisitClass, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

BOOL CALLBACK VisitChildClass(HWND hwnd, LPARAM param) {
    FindClass* f = reinterpret_cast<FindClass*>(param);
    char cls[40] = {};
    ::GetClassNameA(hwnd, cls, sizeof(cls));
    if (lstrcmpiA(cls, f->cls) == 0) f->found.push_back(hwnd);
    return TRUE;
}

// A tooltip answers about its tools only in memory of its own process: the
// record goes there and back.
class RemoteToolInfo {
public:
    explicit RemoteToolInfo(HANDLE process)
        : process_(process),
          remote_(static_cast<char*>(::VirtualAllocEx(process, nullptr, sizeof(TOOLINFOA) + kTextSize,
                                                      MEM_COMMIT, PAGE_READWRITE))) {}
    ~RemoteToolInfo() {
        if (remote_) ::VirtualFreeEx(process_, remote_, 0, MEM_RELEASE);
    }
    RemoteToolInfo(const RemoteToolInfo&) = delete;
    RemoteToolInfo& operator=(const RemoteToolInfo&) = delete;

    // The tooltip's tool number `index`, or false.
    bool Tool(HWND tip, int index, TOOLINFOA* ti) {
        TOOLINFOA blank = {};
        blank.cbSize = TTTOOLINFOA_V1_SIZE;
        DWORD_PTR ok = 0;
        SIZE_T done = 0;
        return remote_ && ::WriteProcessMemory(process_, remote_, &blank, sizeof(blank), &done) &&
               ::SendMessageTimeoutA(tip, TTM_ENUMTOOLSA, static_cast<WPARAM>(index),
                                     reinterpret_cast<LPARAM>(remote_), SMTO_BLOCK, 5000, &ok) &&
               ok && ::ReadProcessMemory(process_, remote_, ti, sizeof(*ti), &done);
    }

    // The text of the tooltip's tool (hwnd, id), or "".
    std::string Text(HWND tip, HWND hwnd, UINT_PTR id) {
        TOOLINFOA ti = {};
        ti.cbSize = TTTOOLINFOA_V1_SIZE;
        ti.hwnd = hwnd;
        ti.uId = id;
        ti.lpszText = remote_ + sizeof(TOOLINFOA);
        char text[kTextSize] = {};
        DWORD_PTR ok = 0;
        SIZE_T done = 0;
        if (!remote_ || !::WriteProcessMemory(process_, remote_, &ti, sizeof(ti), &done) ||
            !::WriteProcessMemory(process_, ti.lpszText, text, sizeof(text), &done) ||
            !::SendMessageTimeoutA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(remote_),
                                   SMTO_BLOCK, 5000, &ok) ||
            !::ReadProcessMemory(process_, ti.lpszText, text, sizeof(text) - 1, &done))
            return std::string();
        return text;
    }

private:
    static const int kTextSize = 256;
    HANDLE process_;
    char* remote_;
};

// The rectangle (slider client coordinates) of the slider's tooltip tool that
// covers the first peg's marker.
bool FirstPegRect(RemoteToolInfo& remote, DWORD pid, HWND slider, RECT* rect) {
    const UINT_PTR kFirstPegTool = 6;
    for (HWND tip : WindowsOfClass(pid, TOOLTIPS_CLASSA)) {
        DWORD_PTR count = 0;
        if (!::SendMessageTimeoutA(tip, TTM_GETTOOLCOUNT, 0, 0, SMTO_BLOCK, 5000, &count)) continue;
        for (int i = 0; i < static_cast<int>(count); ++i) {
            TOOLINFOA ti;
            if (remote.Tool(tip, i, &ti) && ti.hwnd == slider && ti.uId == kFirstPegTool) {
                *rect = ti.rect;
                return true;
            }
        }
    }
    return false;
}

void SendMouse(DWORD flags, POINT screen) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute coordinates are 0..65535 over the primary screen.
    in.mi.dx = ::MulDiv(screen.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = ::MulDiv(screen.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof(in));
}

struct Timing {
    std::vector<double> ms;  // one per step that came through
    int missed = 0;          // steps that showed nothing within the time-out
    std::string failure;     // why nothing could be timed, if so
};

// The text of the tip that follows a dragged peg (a tooltip of its own,
// without an owner), or "" while there is none.
std::string DragTipText(RemoteToolInfo& remote, DWORD pid, HWND* tip) {
    if (!*tip || !::IsWindow(*tip)) {
        *tip = nullptr;
        for (HWND h : WindowsOfClass(pid, TOOLTIPS_CLASSA))
            if (!::GetWindow(h, GW_OWNER) && ::IsWindowVisible(h)) *tip = h;
    }
    return *tip ? remote.Text(*tip, nullptr, 0) : std::string();
}

// Presses the format dialog's first peg and drags it along the slider and back
// in `moves` steps of 3 pixels; each step is timed from SendInput until the
// slider has drawn the peg in its new place and the drag tip shows its value.
Timing TimeSliderDrag(HANDLE process, DWORD pid, HWND dialog, int moves) {
    Timing t;
    FindClass sliders = {pid, "MFCMultiSliderCtrl", {}};
    ::EnumChildWindows(dialog, VisitChildClass, reinterpret_cast<LPARAM>(&sliders));
    RemoteToolInfo remote(process);
    RECT peg;
    if (sliders.found.empty() || !FirstPegRect(remote, pid, sliders.found[0], &peg)) {
        t.failure = "no slider peg found";
        return t;
    }
    HWND slider = sliders.found[0];
    RECT client;
    ::GetClientRect(slider, &client);
    const bool vertical = client.bottom > client.right;
    POINT at = {(peg.left + peg.right) / 2, (peg.top + peg.bottom) / 2};
    ::ClientToScreen(slider, &at);
    ::SetForegroundWindow(dialog);
    Settle(dialog);
    if (::WindowFromPoint(at) != slider) {
        t.failure = "the peg is covered";
        return t;
    }
    SendMouse(MOUSEEVENTF_MOVE, at);
    SendMouse(MOUSEEVENTF_LEFTDOWN, at);
    Settle(dialog);
    HWND tip = nullptr;
    std::string last = DragTipText(remote, pid, &tip);
    for (int k = 1; k <= moves; ++k) {
        // Ten steps one way, ten back: the peg stays near its place.
        const int leg = (k - 1) / 10 % 2 == 0 ? 1 : -1;
        (vertical ? at.y : at.x) += 3 * leg;
        const double start = Now();
        SendMouse(MOUSEEVENTF_MOVE, at);
        std::string now = last;
        // Each look is a message the slider's thread answers: one a millisecond.
        while (now == last && Now() - start < 2000) {
            ::Sleep(1);
            now = DragTipText(remote, pid, &tip);
        }
        if (now != last)
            t.ms.push_back(Now() - start);
        else
            ++t.missed;
        last = now;
    }
    SendMouse(MOUSEEVENTF_LEFTUP, at);
    Settle(dialog);
    return t;
}

// Opens the tray icon's menu as a right click on the icon does, `runs` times;
// each is timed until the menu's window is visible, then the menu is closed.
Timing TimeTrayMenu(DWORD pid, HWND main, int runs) {
    const UINT kTrayNotify = WM_USER + 111, kTrayIcon = 16518;
    Timing t;
    HWND tray = nullptr;
    for (HWND h = ::FindWindowExA(nullptr, nullptr, nullptr, "Tollvane Tray Menu Window"); h && !tray;
         h = ::FindWindowExA(nullptr, h, nullptr, "Tollvane Tray Menu Window")) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(h, &owner);
        if (owner == pid) tray = h;
    }
    if (!tray) {
        t.failure = "no tray window";
        return t;
    }
    for (int r = 0; r < runs; ++r) {
        const double start = Now();
        // Posted: the menu runs its own loop inside the tray's handler.
        ::PostMessageA(tray, kTrayNotify, kTrayIcon, WM_RBUTTONUP);
        HWND menu = nullptr;
        while (!menu && Now() - start < 10000) {
            for (HWND h : WindowsOfClass(pid, "#32768"))
                if (::IsWindowVisible(h)) menu = h;
            if (!menu) ::Sleep(0);
        }
        if (!menu) {
            ++t.missed;
            continue;
        }
        t.ms.push_back(Now() - start);
        ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        const double end = Now() + 3000;
        while (::IsWindow(menu) && ::IsWindowVisible(menu) && Now() < end)
            ::Sleep(10);
        if (::IsWindow(menu) && ::IsWindowVisible(menu)) ::PostMessageA(main, WM_CANCELMODE, 0, 0);
        Settle(main);
    }
    return t;
}

void PrintTiming(const char* name, const char* what, const Timing& t) {
    if (!t.failure.empty()) {
        std::printf("%-22s not timed: %s\n", name, t.failure.c_str());
        return;
    }
    std::vector<double> sorted = t.ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%-22s %-10s %12.3f %12s %8s   %d timed, %d without effect; min %.3f max %.3f\n", name, what,
                Median(t.ms), "-", "-", static_cast<int>(t.ms.size()), t.missed,
                sorted.empty() ? 0 : sorted.front(), sorted.empty() ? 0 : sorted.back());
}

int RunBench(const std::string& tollvane, int n, bool controls) {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string plainLine = std::string("\"") + self + "\" plain";
    const std::string tollvaneLine = "\"" + tollvane + "\"";

    // Start to a visible window; the last start of each stays for the repaints.
    std::vector<double> plainStarts, tollvaneStarts;
    Process plain, program;
    HWND plainWindow = nullptr, mainWindow = nullptr;
    // The two programs take turns, so that a change in the machine's load falls
    // on both. Each starts on a quiet machine: what an ended program leaves to
    // do (its server objects, its display connection, the shell's icon of a
    // program ended without its exit) is done before the next start.
    const auto endQuietly = [](Process& p) {
        if (!p.pi.hProcess) return;
        p.End();
        ::Sleep(300);
    };
    for (int r = 0; r < kRuns; ++r) {
        endQuietly(plain);
        const double t = TimeStart(plain, plainLine, kPlainTitle, &plainWindow);
        if (t < 0) {
            std::fprintf(stderr, "qvbench: the plain dialog did not come up\n");
            program.End();
            return 1;
        }
        plainStarts.push_back(t);
        if (program.pi.hProcess) {
            // Let the previous start finish its work before it ends.
            Settle(mainWindow);
            endQuietly(program);
        }
        const double u = TimeStart(program, tollvaneLine, "Tollvane", &mainWindow);
        if (u < 0) {
            std::fprintf(stderr, "qvbench: no main window of %s came up\n", tollvane.c_str());
            program.End();
            plain.End();
            return 1;
        }
        tollvaneStarts.push_back(u);
    }
    Settle(plainWindow);
    Settle(mainWindow);
    ::Sleep(1000);

    std::vector<Row> rows;
    rows.push_back(Measure("plain dialog", plainWindow, plainWindow, n));
    rows.push_back(Measure("main window", mainWindow, plainWindow, n));
    if (controls) {
        PrintControls(plainWindow, "plain dialog", n);
        PrintControls(mainWindow, "main window", n);
    }
    const DWORD pid = program.pi.dwProcessId;
    const struct {
        const char* name;
        UINT command;
    } dialogs[] = {{"format dialog", kFormatCommand}, {"log-in dialog", kLogInOutCommand}};
    std::vector<std::string> missing;
    Timing drag;
    drag.failure = "the format dialog did not open";
    for (const auto& d : dialogs) {
        HWND dialog = OpenDialog(mainWindow, pid, d.command);
        if (!dialog) {
            missing.push_back(d.name);
            continue;
        }
        Settle(dialog);
        ::Sleep(500);
        rows.push_back(Measure(d.name, dialog, plainWindow, n));
        if (controls) PrintControls(dialog, d.name, n);
        if (d.command == kFormatCommand) drag = TimeSliderDrag(program.pi.hProcess, pid, dialog, kDragMoves);
        CloseDialog(dialog);
    }
    const Timing tray = TimeTrayMenu(pid, mainWindow, kRuns);

    std::printf(
        "\nRepaint: %d x RedrawWindow (invalidate, erase, frame, all children, update now), median of %d\n",
        n, kRuns);
    std::printf("%-22s %-10s %12s %12s %8s\n", "window", "size", "ms/repaint", "plain ms", "ratio");
    for (const Row& row : rows)
        std::printf("%-22s %-10s %12.3f %12.3f %8.2f\n", row.name.c_str(), row.size.c_str(), row.ms,
                    row.plain, row.plain > 0 ? row.ms / row.plain : 0);
    for (const std::string& name : missing)
        std::printf("%-22s did not open\n", name.c_str());
    std::printf(
        "\nZone slider: a peg dragged in %d mouse moves, each until the slider has drawn it and its\n"
        "drag tip shows the new value;\n"
        "tray menu: opened %d times, each until its window is visible (median ms)\n",
        kDragMoves, kRuns);
    PrintTiming("slider drag", "per move", drag);
    PrintTiming("tray menu", "to visible", tray);
    const double plainStart = Median(plainStarts), tollvaneStart = Median(tollvaneStarts);
    std::printf("\nStart to a visible window, median of %d (ms):\n", kRuns);
    std::printf("%-22s %12.1f\n%-22s %12.1f %8.2f\n", "plain program", plainStart, "Tollvane.exe",
                tollvaneStart, plainStart > 0 ? tollvaneStart / plainStart : 0);
    std::printf("  runs: plain");
    for (double t : plainStarts)
        std::printf(" %.0f", t);
    std::printf("; Tollvane");
    for (double t : tollvaneStarts)
        std::printf(" %.0f", t);
    std::printf("\n");

    program.End();
    plain.End();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "plain") == 0) return RunPlain();
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvbench plain | qvbench TOLLVANE.EXE [N] [--controls]\n");
        return 2;
    }
    int n = 50;
    bool controls = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--controls") == 0)
            controls = true;
        else
            n = std::max(1, std::atoi(argv[i]));
    }
    return RunBench(argv[1], n, controls);
}
