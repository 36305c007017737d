// Tollvane's start-up, main window, tray menu and preferences, on simulated
// disks, with the program's own files copied to a scratch folder.
#include <shlobj.h>
#include <shlwapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TollvaneApp.h"
#include "menu/newmenu.h"
#include "resource.h"
#include "TollvaneDlg.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"
#include "tollvane_fixture.h"

namespace {

// The figure in a text such as "Free Disk 12.34 MB", or -1.
double Figure(const std::string& text) {
    // Only digits are searched for, so the words in front are skipped and strtod stops at the
    // first character that is no part of the number: "Free Disk 12.34 MB" gives 12.34. A minus
    // sign in front of the digits is skipped too.
    const size_t at = text.find_first_of("0123456789");
    return at == std::string::npos ? -1 : std::strtod(text.c_str() + at, nullptr);
}

// This is the desktop of the account that runs the tests, not the scratch folder, so a test that
// makes a link there deletes it before and after. The path has no closing backslash; callers add
// it with the file name.
std::string Desktop() {
    char path[MAX_PATH] = {};
    ::SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOP, FALSE);
    return path;
}

// Holds the program's mutex, as a running first copy does.
struct HeldMutex {
    // TRUE makes the calling thread the owner at once. The name exists as long as a handle is
    // open, so the object has to be declared before Run() and outlive it.
    HANDLE h = ::CreateMutexA(nullptr, TRUE, "Tollvane");
    // A mutex can be released only by the thread that owns it, so the object must die on the
    // thread that made it.
    ~HeldMutex() {
        ::ReleaseMutex(h);
        ::CloseHandle(h);
    }
};

}  // namespace

