#pragma once
// The manager as it starts: a copy of build/Tollvane in a scratch folder (the
// program path points there), simulated disks prepared through the library,
// the identity's registry key written or deleted, and message boxes recorded.
// A run builds a CTollvaneApp and calls InitInstance and ExitInstance; checks
// run from RunLater and RunWhen inside the modal loops.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImageStore.h"
#include "ProcessHelpers.h"
#include "QrvlLibX.h"
#include "ManagerWindows.h"
#include "TollvaneApp.h"
#include "TollvaneDlg.h"
#include "qvtest/afxmsgbox.h"
#include "qvtest/pump.h"

class IOsSeam;

// The identity the build stamps into Tollvane.exe, and its registry key.
extern const char kIdentityKey[];
extern const char kRunKey[];

class TollvaneTest : public ::testing::Test {
public:
    // The zones of a simulated disk; public for the rows of parameterised tests.
    enum class Layout { NormalSecurity, SecurityOnly, NormalOnly, PrivateOnly, NormalNormalPrivate };

protected:
    TollvaneTest();
    ~TollvaneTest() override;
    void SetUp() override;
    void TearDown() override;

    // A simulated disk laid out with the zones; its serial ends in the disk's number
    // unless given ("" for a disk without one).
    // A security-only disk is a K401, the others K402s of revision 2.10 unless given.
    void AddDisk(Layout layout, const char* revision = nullptr, const char* serial = nullptr);
    // A zone of a disk, through this process's own copy of the library (the program has
    // its own): filled with a pattern of the seed, or read; both give the zone's CRC.
    uint32_t FillZone(int zone, unsigned seed, size_t disk = 0);
    uint32_t ZoneCrc(int zone, size_t disk = 0);
    ZoneInfoTable ZoneTable(size_t disk = 0);
    // Lays a file system on each normal and security zone of the disks and shows the zones in
    // their drive folders (tools/sim-drives) until the test ends; false where this machine
    // allows no mounts (the drives stay plain folders).
    bool ShowDrives();
    // Waits until the drives show the disks as they are now.
    bool SyncDrives();
    qvsim::ImageStore Disk(size_t disk = 0) const { return qvsim::ImageStore(disks.at(disk)); }
    // The four preference values of the identity key (AlwaysOntop, ShortCut,
    // Autorun, AutoStart), so that the start asks nothing.
    void WriteIdentity(const char* flags = "0000");
    void DeleteIdentity();
    // The skin Setting.dat names; the scratch copy starts with none, so that
    // only the skin tests see skinned windows.
    void UseSkin(const std::string& title, const std::string& file);
    // App_Info Logo of the scratch Setting.dat; null removes it (the start-up's default here).
    void SetLogo(const char* file);
    static std::string RegValue(const char* key, const char* name, bool* present = nullptr);

    // Builds the application, runs InitInstance (with the script set to run
    // once the main window is up, when given) and ExitInstance.
    struct Result {
        BOOL init = TRUE;
        bool exitRan = false;
        bool trayLeft = false;
    };
    Result Run(const std::function<void(CTollvaneDlg&)>& script = nullptr);
    // A start that a check ended: no window, no tray icon left, and one stop
    // box with this text.
    void ExpectStoppedWith(const Result& r, const std::string& text);
    // Inside a run: the main window, and its end through Exit and OK.
    static CTollvaneDlg* MainWindow();
    void ExitProgram();

public:
    // A file of the program's scratch folder.
    std::string Program(const std::string& name = "") const { return programDir + name; }

protected:
    // The library of this process opened on a disk, and closed again.
    int OpenDisk(size_t disk);
    void CloseDisk(int handle);
    void HideDrives();
    uint32_t ZoneIo(int zone, size_t disk, const unsigned* seed);

    qvsim::ScratchDir scratch;
    std::string programDir;  // ends in a backslash
    std::vector<std::string> disks;
    std::vector<std::string> shownDisks;  // the files that show them in the drive folders
    std::unique_ptr<IOsSeam> seam;
    qvtest::AfxRecordedBoxes boxes;
    CTollvaneApp* app = nullptr;
    CManagerWindows* windows = nullptr;  // the program's windows around app, while it runs
};

// Whole files as text, and the first occurrence of a text replaced.
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
std::string ReplaceLine(std::string text, const std::string& from, const std::string& to);

// The tray's window of this process, or null.
HWND FindTrayWindow();

// The real program started as a process of its own; ended by force when the
// test leaves it running.
struct Child {
    PROCESS_INFORMATION pi = {};
    bool Start(const std::string& exe, const std::string& arguments = "");
    // Takes the process that owns the window.
    bool Attach(HWND hwnd);
    bool Wait(DWORD ms) { return pi.hProcess && ::WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0; }
    ~Child();
};

// Waits (without pumping) for a visible dialog of the process whose title
// starts with the prefix; pid 0 means any process but this one.
HWND WaitForProcessWindow(DWORD pid, const char* titlePrefix, DWORD ms = qvtest::kPatienceMs,
                          HWND exclude = nullptr);
// The same for any window of the process: of the class (null: any), shown
// or, with hiddenToo, hidden as well.
HWND WaitForProcessWindowOfClass(DWORD pid, const char* cls, const char* titlePrefix, bool hiddenToo,
                                 DWORD ms = qvtest::kPatienceMs);
// The text of a message box of another process.
std::string BoxText(HWND box);
// A message box's whole text (BoxText keeps 255 characters).
std::string WholeBoxText(HWND box);
// A box or the format dialog of the process's format job: a visible dialog of the process
// with a box's text or the dialog's Start button, other than `exclude`; null when none.
HWND FindFormatWindow(DWORD pid, HWND exclude);
// The button a box proposes: the one drawn as its default (IDOK when none is).
int ProposedAnswer(HWND box);
// One row of a menu as the user sees it.
struct MenuRow {
    UINT id;  // -1 for a submenu
    std::string text;
    bool separator;
    bool grayed;
    bool ownerDrawn;
    HMENU sub;
};
std::vector<MenuRow> ReadMenu(HMENU menu);

// A menu read inside its loop: open() makes a window track it; the rows, the
// rows of its first submenu and its window's rectangle are read there, the
// screenshot taken when named, inside() run when given (it may post the
// command a click would send), and the menu closed. No rows when no menu came up.
struct TrackedMenu {
    std::vector<MenuRow> rows;
    std::vector<MenuRow> sub;
    RECT rect;
    HMENU subMenu;
};
TrackedMenu ReadTrackedMenu(const std::function<void()>& open, const char* screenshot = nullptr,
                            const std::function<void(HMENU)>& inside = nullptr);
// The tray icon's menu as a right click opens it (the tray window must exist).
TrackedMenu OpenTrayMenu(const char* screenshot = nullptr,
                         const std::function<void(HMENU)>& inside = nullptr);
// The row with this command id, or null.
const MenuRow* FindRow(const std::vector<MenuRow>& rows, UINT id);

// A message's text as its box shows it.
std::string MessageText(unsigned id);

// A control's text, and whether it is there and enabled.
std::string Text(CWnd& dlg, int id);
bool Enabled(CWnd& dlg, int id);
