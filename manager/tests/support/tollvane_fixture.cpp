/*
 * Runs the manager inside the test process, against a scratch copy of its program folder and
 * simulated disks, and gives tests the means to work and read its windows, menus, registry values
 * and zones. SetUp copies the layout and installs the simulated system seam; AddDisk then creates
 * and partitions disks, and Run starts the program with a script that waits for the main window.
 * OpenDisk and CloseDisk bracket the fixture's own library calls, and the list of disk folders is
 * what they check against. TearDown undoes the process-wide settings, since the next test shares
 * the process.
 */
#include "tollvane_fixture.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "Crc32.h"
#include "ImageStore.h"
#include "OsSeam.h"
#include "ProgramPath.h"
#include "QrvlLibX.h"
#include "SimOsSeam.h"
#include "sim_disk.h"
#include "menu/newframe.h"
#include "menu/newmenu.h"
#include "menu/options.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"
#include "resource.h"

// The last part joins the vendor and product names that OpenDisk enumerates with an underscore.
const char kIdentityKey[] = "Software\\Wendarcore\\Tollvane 2.0\\USB-DISK_QUARVEL_FLASHUSB";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

// Goes depth first, because RemoveDirectoryA takes an empty folder and nothing else. Failures are
// not reported, so a folder that does not exist is no error.
void DeleteTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(dir + "\\" + name);
            else
                ::DeleteFileA((dir + "\\" + name).c_str());
        } while (::FindNextFileA(h, &found));
        ::FindClose(h);
    }
    ::RemoveDirectoryA(dir.c_str());
}

// The parent of the target must exist, as CreateDirectoryA makes one level; a target folder
// already there is used as it is, and files in it are overwritten.
void CopyTree(const std::string& from, const std::string& to) {
    ::CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA((from + "\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << "no layout in " << from << " (build the Tollvane_layout target)";
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + "\\" + name, to + "\\" + name);
        else
            ASSERT_TRUE(::CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE)) << name;
    } while (::FindNextFileA(h, &found));
    ::FindClose(h);
}

std::string LayoutDir() {
    return QV_TOLLVANE_LAYOUT;
}

}  // namespace

// Binary mode keeps the line endings as the caller gives them; a file already there is replaced
// whole.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A file that cannot be opened reads as "". SyncDrives relies on this while it polls for a state
// file that does not exist yet.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the first occurrence of the text, wherever in a line it stands; when there is none, the
// text comes back unchanged.
std::string ReplaceLine(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

HWND FindTrayWindow() {
    HWND found = nullptr;
    for (HWND h = ::FindWindowExA(nullptr, nullptr, nullptr, "Tollvane Tray Menu Window"); h;
         h = ::FindWindowExA(nullptr, h, nullptr, "Tollvane Tray Menu Window")) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        // Another process may own a window of the same name, so the process id decides. With
        // several of our own, the last one listed is returned.
        if (pid == ::GetCurrentProcessId()) found = h;
    }
    return found;
}

// The handles go into pi and stay open until the destructor. True means that the process was
// created, not that its window is up.
bool Child::Start(const std::string& exe, const std::string& arguments) {
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    // The quotes keep a path with spaces together as the first argument. The line is a string of
    // its own because CreateProcess takes a writable buffer.
    std::string line = "\"" + exe + "\"";
    if (!arguments.empty()) line += " " + arguments;
    return ::CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) !=
           0;
}

// Takes over a process that something else started, by one of its windows. From here on the
// destructor ends that process too.
bool Child::Attach(HWND hwnd) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    pi.dwProcessId = pid;
    // SYNCHRONIZE is the right needed to wait for the process, PROCESS_TERMINATE the one the
    // destructor needs to end it.
    pi.hProcess = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    return pi.hProcess != nullptr;
}

Child::~Child() {
    // Unless Wait(0) reports true the process is ended with exit code 1, so that a test which
    // stops early leaves no program running. The handle must still be open here, hence the closing
    // afterwards.
    if (pi.hProcess && !Wait(0)) ::TerminateProcess(pi.hProcess, 1);
    if (pi.hProcess) ::CloseHandle(pi.hProcess);
    if (pi.hThread) ::CloseHandle(pi.hThread);
}