// Every fatal start: its box, InitInstance's FALSE, no tray left.
TEST_F(TollvaneTest, FatalStartupShowsItsBoxAndEnds) {
    // One way to spoil the start: the damage done to fresh program files, the text of the box it
    // must lead to, and whether the preferences may have reached the registry by then.
    struct Case {
        const char* name;
        // Gets the fixture as an argument because it runs after the files have been set up anew,
        // inside the loop below.
        std::function<void(TollvaneTest&)> prepare;
        const char* text;
        // False in every row: none of these starts gets as far as storing the AlwaysOntop value.
        bool identityWritten;
    };
    // Read once, before the loop tears down the first set of files; the rows that change a setting
    // build their file from this text.
    const std::string settings = ReadFile(Program("Setting.dat"));
    const Case cases[] = {
        {"no Setting.dat", [](TollvaneTest& t) { ::DeleteFileA(t.Program("Setting.dat").c_str()); },
         "Setting file not found (Setting.dat). ", false},
        {"no language id",
         [&](TollvaneTest& t) {
             // The key stays and only its value goes, so the start meets an empty id rather than a
             // missing line.
             WriteFile(t.Program("Setting.dat"), ReplaceLine(settings, "ID=1033", "ID="));
         },
         "Language information loading error!", false},
        {"a language file without LangCode",
         [](TollvaneTest& t) {
             // The whole file is replaced: the section and the Language line are there, LangCode
             // is not. The box is the same as for a missing id.
             WriteFile(t.Program("Languages\\English.ini"), "[LANG_INFO]\r\nLanguage=English\r\n");
         },
         "Language information loading error!", false},
        {"no library", [](TollvaneTest& t) { ::DeleteFileA(t.Program("QrvlLibX.dll").c_str()); },
         "DLL(QrvlLibX.dll) Loading error. ", false},
        {"a library without one entry point",
         [](TollvaneTest& t) {
             ::CopyFileA(QV_FAKELIB_MISSING_DIR "\\QrvlLibX.dll", t.Program("QrvlLibX.dll").c_str(), FALSE);
         },
         "Quarvel Function Error. ", false},
        {"an empty AppName",
         [&](TollvaneTest& t) {
             WriteFile(t.Program("Setting.dat"), ReplaceLine(settings, "AppName=Tollvane", "AppName="));
         },
         "Setting file data error ", false},
        {"no trailer",
         [](TollvaneTest& t) {
             // Changes the copied program file in place. Share mode 0 makes the open fail while
             // another handle to the file is open, so no copy may be running from it.
             HANDLE f = ::CreateFileA(t.Program("Tollvane.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
             ::SetFilePointer(f, -28, nullptr, FILE_END);
             // As long as the distance of the seek above, so the write covers exactly the last 28
             // bytes and the file keeps its length.
             const char zeros[28] = {};
             DWORD written = 0;
             ::WriteFile(f, zeros, sizeof(zeros), &written, nullptr);
             ::CloseHandle(f);
         },
         "Vendor/Product information loading error. ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework sets up once for each test, not for each row, so the loop does it by hand.
        // Tearing down first keeps the pairs balanced: the framework's last TearDown meets the
        // last SetUp here.
        TearDown();
        SetUp();
        c.prepare(*this);
        // Boxes recorded for the row before must not count for this one.
        boxes.Clear();
        ExpectStoppedWith(Run(), c.text);
        bool present = false;
        // Only the presence of the value matters here; the returned text is dropped.
        RegValue(kIdentityKey, "AlwaysOntop", &present);
        EXPECT_EQ(c.identityWritten, present);
    }
}

// The registry step comes before the check for a running copy, so even a refused start leaves its
// folder in Install_Dir. A change that moves the check forward fails here.
TEST_F(TollvaneTest, SecondInstanceEndsAfterTheRegistryStep) {
    WriteIdentity("0000");
    HeldMutex first;
    ExpectStoppedWith(Run(), "This program is running already. ");
    EXPECT_EQ(Program(), RegValue(kIdentityKey, "Install_Dir")) << "the registry step ran first";
}

TEST_F(TollvaneTest, MainWindowShowsTheDisk) {
    struct Case {
        Layout layout;
        // The zones the bar has to tell apart, which is one more than its pegs. PrivateOnly is
        // given 1 so that the expected count comes out as 0.
        int zones;
        // Expected state of both the login and the password button: enabled exactly in the layouts
        // with a security zone.
        bool security;
        const char* screenshot;
    } cases[] = {{Layout::NormalSecurity, 2, true, "main-window"},
                 {Layout::SecurityOnly, 1, true, nullptr},
                 {Layout::NormalOnly, 1, false, nullptr},
                 // No normal or security zone: no peg rather than a negative count.
                 {Layout::PrivateOnly, 1, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zones);
        // Each layout needs a start of its own with no disk left from the row before.
        TearDown();
        SetUp();
        AddDisk(c.layout);
        // With stored preferences the start does not ask for them; without them a modal dialog
        // would come before the main window.
        WriteIdentity("0000");
        // The picture shows the drives' own figures where the session can mount them.
        const bool shown = c.screenshot && ShowDrives();
        // The expectations in the callback count only if it is called; a start that ended early
        // would otherwise pass without checking anything.
        bool ran = false;
        const Result r = Run([&](CTollvaneDlg& dlg) {
            ran = true;
            EXPECT_TRUE(dlg.IsWindowVisible());
            EXPECT_FALSE(dlg.IsIconic());
            const std::string total = Text(dlg, IDC_MAIN_TOTAL), free = Text(dlg, IDC_MAIN_FREE);
            EXPECT_NE(std::string::npos, total.find(" MB")) << total;
            EXPECT_EQ(std::string::npos, total.find('%')) << total;
            EXPECT_NE(std::string::npos, free.find(" MB")) << free;
            EXPECT_EQ(c.security, Enabled(dlg, IDC_MAIN_LOGINOUT));
            EXPECT_EQ(c.security, Enabled(dlg, IDC_MAIN_CHANGEPW));
            // GetDlgItem gives back the dialog's own control object only if one is attached to the
            // window, otherwise a plain temporary CWnd. The cast is therefore null when the dialog
            // has not attached its slider.
            CMultiSliderCtrl* bar = dynamic_cast<CMultiSliderCtrl*>(dlg.GetDlgItem(IDC_MAIN_ZONEBAR));
            // Inside the callback a failed ASSERT leaves the callback only; the test goes on after
            // Run().
            ASSERT_NE(nullptr, bar);
            // Pegs stand between zones: two zones give one peg, a single zone gives none.
            EXPECT_EQ(c.zones - 1, bar->GetPegCount());
            EXPECT_NE(nullptr, FindTrayWindow());
            // The two figures are compared only where the drives could be mounted, since the free
            // space is that of the drives.
            if (shown) {
                EXPECT_LE(Figure(free), Figure(total)) << "the free space of the disk's own drives";
            }
            if (c.screenshot) {
                EXPECT_FALSE(qvtest::SaveScreenshot(dlg.m_hWnd, c.screenshot).empty());
            }
        });
        EXPECT_TRUE(ran);
        // InitInstance returns FALSE after a good run as well, because the dialog runs and ends
        // inside it. It is "ran" that tells this from a fatal start.
        EXPECT_FALSE(r.init);
        // A named mutex can be opened as long as any handle to it is left, so a null result shows
        // that the program has closed its own.
        EXPECT_FALSE(::OpenMutexA(SYNCHRONIZE, FALSE, "Tollvane")) << "ExitInstance released the mutex";
    }
}

TEST_F(TollvaneTest, WithoutADiskTheWindowHidesToTheTray) {
    WriteIdentity("0000");
    bool hidden = false, tray = false;
    Run([&](CTollvaneDlg& dlg) {
        // The window may still be visible when the callback begins, so messages are pumped until
        // it hides, for 3 seconds at most.
        hidden = qvtest::PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
        // With the window hidden the tray icon is the user's way back to it, so it has to be there
        // at the same time.
        tray = FindTrayWindow() != nullptr;
    });
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(tray);
}

namespace {

// The shell's side of the tray icon as a test wants it: the add takes its time
// or fails; every other request goes through.
std::atomic<int> g_addMilliseconds{0};
// The settings and the count are atomic because the add runs on a thread of its own while the
// test's thread sets and reads them.
std::atomic<bool> g_addFails{false};
std::atomic<int> g_adds{0};

// Stands in for Shell_NotifyIconA through CSystemTray::SetNotifier. Except for an add that is to
// fail, the request ends up at the real shell, so the icon is really shown, changed and removed.
BOOL WINAPI TestNotifier(DWORD message, PNOTIFYICONDATAA data) {
    if (message == NIM_ADD) {
        // Counted before the wait and before the failure, so an attempt that is still under way or
        // fails counts too.
        ++g_adds;
        ::Sleep(static_cast<DWORD>(g_addMilliseconds.load()));
        // Returns before the shell is called, so no icon is left behind by an add reported as
        // failed.
        if (g_addFails) return FALSE;
    }
    return ::Shell_NotifyIconA(message, data);
}

// Puts the test's notifier in place for one start. Declare it before Run(); its destructor takes
// the notifier out again, also when an ASSERT leaves the test early.
struct NotifierScope {
    NotifierScope(bool fails, int milliseconds) {
        // All three values are set before the notifier is installed, so the first request already
        // finds them. The destructor leaves them as they are, since the next scope sets them anew.
        g_addFails = fails;
        g_addMilliseconds = milliseconds;
        g_adds = 0;
        CSystemTray::SetNotifier(TestNotifier);
    }
    ~NotifierScope() { CSystemTray::SetNotifier(nullptr); }
};

}  // namespace

// The shell adds the icon while the main window is built, but the icon's check
// keeps its place in the start: without an icon the start ends with the tray's
// box alone, before the window shows or checks anything of its own (here the
// broken skin's box, which would come next).
TEST_F(TollvaneTest, AMissingTrayIconEndsTheStartBeforeTheWindowsChecks) {
    // The result must be the same with both skins. With the broken one a second box would be
    // waiting behind the tray's, which shows whether the start really stops at the icon.
    for (const bool brokenSkin : {false, true}) {
        SCOPED_TRACE(brokenSkin ? "broken skin" : "shipped skin");
        TearDown();
        SetUp();
        AddDisk(Layout::NormalOnly);
        WriteIdentity("1010");
        if (brokenSkin) {
            ::CreateDirectoryA(Program("Skins\\Broken").c_str(), nullptr);
            WriteFile(Program("Skins\\Broken\\Broken.ini"),
                      "[SKIN_INFO]\r\nTitle=Broken\r\n[TOLLVANE]\r\nmain=missing.bmp,FF00FF\r\n");
            UseSkin("Broken", "Broken.ini");
        }
        // The add fails only after 200 ms, while the start goes on, so the start has to wait for
        // the answer and cannot pass the check because the failure is not known yet.
        NotifierScope failing(true, 200);
        boxes.Clear();
        ExpectStoppedWith(Run(), "Tray menu build error. ");
    }
}

// A shell slow to add the icon holds the window up no longer than the add
// takes, and the icon is there when the window is.
TEST_F(TollvaneTest, ASlowTrayIconIsThereWhenTheWindowIs) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    // The add succeeds but takes half a second, so a window that did not wait for it would be seen
    // without an icon.
    NotifierScope slow(false, 500);
    bool ran = false, iconShown = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        EXPECT_TRUE(dlg.IsWindowVisible());
        // Asked without pumping first: the icon must be there when the callback begins, not some
        // time later.
        iconShown = windows->GetSystemTray().IsIconShown() != FALSE;
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(iconShown);
    // The tray's own failure box says "Tray menu build error. ", so a slow add mistaken for a
    // failed one would be found here.
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(std::string::npos, box.text.find("Tray")) << box.text;
}

// A start that ends before the tray's step adds no icon: the thread started
// ahead for the add ends without it, and the start does not wait on it.
TEST_F(TollvaneTest, AStartEndedBeforeTheTrayStepAddsNoIcon) {
    WriteIdentity("0000");
    // Neither delays nor fails: it is here for the count alone, which starts at 0.
    NotifierScope counting(false, 0);
    HeldMutex first;
    // The held mutex ends the start at its check for a running copy, which comes before the tray's
    // step.
    ExpectStoppedWith(Run(), "This program is running already. ");
    EXPECT_EQ(0, g_adds.load());
}

TEST_F(TollvaneTest, FirstRunAsksForThePreferences) {
    AddDisk(Layout::NormalOnly);
    // What the registry holds after the question. The dialog opens with on, off, on, off. Apply
    // after a click on AutoStart stores AlwaysOntop 1 and AutoStart 1 and makes the Run entry;
    // Cancel stores 0 for both and makes none, so the defaults shown are not taken over.
    struct Case {
        bool apply;
        const char* alwaysOnTop;
        const char* autoStart;
        bool runValue;
    } cases[] = {{true, "1", "1", true}, {false, "0", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apply ? "Apply" : "Cancel");
        // The pass before has stored its answer, and a start that finds one does not ask again.
        DeleteIdentity();
        bool asked = false, mainFirst = false;
        int checks[4] = {};
        qvtest::ActionScope actions;
        // Set up before Run() because the question is modal and holds the start until it is
        // answered; the action answers it from inside that loop.
        qvtest::RunWhen(
            [] { return qvtest::WaitForWindowNoPump("#32770", "Preference", 0) != nullptr; },
            [&] {
                HWND dlg = qvtest::WaitForWindowNoPump("#32770", "Preference", 0);
                asked = dlg != nullptr;
                mainFirst = MainWindow() != nullptr;
                // The action also runs when its time is up without a dialog, so the handle may be
                // null.
                if (!dlg) return;
                const int ids[] = {IDC_PREF_ALWAYSONTOP, IDC_PREF_SHORTCUT, IDC_PREF_AUTORUN,
                                   IDC_PREF_AUTOSTART};
                // Read before any click, so the array holds the defaults as the dialog shows them,
                // in the order of the ids above.
                for (int i = 0; i < 4; ++i)
                    checks[i] = static_cast<int>(::SendDlgItemMessageA(dlg, ids[i], BM_GETCHECK, 0, 0));
                // The clicks are sent to the dialog as the notifications its buttons would send,
                // so they need neither the focus nor the mouse. The option's own state is left to
                // the dialog's handler.
                if (c.apply) {
                    ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_PREF_AUTOSTART, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_PREF_AUTOSTART)));
                    ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_PREF_APPLY, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_PREF_APPLY)));
                } else {
                    ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_PREF_CANCEL, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_PREF_CANCEL)));
                }
            },
            10000);
        // Nothing to do in the main window: the question has been answered by the time it is up.
        Run([](CTollvaneDlg&) {});
        EXPECT_TRUE(asked);
        EXPECT_FALSE(mainFirst) << "the request comes before the main window";
        // The trailer's defaults: 1010 is Always On Top and Autorun.
        EXPECT_EQ(BST_CHECKED, checks[0]);
        EXPECT_EQ(BST_UNCHECKED, checks[1]);
        EXPECT_EQ(BST_CHECKED, checks[2]);
        EXPECT_EQ(BST_UNCHECKED, checks[3]);
        EXPECT_EQ(c.alwaysOnTop, RegValue(kIdentityKey, "AlwaysOntop"));
        EXPECT_EQ(c.autoStart, RegValue(kIdentityKey, "AutoStart"));
        bool present = false;
        const std::string run = RegValue(kRunKey, "Tollvane", &present);
        EXPECT_EQ(c.runValue, present);
        if (c.runValue) {
            // The entry is the bare path of the program, without quotes or arguments.
            EXPECT_EQ(Program("Tollvane.exe"), run);
        }
    }
    // The next start asks nothing.
    bool asked = false;
    {
        // The scope ends before "asked" is read, and the action, which writes to that variable,
        // belongs to it.
        qvtest::ActionScope actions;
        qvtest::RunLater(10,
                         [&] { asked = qvtest::WaitForWindowNoPump("#32770", "Preference", 0) != nullptr; });
        Run([&](CTollvaneDlg&) {
            asked = asked || qvtest::WaitForWindowNoPump("#32770", "Preference", 0) != nullptr;
        });
    }
    EXPECT_FALSE(asked);
}

// The first run's ShortCut choice is carried out before the main window
// exists: a shortcut to the program, described by the program's name.
TEST_F(TollvaneTest, FirstRunShortcutIsMade) {
    AddDisk(Layout::NormalOnly);
    DeleteIdentity();
    // A link left by an earlier run is deleted first, or it would pass for the one this start has
    // to make.
    const std::string link = Desktop() + "\\Tollvane.lnk";
    ::DeleteFileA(link.c_str());
    qvtest::ActionScope actions;
    // ShortCut is off by default, so one click turns it on before Apply.
    qvtest::RunWhen([] { return qvtest::WaitForWindowNoPump("#32770", "Preference", 0) != nullptr; },
                    [&] {
                        HWND dlg = qvtest::WaitForWindowNoPump("#32770", "Preference", 0);
                        if (!dlg) return;
                        ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_PREF_SHORTCUT, BN_CLICKED),
                                       reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_PREF_SHORTCUT)));
                        // Taken between the click and Apply, while the dialog is there and shows
                        // the new choice.
                        qvtest::SaveScreenshot(dlg, "first-run-preference-shortcut");
                        ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_PREF_APPLY, BN_CLICKED),
                                       reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_PREF_APPLY)));
                    },
                    10000);
    bool linkBeforeMain = false;
    // Looked up as soon as the main window is handed over, not after the program's end, so a link
    // made only on the way out would not pass.
    Run([&](CTollvaneDlg&) { linkBeforeMain = ::PathFileExistsA(link.c_str()) != FALSE; });
    EXPECT_TRUE(linkBeforeMain);
    EXPECT_EQ("1", RegValue(kIdentityKey, "ShortCut"));

    // The test reads the link through COM itself. CoInitialize also succeeds, with S_FALSE, if the
    // thread is initialized already, and each success needs its CoUninitialize.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    IShellLinkA* shellLink = nullptr;
    // The ANSI interface is asked for because its strings are compared with the fixture's char
    // paths.
    ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                             reinterpret_cast<void**>(&shellLink))));
    // A second interface of the same object: what it loads from the file is what shellLink then
    // reports.
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    // IPersistFile::Load takes wide strings only. The length of -1 converts the closing null as
    // well.
    WCHAR wide[MAX_PATH] = {};
    ::MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
    // Load reads the stored data without resolving the link, so the target below is the path the
    // program wrote.
    EXPECT_TRUE(SUCCEEDED(file->Load(wide, STGM_READ)));
    char target[MAX_PATH] = {}, description[MAX_PATH] = {};
    shellLink->GetPath(target, MAX_PATH, nullptr, 0);
    shellLink->GetDescription(description, MAX_PATH);
    // Each interface holds a reference of its own, and both must go before CoUninitialize.
    file->Release();
    shellLink->Release();
    ::CoUninitialize();
    EXPECT_STREQ(Program("Tollvane.exe").c_str(), target);
    EXPECT_STREQ("Tollvane", description);
    ::DeleteFileA(link.c_str());
}