namespace {

// The conditions of one search and its result: FindByProcess fills in found, which must start as
// null.
struct WindowSearch {
    // 0 stands for any process except this one.
    DWORD pid;
    const char* cls;  // null: any class
    const char* titlePrefix;
    bool hiddenToo;
    HWND exclude;
    HWND found;
    bool (*accept)(HWND);  // null: any window that passes the rest
};

// An EnumWindows callback that tests one top-level window against the search in param. An empty
// title prefix matches every title, since it compares zero characters.
BOOL CALLBACK FindByProcess(HWND hwnd, LPARAM param) {
    WindowSearch* s = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    char cls[32] = {}, title[128] = {};
    ::GetClassNameA(hwnd, cls, sizeof(cls));
    ::GetWindowTextA(hwnd, title, sizeof(title));
    const bool process = s->pid ? pid == s->pid : pid != ::GetCurrentProcessId();
    if (process && hwnd != s->exclude && (s->hiddenToo || ::IsWindowVisible(hwnd)) &&
        (!s->cls || std::string(cls) == s->cls) &&
        std::string(title).compare(0, strlen(s->titlePrefix), s->titlePrefix) == 0 &&
        (!s->accept || s->accept(hwnd))) {
        s->found = hwnd;
        // Ends the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

// Looks about ten times a second until a window matches or the time is up. It sleeps without
// pumping messages, so this thread's own windows stand still meanwhile. With ms 0 it returns
// without looking.
HWND WaitForSearch(WindowSearch s, DWORD ms) {
    const DWORD start = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    while (!s.found && ::GetTickCount() - start < ms) {
        ::EnumWindows(FindByProcess, reinterpret_cast<LPARAM>(&s));
        if (!s.found) ::Sleep(100);
    }
    return s.found;
}

}  // namespace

HWND WaitForProcessWindow(DWORD pid, const char* titlePrefix, DWORD ms, HWND exclude) {
    // "#32770" is the system's class for dialogs, which message boxes share.
    return WaitForSearch({pid, "#32770", titlePrefix, false, exclude, nullptr, nullptr}, ms);
}

HWND WaitForProcessWindowOfClass(DWORD pid, const char* cls, const char* titlePrefix, bool hiddenToo,
                                 DWORD ms) {
    return WaitForSearch({pid, cls, titlePrefix, hiddenToo, nullptr, nullptr, nullptr}, ms);
}

// A box without that static gives "", and text beyond 4095 bytes is cut off.
std::string BoxText(HWND box) {
    // A message box shows its text in the static 0xFFFF.
    char text[4096] = {};
    ::GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    return text;
}

std::string WholeBoxText(HWND box) {
    char text[4096] = {};
    ::GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    return text;
}

// Looks once, without waiting. Dialogs of the process that have neither a message text nor the
// format window's start button are passed over.
HWND FindFormatWindow(DWORD pid, HWND exclude) {
    WindowSearch s = {pid, "#32770", "", false, exclude, nullptr, [](HWND hwnd) {
                          return ::GetDlgItem(hwnd, 0xFFFF) || ::GetDlgItem(hwnd, IDC_FORMAT_START);
                      }};
    ::EnumWindows(FindByProcess, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The button a box proposes: the one drawn as its default (a message box answers DM_GETDEFID
// with OK whatever its buttons).
int ProposedAnswer(HWND box) {
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char cls[16] = {};
        ::GetClassNameA(child, cls, sizeof(cls));
        // The low four bits of a button's style hold its type; the bits above them are flags and
        // must be masked off before comparing.
        if (lstrcmpiA(cls, "Button") == 0 && (::GetWindowLongA(child, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
            return ::GetDlgCtrlID(child);
    }
    return IDOK;
}

// Reads the rows by position, separators included, so that indexes match the menu. An invalid menu
// has a count of -1 and gives no rows.
std::vector<MenuRow> ReadMenu(HMENU menu) {
    std::vector<MenuRow> rows;
    // Owner-drawn rows keep their text in the menu object, not in the system's menu. A handle
    // without such an object gives null here, and its rows keep an empty text.
    CNewMenu* odMenu = dynamic_cast<CNewMenu*>(CMenu::FromHandlePermanent(menu));
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU;
        ::GetMenuItemInfoA(menu, i, TRUE, &info);
        // A row that opens a submenu gets the id -1, so FindRow does not take it for a command.
        MenuRow row = {info.hSubMenu ? static_cast<UINT>(-1) : info.wID,
                       "",
                       (info.fType & MFT_SEPARATOR) != 0,
                       (info.fState & MFS_GRAYED) != 0,
                       (info.fType & MFT_OWNERDRAW) != 0,
                       info.hSubMenu};
        CString text;
        if (odMenu && odMenu->GetMenuText(i, text, MF_BYPOSITION)) row.text = static_cast<LPCSTR>(text);
        rows.push_back(row);
    }
    return rows;
}

// Tracking a menu blocks inside open() until the menu closes. The reading is therefore scheduled
// first and runs from the menu's own message loop; EndMenu then lets open() return.
TrackedMenu ReadTrackedMenu(const std::function<void()>& open, const char* screenshot,
                            const std::function<void(HMENU)>& inside) {
    TrackedMenu result = {};
    // A menu opened just after a dialog came up can be closed by that dialog's
    // activation before it is read (a machine busy with other tests leaves the
    // activation late): it is opened again, a few times at the most.
    bool read = false;
    qvtest::RetryUntil(read, [&] {
        qvtest::ActionScope actions;
        qvtest::RunWhen([] { return AfxGetTrackingMenu() != nullptr; },
                        [&] {
                            HMENU menu = AfxGetTrackingMenu();
                            // The menu can close between the condition and this call; read then
                            // stays false and the menu is opened again.
                            if (!menu) return;
                            read = true;
                            result.rows = ReadMenu(menu);
                            for (const MenuRow& row : result.rows)
                                if (row.sub && !result.subMenu) result.subMenu = row.sub;
                            // Of several submenus, the first one is read.
                            if (result.subMenu) result.sub = ReadMenu(result.subMenu);
                            HWND popup = ::FindWindowA("#32768", nullptr);
                            if (popup) ::GetWindowRect(popup, &result.rect);
                            if (popup && screenshot) {
                                // Gives the popup time to paint before its picture is taken.
                                qvtest::PumpFor(200);
                                qvtest::SaveScreenshot(popup, screenshot);
                            }
                            // Runs while the menu is still open, so its handle is valid for the
                            // callback.
                            if (inside) inside(menu);
                            ::EndMenu();
                        });
        open();
    });
    return result;
}

TrackedMenu OpenTrayMenu(const char* screenshot, const std::function<void(HMENU)>& inside) {
    return ReadTrackedMenu(
        [] {
            // Sends the tray window what the shell would send for a right click: the icon's id and
            // the mouse message. SendMessage does not return until the handler is done with the
            // menu.
            HWND tray = FindTrayWindow();
            EXPECT_NE(nullptr, tray) << "no tray window";
            ::SendMessageA(tray, WM_TRAY_NOTIFY, IDI_TRAY_ICON, WM_RBUTTONUP);
        },
        screenshot, inside);
}

// The result points into the caller's rows and is valid as long as they are; the first row with
// the id wins, and null means none.
const MenuRow* FindRow(const std::vector<MenuRow>& rows, UINT id) {
    for (const MenuRow& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

// Expands the line breaks with the program's own function, so that the result can be compared with
// the text a window shows.
std::string MessageText(unsigned id) {
    CString shown;
    CTollvaneApp::ExpandLineBreaks(shown, CTollvaneApp::GetInstance()->GetMessageText(id));
    return static_cast<LPCSTR>(shown);
}

std::string Text(CWnd& dlg, int id) {
    CString s;
    dlg.GetDlgItemText(id, s);
    return static_cast<LPCSTR>(s);
}

// A control that does not exist counts as not enabled.
bool Enabled(CWnd& dlg, int id) {
    CWnd* item = dlg.GetDlgItem(id);
    return item && item->IsWindowEnabled();
}

TollvaneTest::TollvaneTest() : scratch("tollvane") {}
TollvaneTest::~TollvaneTest() = default;

void TollvaneTest::SetUp() {
    programDir = scratch / "Tollvane\\";
    // The copy comes first: UseSkin and SetLogo rewrite Setting.dat inside it, and the program
    // path points there.
    CopyTree(LayoutDir(), scratch / "Tollvane");
    UseSkin("", "");
    SetProgramPath(Program("Tollvane.exe").c_str());
    // The logo splash would swallow a test's first click: only tests that
    // want it name the logo again (SetLogo).
    SetLogo(nullptr);
    ::SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", "1");
    ::SetEnvironmentVariableA("QRVL_SIM_DISKS", "");
    seam.reset(qvsim::CreateSimOsSeam());
    // The seam is handed over as a plain pointer while the fixture keeps ownership, so TearDown
    // must take it back out before the object goes.
    SetOsSeam(seam.get());
    DeleteIdentity();
}

void TollvaneTest::TearDown() {
    SetOsSeam(nullptr);
    DeleteIdentity();
    ::SHDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Wendarcore");
    ::SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr);
    ::SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", nullptr);
    SetProgramPath("");
    CTollvaneApp::SetPreferenceRequest(nullptr);
    // The start-up sets the menu library's options for the whole process.
    SetMenuStyle(0);
    SetMenuFlagA(0);
    SetMenuFlagB(0);
    // Must come before the disk folders are deleted, because the shown drives refer to them.
    HideDrives();
    for (const std::string& dir : disks)
        DeleteTree(dir);
    disks.clear();
    DeleteTree(scratch / "Tollvane");
    MSG msg;
    // A quit message left in the thread's queue would end the first message loop of the next test.
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Drops MFC's temporary wrappers, so that a handle value used again by the next test does not
    // find an old object.
    AfxDeleteTempMaps();
}

// Removes the lines that begin with "Logo=" and, given a file, adds one under [App_Info]. With
// null the setting is simply absent.
void TollvaneTest::SetLogo(const char* file) {
    // Edited as text: the profile functions would rewrite the whole file in
    // their own line endings, which tests that edit it by lines rely on.
    const std::string path = Program("Setting.dat");
    std::string text = ReadFile(path);
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    for (size_t at = text.find("Logo="); at != std::string::npos; at = text.find("Logo=", at)) {
        // A match inside a longer name is skipped. In "ShowLogo=1\nLogo=a.bmp\nX=1", the match at
        // 4 follows a 'w' and is passed over; the one at 11 follows a line break, and its 11
        // characters go, break included.
        if (at != 0 && text[at - 1] != '\n') {
            ++at;
            continue;
        }
        const size_t end = text.find('\n', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    if (file) {
        const size_t section = text.find("[App_Info]");
        ASSERT_NE(std::string::npos, section) << path;
        const size_t line = text.find('\n', section);
        text.insert(line == std::string::npos ? text.size() : line + 1, std::string("Logo=") + file + eol);
    }
    WriteFile(path, text);
}

// Creates disk n in the folder "disk" plus n and lays out its zones. Without a serial, the second
// disk gets "SERIAL0001". The first disk has the letters M and N, later ones O and P.
void TollvaneTest::AddDisk(Layout layout, const char* revision, const char* serial) {
    qvsim::DiskConfig config;
    const int n = static_cast<int>(disks.size());
    config.gen = layout == Layout::SecurityOnly ? qvsim::Generation::K401 : qvsim::Generation::K402;
    // A revision from the caller wins; otherwise it follows the generation, 1.10 for K401 and 2.10
    // for K402.
    config.revision = revision ? revision : layout == Layout::SecurityOnly ? "1.10" : "2.10";
    config.blocksPerBank = 256;
    config.serial = serial ? serial : "SERIAL000" + std::to_string(n);
    config.letters = n == 0 ? "MN------" : "OP------";
    const std::string dir = scratch / ("disk" + std::to_string(n));
    std::string error;
    ASSERT_TRUE(qvsim::ImageStore::Create(dir, config, true, &error)) << error;
    disks.push_back(dir);
    // The library must see the new list before OpenDisk, which fails when the number of disks it
    // finds differs from this list.
    UseSimDisks(disks);

    const int h = OpenDisk(static_cast<size_t>(n));
    ASSERT_NE(QV_INVALID_DEVICE, h);
    switch (layout) {
        case Layout::NormalSecurity:
            LayOutSimZones(h, {{QV_ZONE_NORMAL, 32}, {QV_ZONE_SECURITY, 0}});
            break;
        case Layout::SecurityOnly:
            LayOutSimZones(h, {{QV_ZONE_SECURITY, 0}});
            break;
        case Layout::NormalOnly:
            LayOutSimZones(h, {{QV_ZONE_NORMAL, 0}});
            break;
        case Layout::PrivateOnly:
            LayOutSimZones(h, {{QV_ZONE_PRIVATE, 0}});
            break;
        case Layout::NormalNormalPrivate:
            LayOutSimZones(h, {{QV_ZONE_NORMAL, 64}, {QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, 4}});
            break;
    }
    CloseDisk(h);
}

namespace {

// The drive folders of the test session, or "" where this machine allows no mounts.
std::string SessionDrives() {
    char buf[MAX_PATH];
    const DWORD n = ::GetEnvironmentVariableA("QV_SIM_DRIVES", buf, sizeof buf);
    // 0 means unset or empty; a count that reaches the buffer size means the value did not fit.
    if (!n || n >= sizeof buf) return "";
    // The value is a path with forward slashes, reached through drive Z: "/tmp/q" becomes
    // "Z:\tmp\q".
    std::string path = std::string("Z:") + buf;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace

// Returns false where the session has no drive folder, so that a test can tell this apart from a
// failure. Disks already shown are skipped, so it can be called again after another AddDisk.
bool TollvaneTest::ShowDrives() {
    const std::string drives = SessionDrives();
    if (drives.empty()) return false;
    for (size_t i = shownDisks.size(); i < disks.size(); ++i) {
        // A file system on each normal and security zone, as a format lays them, for the drive to show.
        const int h = OpenDisk(i);
        if (h == QV_INVALID_DEVICE) return false;
        ZoneInfoTable zones = {};
        EXPECT_EQ(1, Qv02_GetZoneInfo(h, &zones));
        for (int zone = 0; zone < zones.count; ++zone) {
            if (zones.zones[zone].type != QV_ZONE_NORMAL && zones.zones[zone].type != QV_ZONE_SECURITY)
                continue;
            MakeFsOptions options = {};
            options.clusterFlag = 1;
            EXPECT_EQ(1, Qv02_MakeFS(h, zone, &options))
                << "zone " << zone << ": " << std::hex << Qv02_GetLastError();
        }
        EXPECT_EQ(1, Qv02_UpdateParam(h));
        // The disk is closed before its file appears below, so the drive is not asked for while
        // this handle is open.
        CloseDisk(h);
        // The process id keeps test programs that run side by side from using the same name.
        // Entries follow the order of disks, which the loop's starting index depends on.
        shownDisks.push_back(drives + "\\.disks\\tollvane-" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(i));
        WriteFile(shownDisks.back(), disks[i]);
    }
    return SyncDrives();
}

// Waits until the drives have caught up: it writes a token beside each shown disk and pumps
// messages until the state file repeats it, for up to 30 seconds a disk.
bool TollvaneTest::SyncDrives() {
    static unsigned syncs = 0;
    for (const std::string& file : shownDisks) {
        // The counter makes tokens differ within one clock tick; otherwise the answer to the
        // previous call could pass for this one's.
        const std::string token = "sync " + std::to_string(::GetTickCount()) + " " + std::to_string(++syncs);
        WriteFile(file + ".sync", token);
        if (!qvtest::PumpUntil([&] { return ReadFile(file + ".state") == token + "\n"; }, 30000)) {
            ADD_FAILURE() << "the drives do not follow " << file;
            return false;
        }
    }
    return true;
}

void TollvaneTest::HideDrives() {
    // All the files go before the first wait, so the disks can be taken down together.
    for (const std::string& file : shownDisks)
        ::DeleteFileA(file.c_str());
    // The watcher drops a disk's state file once its drives are plain folders again.
    for (const std::string& file : shownDisks)
        EXPECT_TRUE(qvtest::PumpUntil(
            [&] { return ::GetFileAttributesA((file + ".state").c_str()) == INVALID_FILE_ATTRIBUTES; },
            30000))
            << "the drives still show " << file;
    shownDisks.clear();
}

// On success the library stays initialised and the caller must end with CloseDisk. On failure it
// is already released, the test is marked failed, and CloseDisk must not be called.
int TollvaneTest::OpenDisk(size_t disk) {
    Qv02_InitLibrary();
    DeviceList list = {};
    if (Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list) != 1 ||
        list.count != static_cast<int>(disks.size())) {
        ADD_FAILURE() << "the library lists " << list.count << " disks, not " << disks.size();
        Qv02_UninitLibrary();
        return QV_INVALID_DEVICE;
    }
    const int h = Qv02_OpenDevice(&list.entries[disk]);
    if (h == QV_INVALID_DEVICE) {
        ADD_FAILURE() << "disk " << disk << " does not open: " << std::hex << Qv02_GetLastError();
        Qv02_UninitLibrary();
    }
    return h;
}

void TollvaneTest::CloseDisk(int handle) {
    Qv02_CloseDevice(handle);
    Qv02_UninitLibrary();
}

// A disk that does not open gives an empty table, with a count of 0.
ZoneInfoTable TollvaneTest::ZoneTable(size_t disk) {
    ZoneInfoTable zones = {};
    const int h = OpenDisk(disk);
    if (h == QV_INVALID_DEVICE) return zones;
    EXPECT_EQ(1, Qv02_GetZoneInfo(h, &zones)) << std::hex << Qv02_GetLastError();
    CloseDisk(h);
    return zones;
}

// Goes through a whole zone, writing a pattern when there is a seed and reading when it is null.
// Both ways return the checksum of the bytes in order, so FillZone's result can be compared with a
// later ZoneCrc.
uint32_t TollvaneTest::ZoneIo(int zone, size_t disk, const unsigned* seed) {
    const int h = OpenDisk(disk);
    if (h == QV_INVALID_DEVICE) return 0;
    ZoneInfoTable zones = {};
    EXPECT_EQ(1, Qv02_GetZoneInfo(h, &zones));
    // A zone that does not exist has size 0 here: the test fails, the loop does not run and the
    // checksum is 0.
    const unsigned size = zone < zones.count ? zones.zones[zone].size : 0;
    EXPECT_NE(0u, size) << "no zone " << zone;
    std::vector<unsigned char> chunk(QV_MAX_SECTOR_BYTES);
    uint32_t crc = 0;
    for (unsigned done = 0; done < size; done += QV_MAX_SECTOR_BYTES) {
        // The last transfer is shorter when the size is not a multiple of the maximum. Positions
        // are passed in sectors of 512 bytes, lengths in bytes.
        const unsigned length = std::min<unsigned>(QV_MAX_SECTOR_BYTES, size - done);
        int ok;
        if (seed) {
            // The sector number is added because 512 * 7 is a multiple of 256, so sectors would
            // otherwise be alike. With seed 5, byte 0 is 5, byte 1 is 12 and byte 512 is 3590 &
            // 0xFF = 6, which reveals a sector that landed in the wrong place.
            for (unsigned i = 0; i < length; ++i)
                chunk[i] = static_cast<unsigned char>(((done + i) * 7 + (done + i) / 512 + *seed) & 0xFF);
            ok = Qv02_WriteSecByZone(h, zone, done / 512, length, chunk.data());
        } else {
            ok = Qv02_ReadSecByZone(h, zone, done / 512, length, chunk.data());
        }
        EXPECT_EQ(1, ok) << "zone " << zone << " at " << done << ": " << std::hex << Qv02_GetLastError();
        crc = Crc32(crc, chunk.data(), length);
    }
    CloseDisk(h);
    return crc;
}

// Just the low eight bits of the seed matter: 1 and 257 write the same bytes.
uint32_t TollvaneTest::FillZone(int zone, unsigned seed, size_t disk) {
    return ZoneIo(zone, disk, &seed);
}

uint32_t TollvaneTest::ZoneCrc(int zone, size_t disk) {
    return ZoneIo(zone, disk, nullptr);
}

// Takes one character per value in the order of names, so flags needs at least four: "1000" sets
// AlwaysOntop to "1" and the other three to "0".
void TollvaneTest::WriteIdentity(const char* flags) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kIdentityKey, 0, nullptr, 0,
                                               KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const char* names[] = {"AlwaysOntop", "ShortCut", "Autorun", "AutoStart"};
    for (int i = 0; i < 4; ++i) {
        char value[2] = {flags[i], 0};
        ::RegSetValueExA(key, names[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(value), 2);
    }
    ::RegCloseKey(key);
}

void TollvaneTest::DeleteIdentity() {
    ::SHDeleteKeyA(HKEY_LOCAL_MACHINE, kIdentityKey);
    // The start-up entry lies outside the identity key and has to be removed by itself. A missing
    // key or value is no error.
    HKEY run;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &run) == ERROR_SUCCESS) {
        ::RegDeleteValueA(run, "Tollvane");
        ::RegCloseKey(run);
    }
}

void TollvaneTest::UseSkin(const std::string& title, const std::string& file) {
    // Line by line, so that the file keeps its form for the tests that edit it as text.
    std::ifstream in(Program("Setting.dat"), std::ios::binary);
    std::string text, line;
    bool inSkin = false;
    while (std::getline(in, line)) {
        // getline removes the line feed but leaves a carriage return, which would end up in the
        // comparisons below; it is taken off here and put back on writing.
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        // A section header switches the flag, so that Name= and File= lines of other sections stay
        // as they are.
        if (!line.empty() && line[0] == '[') inSkin = line == "[Skin]";
        if (inSkin && line.compare(0, 5, "Name=") == 0) line = "Name=" + title;
        if (inSkin && line.compare(0, 5, "File=") == 0) line = "File=" + file;
        text += line + (cr ? "\r\n" : "\n");
    }
    // The same file is written next, so the reader has to let go of it first.
    in.close();
    std::ofstream(Program("Setting.dat"), std::ios::binary) << text;
}

// Returns "" both for an empty value and for one that cannot be read; present tells the two apart.
std::string TollvaneTest::RegValue(const char* key, const char* name, bool* present) {
    char value[MAX_PATH + 1] = {};
    // One byte less than the buffer, so that a value stored without its terminator still ends in a
    // zero. A longer value fails the query and counts as absent.
    DWORD size = MAX_PATH;
    HKEY h = nullptr;
    bool ok = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) == ERROR_SUCCESS;
    ok = ok && ::RegQueryValueExA(h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) ==
                   ERROR_SUCCESS;
    if (h) ::RegCloseKey(h);
    if (present) *present = ok;
    return ok ? value : "";
}

// Null when the thread has no main window or it is of another type, so callers check it.
CTollvaneDlg* TollvaneTest::MainWindow() {
    return dynamic_cast<CTollvaneDlg*>(AfxGetMainWnd());
}

void TollvaneTest::ExitProgram() {
    // Exit asks first; the recorder says OK.
    boxes.QueueAnswer(IDOK);
    // The question comes up inside this SendMessage, so its answer has to be queued beforehand.
    if (CTollvaneDlg* pMain = MainWindow()) pMain->SendMessage(WM_COMMAND, ID_EXIT, 0);
}

// Expects a start that was refused: InitInstance returned false, no tray window remained, and a
// single box with the error icon showed the text.
void TollvaneTest::ExpectStoppedWith(const Result& r, const std::string& text) {
    EXPECT_FALSE(r.init);
    EXPECT_FALSE(r.trayLeft);
    const auto got = boxes.Boxes();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(text, got[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), got[0].type & MB_ICONMASK);
}

// Runs the program from start to end on this thread. InitInstance does not return while the main
// window's modal loop runs, so the script is scheduled beforehand and called from inside that
// loop.
TollvaneTest::Result TollvaneTest::Run(const std::function<void(CTollvaneDlg&)>& script) {
    Result result;
    qvtest::ActionScope actions;
    if (script) {
        qvtest::RunWhen(
            [] {
                // Shown by the modal loop (or minimised by a start without a disk).
                CTollvaneDlg* pMain = MainWindow();
                return pMain && ::IsWindow(pMain->m_hWnd) && pMain->IsWindowVisible();
            },
            [this, script] {
                CTollvaneDlg* pMain = MainWindow();
                // Also covers a wait that ran out: the test then fails here instead of using a
                // missing window.
                if (!pMain || !::IsWindow(pMain->m_hWnd)) {
                    ADD_FAILURE() << "the main window did not come up";
                    return;
                }
                qvtest::PumpFor(100);
                script(*pMain);
                // A script that leaves the program running ends it here, after any job it
                // left running (Exit is refused during a job).
                if (MainWindow() && MainWindow()->ContinueModal()) {
                    // The window is looked up again on each check, since it may close while
                    // messages are pumped. The wait for a job ends after five minutes.
                    qvtest::PumpUntil([] { return !MainWindow() || !MainWindow()->IsJobRunning(); }, 300000);
                    ExitProgram();
                }
            },
            15000);
    }
    app = new CTollvaneApp;
    windows = new CManagerWindows(*app);
    // Set by hand because MFC's own WinMain, which normally fills in these names, does not run
    // here.
    app->m_pszExeName = "Tollvane";
    app->m_pszAppName = "Tollvane";
    result.init = app->InitInstance();
    // Called whatever InitInstance returned, so a refused start is cleaned up as well.
    app->ExitInstance();
    result.exitRan = true;
    // Looked up before the windows and the program object are deleted, so that it shows what the
    // program's own exit left behind.
    result.trayLeft = FindTrayWindow() != nullptr;
    // Holds a reference to the program object and therefore has to go first.
    delete windows;
    windows = nullptr;
    delete app;
    app = nullptr;
    qvtest::PumpFor(50);
    return result;
}