namespace {

// Where the main window first shows, seen by a hook on the program's thread:
// the place of the first change that shows the main dialog.
struct FirstShow {
    // Static, as a hook procedure gets no pointer to an object of its caller.
    static POINT at;
    static bool seen;
    // Called after the window has handled the message, so the window already has its new place
    // when the hook looks at it.
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const CWPRETSTRUCT* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        // The code is tested first, because lParam describes a message only for HC_ACTION. Once
        // "seen" is set, later changes leave the first place untouched.
        if (code == HC_ACTION && !seen && m->message == WM_WINDOWPOSCHANGED) {
            const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(m->lParam);
            char title[64] = {};
            ::GetWindowTextA(m->hwnd, title, sizeof(title));
            // Picks out the main window: it becomes visible with this change, has no parent or
            // owner, and its title begins with "Tollvane". An "About Tollvane" box fails on the
            // title, an owned box on GetParent, which returns the owner of a popup.
            if ((pos->flags & SWP_SHOWWINDOW) && ::GetParent(m->hwnd) == nullptr &&
                std::strncmp(title, "Tollvane", 8) == 0) {
                RECT rc;
                ::GetWindowRect(m->hwnd, &rc);
                // Screen coordinates, the same as those the test reads from the dialog later.
                at = {rc.left, rc.top};
                seen = true;
            }
        }
        // Every message is passed on, whether it was of interest or not. The first argument is
        // ignored by the system.
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
};
POINT FirstShow::at = {};
bool FirstShow::seen = false;

}  // namespace

// The main window shows in its place, centred, with or without "always on
// top" (which shows it from its start-up): it does not show first where its
// template puts it and then move.
TEST_F(TollvaneTest, TheMainWindowShowsWhereItStays) {
    for (const char* prefs : {"0000", "1000"}) {
        SCOPED_TRACE(prefs);
        TearDown();
        SetUp();
        AddDisk(Layout::NormalOnly);
        WriteIdentity(prefs);
        // The flag is static and still set from the pass before; left so, the hook would keep the
        // old place.
        FirstShow::seen = false;
        // Installed before Run(), since the window first shows during the start. A hook for a
        // single thread of this process needs no module handle.
        HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, FirstShow::Hook, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(nullptr, hook);
        Run([&](CTollvaneDlg& dlg) {
            CRect now;
            dlg.GetWindowRect(&now);
            // A failure leaves only the callback, so the hook is still removed below.
            ASSERT_TRUE(FirstShow::seen);
            EXPECT_EQ(now.left, FirstShow::at.x)
                << "first shown at " << FirstShow::at.x << "," << FirstShow::at.y;
            EXPECT_EQ(now.top, FirstShow::at.y)
                << "first shown at " << FirstShow::at.x << "," << FirstShow::at.y;
        });
        ::UnhookWindowsHookEx(hook);
    }
}

TEST_F(TollvaneTest, PreferenceCommandAppliesShortcutAndTopMost) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    const std::string link = Desktop() + "\\Tollvane.lnk";
    ::DeleteFileA(link.c_str());
    // The steps build on each other in one run. The first makes the link, the second adds top-most
    // and keeps the link, the third clicks ShortCut but cancels, so both stay, and the fourth
    // clicks it again and applies, which removes the link.
    struct Step {
        int click;  // option to click, 0 for none
        bool apply;
        bool linkAfter;
        bool topMostAfter;
    } steps[] = {
        {IDC_PREF_SHORTCUT, true, true, false},
        {IDC_PREF_ALWAYSONTOP, true, true, true},
        {IDC_PREF_SHORTCUT, false, true, true},  // Cancel writes nothing
        {IDC_PREF_SHORTCUT, true, false, true},
    };
    Run([&](CTollvaneDlg& main) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.click);
            qvtest::ActionScope actions;
            // Stays 0 if the dialog never comes. That is the type of a push button, not
            // BS_CHECKBOX, so the check below then fails.
            DWORD style = 0;
            qvtest::RunWhen(
                [] { return qvtest::WaitForWindowNoPump("#32770", "Preference", 0) != nullptr; },
                [&] {
                    HWND dlg = qvtest::WaitForWindowNoPump("#32770", "Preference", 0);
                    if (!dlg) return;
                    style = static_cast<DWORD>(::GetWindowLongA(::GetDlgItem(dlg, s.click), GWL_STYLE));
                    ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(s.click, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(::GetDlgItem(dlg, s.click)));
                    const int end = s.apply ? IDC_PREF_APPLY : IDC_PREF_CANCEL;
                    ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(end, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(::GetDlgItem(dlg, end)));
                });
            // Returns only when the modal dialog has closed, so the action must be waiting
            // beforehand, and the results can be checked straight away.
            main.SendMessage(WM_COMMAND, ID_PREFERENCE, 0);
            // A BS_CHECKBOX does not change its own mark when clicked, unlike BS_AUTOCHECKBOX; the
            // dialog's handler has to set it.
            EXPECT_EQ(static_cast<DWORD>(BS_CHECKBOX), style & BS_TYPEMASK)
                << "unskinned options are check boxes";
            EXPECT_EQ(s.linkAfter, ::PathFileExistsA(link.c_str()) != FALSE);
            EXPECT_EQ(s.topMostAfter, (main.GetExStyle() & WS_EX_TOPMOST) != 0);
        }
    });
    ::DeleteFileA(link.c_str());
}

// The shipped skin: the main window takes its shape and comes up without a box.
TEST_F(TollvaneTest, MainWindowWithTheShippedSkin) {
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    ShowDrives();
    const std::string settings = ReadFile(Program("Setting.dat"));
    WriteFile(Program("Setting.dat"), ReplaceLine(ReplaceLine(settings, "Name=\n", "Name=Default\n"),
                                                  "File=\n", "File=Default.ini\n"));
    // Starts with the failing value, so the test does not pass if the callback is never called.
    bool framed = true;
    // The pointer away from where the window comes up (an earlier test may
    // have left it anywhere): the picture shows no button under it.
    qvtest::MoveMouseTo(::GetDesktopWindow(), POINT{0, 0});
    Run([&](CTollvaneDlg& dlg) {
        // WS_CAPTION is made of two bits, border and dialog frame. Comparing with the whole mask
        // keeps a window with only one of them from counting as framed.
        framed = (dlg.GetStyle() & WS_CAPTION) == WS_CAPTION;
        qvtest::SaveScreenshot(dlg.m_hWnd, "main-window-skinned");
        EXPECT_EQ(0u, boxes.Count());
    });
    EXPECT_FALSE(framed);
}

// A skin whose backgrounds cannot be loaded: both dialogs come up unskinned and
// whole, the preferences with the stored choices, not all off.
TEST_F(TollvaneTest, SkinWithAMissingBackgroundLeavesTheDialogsUnskinned) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("1010");
    ::CreateDirectoryA(Program("Skins\\Broken").c_str(), nullptr);
    // Both sections name a picture that is not in the folder, so each dialog meets the failure by
    // itself.
    WriteFile(Program("Skins\\Broken\\Broken.ini"),
              "[SKIN_INFO]\r\nTitle=Broken\r\n[TOLLVANE]\r\nmain=missing.bmp,FF00FF\r\n"
              "[PREFERENCE]\r\nmain=missing.bmp,FF00FF\r\n");
    const std::string settings = ReadFile(Program("Setting.dat"));
    WriteFile(Program("Setting.dat"),
              ReplaceLine(ReplaceLine(settings, "Name=\n", "Name=Broken\n"), "File=\n", "File=Broken.ini\n"));
    int checks[4] = {};
    // Each flag starts with the value that fails its check, in case the preferences or the main
    // window never come up.
    bool preferenceFramed = false, mainFramed = false, skinCloseShown = true;
    Run([&](CTollvaneDlg& main) {
        mainFramed = (main.GetStyle() & WS_CAPTION) == WS_CAPTION;
        qvtest::ActionScope actions;
        qvtest::RunWhen(
            [] {
                return qvtest::WaitForWindowNoPump("#32770", nullptr, 0) != nullptr &&
                       qvtest::WaitForWindowNoPump("#32770", "Preference", 0) != nullptr;
            },
            [&] {
                HWND dlg = qvtest::WaitForWindowNoPump("#32770", "Preference", 0);
                if (!dlg) return;
                preferenceFramed = (::GetWindowLongA(dlg, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
                // Asked of the window itself: the button exists in the dialog even without a skin
                // and only has to be hidden.
                skinCloseShown = ::IsWindowVisible(::GetDlgItem(dlg, IDC_PREF_CLOSE)) != FALSE;
                const int ids[] = {IDC_PREF_ALWAYSONTOP, IDC_PREF_SHORTCUT, IDC_PREF_AUTORUN,
                                   IDC_PREF_AUTOSTART};
                for (int i = 0; i < 4; ++i)
                    checks[i] = static_cast<int>(::SendDlgItemMessageA(dlg, ids[i], BM_GETCHECK, 0, 0));
                qvtest::SaveScreenshot(dlg, "preference-unskinned");
                ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_PREF_CANCEL, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_PREF_CANCEL)));
            });
        main.SendMessage(WM_COMMAND, ID_PREFERENCE, 0);
    });
    EXPECT_TRUE(mainFramed);
    EXPECT_TRUE(preferenceFramed);
    EXPECT_FALSE(skinCloseShown) << "the skin's own close button goes with the skin";
    EXPECT_EQ(BST_CHECKED, checks[0]);
    EXPECT_EQ(BST_UNCHECKED, checks[1]);
    EXPECT_EQ(BST_CHECKED, checks[2]);
    EXPECT_EQ(BST_UNCHECKED, checks[3]);
    EXPECT_EQ("1", RegValue(kIdentityKey, "AlwaysOntop")) << "Cancel leaves the stored choice";
}

TEST_F(TollvaneTest, KeysDoNotCloseTheWindowAndTheSystemMenuHides) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    Run([&](CTollvaneDlg& dlg) {
        // PressKey sends real input, which goes to the window in front.
        ASSERT_TRUE(qvtest::BringToFront(dlg.m_hWnd));
        // In a plain dialog Escape and Enter lead to OnCancel and OnOK, which would end it and
        // with it the program.
        for (WORD key : {VK_ESCAPE, VK_RETURN, VK_F4}) {
            qvtest::PressKey(key);
            qvtest::PumpFor(50);
            EXPECT_TRUE(::IsWindow(dlg.m_hWnd) && dlg.IsWindowVisible()) << "key " << key;
        }
        // FALSE gives the window's own copy of the menu; TRUE would put back the default one and
        // lose the program's changes.
        CMenu* sys = dlg.GetSystemMenu(FALSE);
        ASSERT_NE(nullptr, sys);
        EXPECT_TRUE(sys->GetMenuState(SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);

        // Item 16 of the system menu is the about box.
        bool about = false;
        {
            qvtest::ActionScope actions;
            qvtest::RunWhen(
                [] { return qvtest::WaitForWindowNoPump("#32770", "About Tollvane", 0) != nullptr; },
                [&] {
                    HWND box = qvtest::WaitForWindowNoPump("#32770", "About Tollvane", 0);
                    about = box != nullptr;
                    if (box) ::SendMessageA(box, WM_COMMAND, IDOK, 0);
                });
            dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        }
        EXPECT_TRUE(about);

        // Minimizing hides the window instead of leaving it on the taskbar, and the tray's show
        // command brings it back.
        dlg.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_FALSE(dlg.IsWindowVisible());
        dlg.SendMessage(WM_COMMAND, ID_SHOW, 0);
        EXPECT_TRUE(dlg.IsWindowVisible());
    });
}

TEST_F(TollvaneTest, ExitAsksAndCancelKeepsRunning) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    bool aliveAfterCancel = false, endedAfterOk = false;
    Run([&](CTollvaneDlg& dlg) {
        boxes.Clear();
        // The answer has to be queued before the command, as SendMessage returns only after the
        // question has been dealt with.
        boxes.QueueAnswer(IDCANCEL);
        // The tray's Exit row is the application's Exit command.
        dlg.SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
        // ContinueModal stays true until the dialog is told to end, so it shows that Cancel has
        // not started the exit.
        aliveAfterCancel = dlg.ContinueModal() && dlg.IsWindowVisible();
        boxes.QueueAnswer(IDOK);
        dlg.SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
        endedAfterOk = qvtest::PumpUntil([&] { return !dlg.ContinueModal(); }, 2000);
        const auto got = boxes.Boxes();
        // One question for each Exit command. The ASSERT also protects the access to got[0].
        ASSERT_EQ(2u, got.size());
        EXPECT_EQ("Do you want to exit the program? ", got[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION), got[0].type);
    });
    EXPECT_TRUE(aliveAfterCancel);
    EXPECT_TRUE(endedAfterOk);
    EXPECT_FALSE(FindTrayWindow()) << "the icon goes with the application";
    // And the program starts again.
    bool again = false;
    // A second start in the same process fails if the first left anything behind that blocks it,
    // such as the mutex.
    Run([&](CTollvaneDlg& dlg) { again = dlg.IsWindowVisible() != FALSE; });
    EXPECT_TRUE(again);
}

namespace {

// The tray menu as a right click shows it, read while it is tracked.
std::vector<MenuRow> TrayMenu(CManagerWindows& windows, std::vector<MenuRow>* languages,
                              const char* screenshot) {
    // Calls the handler the way the shell's right click would, so the test need not find the icon
    // on the taskbar.
    const TrackedMenu menu = ReadTrackedMenu(
        [&] { windows.GetSystemTray().OnTrayNotification(IDI_TRAY_ICON, WM_RBUTTONUP); }, screenshot);
    if (languages) *languages = menu.sub;
    return menu.rows;
}

}  // namespace

TEST_F(TollvaneTest, TrayMenuRowsFollowTheLanguageFile) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    // GetMenuItemID returns this value for a row that opens a submenu, here the languages.
    const UINT kPopup = static_cast<UINT>(-1);
    struct Case {
        const char* name;
        bool withFormat;
        // The ids in menu order, with 0 for a separator. Both lists are the same: a text missing
        // from the language file must not cost a row.
        std::vector<UINT> ids;
    } cases[] = {
        {"complete",
         true,
         {57664, 0, 33032, 33033, 0, 33038, 33039, 33037, 0, 33034, 33035, kPopup, 0, 57665}},
        // A row the language leaves out or leaves empty shows the program's English text.
        {"without 16013, 16016 empty",
         false,
         {57664, 0, 33032, 33033, 0, 33038, 33039, 33037, 0, 33034, 33035, kPopup, 0, 57665}},
    };
    const std::string english = ReadFile(Program("Languages\\English.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.withFormat) {
            // The line is looked for with both kinds of line ending, so it goes whichever one the
            // file text has.
            std::string without = ReplaceLine(english, "16013=&Format\r\n", "");
            without = ReplaceLine(ReplaceLine(without, "16013=&Format\n", ""), "16016=&Preference", "16016=");
            WriteFile(Program("Languages\\English.ini"), without);
        }
        std::vector<MenuRow> rows, languages;
        bool shownByDoubleClick = false;
        Run([&](CTollvaneDlg& dlg) {
            rows = TrayMenu(*windows, &languages, c.withFormat ? "tray-menu" : nullptr);
            // Hidden first, so that the double click has something to do; on a visible window the
            // check would prove nothing.
            dlg.SendMessage(WM_COMMAND, ID_HIDE, 0);
            windows->GetSystemTray().OnTrayNotification(IDI_TRAY_ICON, WM_LBUTTONDBLCLK);
            shownByDoubleClick = dlg.IsWindowVisible() != FALSE;
            if (c.withFormat) qvtest::SaveScreenshot(dlg.m_hWnd, "tollvane-after-tray");
        });
        std::vector<UINT> ids;
        for (const MenuRow& row : rows)
            ids.push_back(row.separator ? 0 : row.id);
        EXPECT_EQ(c.ids, ids);
        ASSERT_FALSE(rows.empty());
        // Checked for both files: in the second one these are the two rows whose texts were
        // removed or emptied, so the English must come from the program.
        for (const MenuRow& row : rows) {
            if (row.id == 33038) {
                EXPECT_EQ("&Format", row.text);
            }
            if (row.id == 33034) {
                EXPECT_EQ("&Preference", row.text);
            }
        }
        EXPECT_EQ("Tollvane &About...", rows.front().text);
        EXPECT_EQ("Tollvane E&xit", rows.back().text);
        ASSERT_EQ(1u, languages.size());
        EXPECT_EQ("English", languages[0].text);
        // The id of the first language row; the list holds one row because English is the only
        // language here.
        EXPECT_EQ(34033u, languages[0].id);
        EXPECT_TRUE(languages[0].grayed) << "the current language";
        EXPECT_TRUE(shownByDoubleClick);
    }
}

// The real program in its own process: its window and texts, a second copy
// that refuses to run, and the end through Close and OK.
TEST_F(TollvaneTest, ProgramRunsInItsOwnProcess) {
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    Child first;
    ASSERT_TRUE(first.Start(Program("Tollvane.exe")));
    // Looked up by process as well as title, because the windows of both copies are called
    // "Tollvane".
    HWND main = WaitForProcessWindow(first.pi.dwProcessId, "Tollvane");
    ASSERT_NE(nullptr, main) << "the main window did not come up";
    char total[128] = {};
    ::GetDlgItemTextA(main, IDC_MAIN_TOTAL, total, sizeof(total));
    // The text comes from another process. GetDlgItemText can read it because it sends WM_GETTEXT,
    // which the system carries across.
    EXPECT_NE(nullptr, strstr(total, " MB")) << total;

    Child second;
    ASSERT_TRUE(second.Start(Program("Tollvane.exe")));
    HWND refusal = WaitForProcessWindow(second.pi.dwProcessId, "Tollvane");
    ASSERT_NE(nullptr, refusal);
    EXPECT_EQ("This program is running already. ", BoxText(refusal));
    ::PostMessageA(refusal, WM_COMMAND, IDOK, 0);
    // With its box answered, the second copy has to end by itself within 10 seconds.
    EXPECT_TRUE(second.Wait(10000));

    ::PostMessageA(main, WM_CLOSE, 0, 0);
    // The main window is passed along because it has the same process and title as the question
    // and would be found in its place. WM_CLOSE was posted, not sent, as a send would not return
    // while the question is open.
    HWND question = WaitForProcessWindow(first.pi.dwProcessId, "Tollvane", 10000, main);
    ASSERT_NE(nullptr, question) << "no exit question";
    EXPECT_EQ("Do you want to exit the program? ", BoxText(question));
    ::PostMessageA(question, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(first.Wait(10000));
}
