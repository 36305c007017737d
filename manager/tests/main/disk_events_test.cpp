// The main window and the selected disk: the log-in/out and change-password
// commands, the write-protect poll and button, disk arrival and removal with
// their notices and autorun commands, and the end of the start (the notices'
// look, the log-in program copy's identity).
#include <windows.h>

#include <dbt.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "ExeTrailer.h"
#include "ImageStore.h"
#include "LogInOutDlg.h"
#include "Messages.h"
#include "QrvlLibX.h"
#include "TollvaneApp.h"
#include "SelectDeviceDlg.h"
#include "TollvaneDlg.h"
#include "TrailerLayout.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"
#include "resource.h"
#include "tollvane_fixture.h"

namespace {

// The dialog that the main window runs modally, once it is up.
HWND OwnedDialog(HWND main) {
    for (HWND h : qvtest::ThreadWindows()) {
        if (::GetWindow(h, GW_OWNER) != main || !::IsWindowVisible(h)) continue;
        char cls[16] = {};
        ::GetClassNameA(h, cls, sizeof cls);
        if (std::strcmp(cls, "#32770") == 0) return h;
    }
    return nullptr;
}

std::string Text(HWND dialog, int id) {
    char text[600] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void Press(HWND dialog, int id) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void SelectRow(HWND dialog, int listId, int row) {
    HWND list = ::GetDlgItem(dialog, listId);
    ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// Runs the main window's command, and inside the dialog it opens the action.
void WithDialog(CTollvaneDlg& main, UINT command, const std::function<void(HWND)>& action) {
    bool ran = false;
    qvtest::ActionScope scope;
    qvtest::RunWhen([&] { return OwnedDialog(main.m_hWnd) != nullptr; },
                    [&] {
                        HWND dialog = OwnedDialog(main.m_hWnd);
                        ran = dialog != nullptr;
                        if (!dialog) return;
                        action(dialog);
                        if (::IsWindow(dialog)) ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                    });
    main.SendMessage(WM_COMMAND, command, 0);
    EXPECT_TRUE(ran) << "command " << command << " opened no dialog";
}

// The library's view of the first listed disk, through the simulated binding.
template <typename Fn>
void WithDisk(Fn fn, int index = 0) {
    Qv02_InitLibrary();
    DeviceList list = {};
    if (Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list) == 1 && list.count > index) {
        const int h = Qv02_OpenDevice(&list.entries[index]);
        if (h != QV_INVALID_DEVICE) {
            fn(h);
            Qv02_CloseDevice(h);
        } else {
            ADD_FAILURE() << "disk " << index << " does not open";
        }
    } else {
        ADD_FAILURE() << "disk " << index << " is not listed";
    }
    Qv02_UninitLibrary();
}

// What a second process finds of a zone of the first disk: "locked=L".
std::string LockState(int zone) {
    const std::string probe = qvsim::Quote(qvsim::ProgramFolder() + "\\libprobe.exe") + " " +
                              qvsim::Quote(qvsim::ProgramFolder() + "\\QrvlLibX.dll") + " MN 2.10 locked " +
                              std::to_string(zone);
    std::string output;
    qvsim::RunProgram(probe, &output);
    return output.substr(0, output.find_first_of("\r\n"));
}

void SendVolume(CTollvaneDlg& main, WPARAM nEvent, DWORD mask) {
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = mask;
    main.SendMessage(WM_DEVICECHANGE, nEvent, reinterpret_cast<LPARAM>(&volume));
}

DWORD DriveBit(char letter) {
    return 1UL << (letter - 'A');
}

// The disk's write-protect switch.
void SetSwitch(const std::string& disk, bool on) {
    EXPECT_TRUE(
        qvsim::ImageStore(disk).With([on](qvsim::DeviceModel&, qvsim::DiskConfig& config, qvsim::RamState&,
                                          qvsim::FaultPlan&) { config.hwWriteProtect = on; }));
}

// The K402 vendor commands of this code in the disk's log.
int CountK402(const std::string& disk, int code) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", code);
    int n = 0;
    for (const qvsim::LogLine& line : qvsim::ImageStore(disk).Log())
        n += line.cdb.size() >= 12 && line.cdb.compare(0, 2, "F1") == 0 && line.cdb.compare(10, 2, hex) == 0;
    return n;
}

CSkinButton& WriteProtectButton(CTollvaneDlg& main) {
    CWnd* button = CWnd::FromHandlePermanent(::GetDlgItem(main.m_hWnd, IDC_MAIN_WRITEPROTECT));
    return *dynamic_cast<CSkinButton*>(button);
}

std::vector<std::string> BoxTexts(const qvtest::MessageBoxRecorder& boxes) {
    std::vector<std::string> texts;
    for (const qvtest::RecordedBox& box : boxes.Boxes())
        texts.push_back(box.text);
    return texts;
}

// The notice rises at the screen's bottom right corner and stays out while the
// pointer is over it; the display outlives a test program, and a test before may
// have left the pointer there.
void KeepThePointerOffTheNotice() {
    ::SetCursorPos(0, 0);
}

// The popup slid fully out, as the user sees it.
void ShowNotice(CPopupNotify& popup, BOOL arrival) {
    KeepThePointerOffTheNotice();
    popup.ShowDefault(arrival);
    for (int i = 0; i < 400 && popup.GetState() != CPopupNotify::kWaiting; ++i)
        popup.SendMessage(WM_TIMER, CPopupNotify::kTimerShow, 0);
    ASSERT_EQ(CPopupNotify::kWaiting, popup.GetState());
    popup.UpdateWindow();
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const COLORREF pixel = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return pixel;
}

bool HasPixel(const qvtest::Capture& capture, const RECT& area, COLORREF color) {
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (capture.At(x, y) == color) return true;
    return false;
}

// Boxes that run an action while they are up, as a box's own loop runs the tray menu or a disk's
// arrival: each box's text is kept, the action runs once per box, and the box answers OK.
class BoxesThatRun {
public:
    explicit BoxesThatRun(std::function<void()> whileUp) : whileUp_(std::move(whileUp)) {
        active_ = this;
        previous_ = AfxSetMessageBoxProc(Proc);
    }
    ~BoxesThatRun() {
        AfxSetMessageBoxProc(previous_);
        active_ = nullptr;
    }
    BoxesThatRun(const BoxesThatRun&) = delete;
    BoxesThatRun& operator=(const BoxesThatRun&) = delete;
    std::vector<std::string> texts;

private:
    static int Proc(HWND, LPCSTR text, LPCSTR, UINT) {
        active_->texts.push_back(text ? text : "");
        if (active_->whileUp_) active_->whileUp_();
        return IDOK;
    }
    std::function<void()> whileUp_;
    AFX_MESSAGEBOXPROC previous_ = nullptr;
    static BoxesThatRun* active_;
};
BoxesThatRun* BoxesThatRun::active_ = nullptr;

// Zone 1 of the first disk given a password and hint, and locked.
void SetZonePassword(const char* password, const char* hint) {
    WithDisk([&](int h) {
        EXPECT_EQ(1, Qv02_ChangePin(h, 1, "", password, hint));
        EXPECT_EQ(1, Qv02_LockDevice(h, 1));
    });
}

// Which of the passwords opens zone 1 of the first disk after a replug, through this process's
// library: the first that does, or "none".
std::string OpensAfterReplug(const std::string& disk, std::initializer_list<const char*> passwords) {
    EXPECT_TRUE(qvsim::ImageStore(disk).Replug());
    std::string opens = "none";
    WithDisk([&](int h) {
        for (const char* password : passwords) {
            if (Qv02_Login(h, 1, password) == 1) {
                opens = password;
                Qv02_LockDevice(h, 1);
                break;
            }
        }
        Qv02_GetLastError();
    });
    return opens;
}

}  // namespace

// The two commands run their dialogs modally from the main window, as the
// open dialog; a write-protected disk gets no password dialog.
TEST_F(TollvaneTest, SecurityCommandsRunTheirDialogs) {
    AddDisk(Layout::NormalSecurity);
    SetZonePassword("1234", "the year the disk was made");
    WriteIdentity("0000");
    std::string lockedBefore, loggedIn, lockedAgain;
    Run([&](CTollvaneDlg& main) {
        lockedBefore = LockState(1);
        WithDialog(main, ID_LOGINOUT, [&](HWND d) {
            EXPECT_TRUE(main.IsDialogOpen());
            SelectRow(d, IDC_LOGIN_LIST, 0);
            EXPECT_EQ("the year the disk was made", Text(d, IDC_LOGIN_HINT));
            ::SetDlgItemTextA(d, IDC_LOGIN_PASSWORD, "1234");
            qvtest::PumpFor(100);
            qvtest::SaveScreenshot(d, "login-dialog");
            Press(d, IDC_LOGIN_LOGIN);
            loggedIn = LockState(1);
        });
        EXPECT_FALSE(main.IsDialogOpen());
        // The button opens the same dialog.
        WithDialog(main, ID_LOGINOUT, [&](HWND d) {
            SelectRow(d, IDC_LOGIN_LIST, 0);
            Press(d, IDC_LOGIN_LOGOUT);
            lockedAgain = LockState(1);
        });
        WithDialog(main, ID_CHANGE_PASSWORD, [&](HWND d) {
            EXPECT_TRUE(main.IsDialogOpen());
            SelectRow(d, IDC_CHANGEPW_LIST, 0);
            qvtest::PumpFor(100);
            qvtest::SaveScreenshot(d, "change-password-dialog");
        });
        EXPECT_EQ(0u, boxes.Count());
    });
    EXPECT_EQ("locked=1", lockedBefore);
    EXPECT_EQ("locked=0", loggedIn);
    EXPECT_EQ("locked=1", lockedAgain);
}

namespace {

// A disk without a write-protect mode, whose switch the window polls.
struct PolledDisk {
    const char* name;
    TollvaneTest::Layout layout;
    const char* revision;
};

void PrintTo(const PolledDisk& disk, std::ostream* out) {
    *out << disk.name;
}

class WriteProtectPollTest : public TollvaneTest, public ::testing::WithParamInterface<PolledDisk> {};

}  // namespace

// The poll follows the switch both ways, stops quietly once no disk is selected,
// and a failed query hides the window.
TEST_P(WriteProtectPollTest, FollowsTheSwitch) {
    AddDisk(GetParam().layout, GetParam().revision);
    WriteIdentity("0000");
    boxes.Clear();
    Run([&](CTollvaneDlg& main) {
        CSkinButton& button = WriteProtectButton(main);
        EXPECT_FALSE(button.GetCheck());
        EXPECT_EQ("Lock", Text(main.m_hWnd, IDC_MAIN_WRITEPROTECT));
        SetSwitch(disks[0], true);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return button.GetCheck() != FALSE; }, 8000));
        EXPECT_EQ("Unlock", Text(main.m_hWnd, IDC_MAIN_WRITEPROTECT));
        SetSwitch(disks[0], false);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return button.GetCheck() == FALSE; }, 8000));
        EXPECT_EQ("Lock", Text(main.m_hWnd, IDC_MAIN_WRITEPROTECT));

        // No disk selected: nothing is asked, nothing is protected.
        SetSwitch(disks[0], true);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return button.GetCheck() != FALSE; }, 8000));
        app->ClearSelection();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return button.GetCheck() == FALSE; }, 8000));
        EXPECT_EQ("Lock", Text(main.m_hWnd, IDC_MAIN_WRITEPROTECT));
        qvtest::PumpFor(1500);
        EXPECT_EQ(0u, boxes.Count());
        EXPECT_TRUE(main.IsWindowVisible());

        // The disk stops answering.
        ASSERT_TRUE(app->SelectDevice());
        qvsim::Fault fault;
        fault.selector = "any";
        fault.count = 1000;
        ASSERT_TRUE(qvsim::ImageStore(disks[0]).ArmFault(fault));
        main.StartTimer(CTollvaneDlg::TIMER_WP);
        EXPECT_TRUE(boxes.WaitForCount(1, 8000));
        qvsim::ImageStore(disks[0]).ClearFaults();
        const std::vector<std::string> texts = BoxTexts(boxes);
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ(0u, texts[0].find(MessageText(kMsgDeviceQuery) + " ")) << texts[0];
        EXPECT_FALSE(main.IsWindowVisible());
        qvtest::PumpFor(1500);
        EXPECT_EQ(1u, boxes.Count()) << "the poll stops with its box";
        boxes.Clear();
    });
}

INSTANTIATE_TEST_SUITE_P(
    EachPolledDisk, WriteProtectPollTest,
    ::testing::Values(PolledDisk{"K401", TollvaneTest::Layout::SecurityOnly, nullptr},
                      PolledDisk{"K402Revision200", TollvaneTest::Layout::NormalSecurity, "2.00"}),
    [](const ::testing::TestParamInfo<PolledDisk>& info) { return std::string(info.param.name); });

// Device events that do not concern the selected disk leave its poll running:
// the button still follows the switch after each of them.
TEST_F(TollvaneTest, WriteProtectPollOutlivesOtherDevicesEvents) {
    AddDisk(Layout::SecurityOnly);
    WriteIdentity("0000");
    Run([&](CTollvaneDlg& main) {
        CSkinButton& button = WriteProtectButton(main);
        DEV_BROADCAST_HDR port = {};
        port.dbch_size = sizeof port;
        port.dbch_devicetype = DBT_DEVTYP_PORT;
        const struct Event {
            const char* name;
            std::function<void()> send;
        } events[] = {
            {"device nodes changed", [&] { main.SendMessage(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0); }},
            {"a port arrived",
             [&] { main.SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&port)); }},
            {"another volume removed", [&] { SendVolume(main, DBT_DEVICEREMOVECOMPLETE, DriveBit('Q')); }},
            {"another volume arrived", [&] { SendVolume(main, DBT_DEVICEARRIVAL, DriveBit('Q')); }},
        };
        bool on = false;
        for (const Event& event : events) {
            SCOPED_TRACE(event.name);
            event.send();
            on = !on;
            SetSwitch(disks[0], on);
            EXPECT_TRUE(qvtest::PumpUntil([&] { return (button.GetCheck() != FALSE) == on; }, 4000));
        }
        EXPECT_EQ(0u, boxes.Count());
    });
}

// A disk that is busy for a moment when the tray menu asks for it stays
// selected, with its figures.
TEST_F(TollvaneTest, ABusyDiskStaysSelected) {
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    Run([&](CTollvaneDlg& main) {
        SelectedDeviceInfo before = {};
        app->GetDeviceInfo(before);
        ASSERT_NE(0, before.serial[0]);
        const std::string total = Text(main.m_hWnd, IDC_MAIN_TOTAL);
        qvsim::Fault fault;
        fault.selector = "any";
        fault.count = 1;
        ASSERT_TRUE(qvsim::ImageStore(disks[0]).ArmFault(fault));
        const TrackedMenu menu = ReadTrackedMenu(
            [] { ::SendMessageA(FindTrayWindow(), WM_TRAY_NOTIFY, IDI_TRAY_ICON, WM_RBUTTONUP); });
        qvsim::ImageStore(disks[0]).ClearFaults();
        ASSERT_FALSE(menu.rows.empty());
        SelectedDeviceInfo after = {};
        app->GetDeviceInfo(after);
        EXPECT_STREQ(before.serial, after.serial);
        EXPECT_EQ(0, std::memcmp(&before.entry, &after.entry, sizeof before.entry));
        EXPECT_EQ(0, app->GetSelectedIndex());
        EXPECT_TRUE(app->IsDevicePresent());
        EXPECT_EQ(total, Text(main.m_hWnd, IDC_MAIN_TOTAL));
        for (const MenuRow& row : menu.rows) {
            if (row.id == ID_FORMAT) {
                EXPECT_FALSE(row.grayed) << "the disk is there";
            }
        }
        EXPECT_EQ(0u, boxes.Count());
    });
}

// A disk with a write-protect mode: the button switches it, and no poll asks.
TEST_F(TollvaneTest, WriteProtectButtonSwitchesTheSoftwareMode) {
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    Run([&](CTollvaneDlg& main) {
        CSkinButton& button = WriteProtectButton(main);
        EXPECT_TRUE(button.IsWindowEnabled());
        EXPECT_FALSE(button.GetCheck());
        qvsim::ImageStore(disks[0]).ClearLog();
        button.SendMessage(BM_CLICK);
        EXPECT_TRUE(button.GetCheck());
        EXPECT_EQ(1, CountK402(disks[0], 0x13)) << "one SetWP(1)";
        qvtest::PumpFor(1500);
        EXPECT_EQ(0, CountK402(disks[0], 0x07)) << "no is-wp poll";
        // A write-protected disk takes no new password.
        main.SendMessage(WM_COMMAND, ID_CHANGE_PASSWORD, 0);
        EXPECT_EQ(std::vector<std::string>{MessageText(kMsgWriteProtected) + " "}, BoxTexts(boxes));
        EXPECT_EQ(nullptr, OwnedDialog(main.m_hWnd));
        boxes.Clear();
        button.SendMessage(BM_CLICK);
        EXPECT_FALSE(button.GetCheck());
    });
}

// Arrival: only a drive of a disk of ours brings the notice, once for a mask
// of several drives; with Autorun on, every zone's AUTORUN.INF command starts
// in the Windows folder.
TEST_F(TollvaneTest, ArrivalShowsTheNoticeAndRunsTheAutorunCommands) {
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0010");
    const std::string marker = qvsim::ProgramFolder() + "\\autorun_marker.exe";
    for (const char* root : {"M:\\", "N:\\"}) {
        ::DeleteFileA((std::string(root) + "marker.exe.txt").c_str());
        ASSERT_TRUE(::CopyFileA(marker.c_str(), (std::string(root) + "marker.exe").c_str(), FALSE))
            << root << " is not mapped (run under tools/wine-run --session)";
        WriteFile(std::string(root) + "AUTORUN.INF", "[AutoRun]\r\nopen=marker.exe\r\n");
    }
    Run([&](CTollvaneDlg& main) {
        CPopupNotify& popup = main.GetPopup();
        const struct Case {
            const char* name;
            DWORD mask;
        } ignored[] = {
            {"no drive", 0}, {"bits above Z", 0xFC000000}, {"a drive of no disk of ours", DriveBit('C')}};
        for (const Case& c : ignored) {
            SendVolume(main, DBT_DEVICEARRIVAL, c.mask);
            EXPECT_FALSE(popup.IsWindowVisible()) << c.name;
        }
        KeepThePointerOffTheNotice();
        SendVolume(main, DBT_DEVICEARRIVAL, DriveBit('C') | DriveBit('D') | DriveBit('N'));
        EXPECT_TRUE(popup.IsWindowVisible());
        EXPECT_TRUE(qvtest::WaitForWindow("TaskbarNotifierClass", nullptr) != nullptr);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return popup.GetState() == CPopupNotify::kWaiting; }))
            << "the notice did not slide fully out";
        qvtest::SaveScreenshot(popup.m_hWnd, "arrival-popup");
        EXPECT_TRUE(qvtest::PumpUntil(
            [] {
                return ::GetFileAttributesA("M:\\marker.exe.txt") != INVALID_FILE_ATTRIBUTES &&
                       ::GetFileAttributesA("N:\\marker.exe.txt") != INVALID_FILE_ATTRIBUTES;
            },
            10000));
        qvtest::PumpFor(500);
        EXPECT_EQ(0u, boxes.Count());
    });
    for (const char* root : {"M:\\", "N:\\"}) {
        const std::string started = ReadFile(std::string(root) + "marker.exe.txt");
        EXPECT_EQ(0, lstrcmpiA("C:\\windows\r\n", started.c_str()))
            << root << " started once, in " << started;
        for (const char* file : {"marker.exe.txt", "marker.exe", "AUTORUN.INF"})
            ::DeleteFileA((std::string(root) + file).c_str());
    }
}

// Removal: of a listed disk, the notice; of the selected disk, its open dialog
// ends, the window hides, the notice shows and the disk is looked for again.
TEST_F(TollvaneTest, RemovalShowsTheNoticeAndTheSelectedDisksEndsItsDialog) {
    AddDisk(Layout::NormalSecurity);
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    CDeviceManager::SetDeviceChooser([](const DeviceListEntry*, int, int& chosen) {
        chosen = 0;
        return true;
    });
    Run([&](CTollvaneDlg& main) {
        CPopupNotify& popup = main.GetPopup();
        ::SetEnvironmentVariableA("QRVL_SIM_DISKS", (disks[0] + ";").c_str());
        SendVolume(main, DBT_DEVICEREMOVECOMPLETE, DriveBit('P'));
        EXPECT_TRUE(popup.IsWindowVisible()) << "a listed disk went";
        EXPECT_TRUE(main.IsWindowVisible());
        EXPECT_EQ(0, app->GetSelectedIndex());
        popup.Hide();

        bool endedByRemoval = false, hidden = false, noticed = false;
        WithDialog(main, ID_CHANGE_PASSWORD, [&](HWND d) {
            CDialog* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(d));
            ::SetEnvironmentVariableA("QRVL_SIM_DISKS", "");
            SendVolume(main, DBT_DEVICEREMOVECOMPLETE, DriveBit('N'));
            endedByRemoval = dlg && !dlg->ContinueModal();
            hidden = !main.IsWindowVisible();
            noticed = popup.IsWindowVisible() != FALSE;
            ShowNotice(popup, FALSE);
            qvtest::SaveScreenshot(popup.m_hWnd, "removal-popup");
        });
        EXPECT_TRUE(endedByRemoval);
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(noticed);
        EXPECT_FALSE(main.IsDialogOpen());
        EXPECT_EQ(-1, app->GetSelectedIndex()) << "the disk was looked for again";
        EXPECT_EQ(0u, boxes.Count());
    });
    CDeviceManager::SetDeviceChooser(CSelectDeviceDlg::Choose);
}

// The notices' look: the built-in one without a skin, the skin's with one,
// and the whole built-in look (after one box) when the skin lacks a value.
TEST_F(TollvaneTest, NoticesTakeTheSkinsLookOrTheBuiltInOne) {
    const struct Case {
        const char* name;
        const char* skinFile;   // null: no skin
        const char* closeLine;  // replaces the skin's Close line when given
        size_t boxCount;
        bool builtIn;
    } cases[] = {
        {"no skin", nullptr, nullptr, 0, true},
        {"shipped skin", "Default.ini", nullptr, 0, false},
        {"skin without Close", "Default.ini", "Close=", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddDisk(Layout::NormalOnly);
        WriteIdentity("0000");
        boxes.Clear();
        const std::string skin = Program("Skins\\Default\\Default.ini");
        if (c.skinFile) {
            std::string settings = ReadFile(Program("Setting.dat"));
            settings.replace(settings.find("Name=\n"), 6, "Name=Default\n");
            settings.replace(settings.find("File=\n"), 6, std::string("File=") + c.skinFile + "\n");
            WriteFile(Program("Setting.dat"), settings);
        }
        if (c.closeLine) {
            std::string text = ReadFile(skin);
            const size_t at = text.find("Close=popup_close.bmp");
            ASSERT_NE(std::string::npos, at);
            text.replace(at, text.find('\n', at) - at, c.closeLine);
            WriteFile(skin, text);
        }
        Run([&](CTollvaneDlg& main) {
            CPopupNotify& popup = main.GetPopup();
            ShowNotice(popup, TRUE);
            const qvtest::Capture shot = qvtest::CaptureWindow(popup.m_hWnd);
            qvtest::SaveScreenshot(popup.m_hWnd, std::string("popup-") + (c.skinFile ? "skin-" : "") +
                                                     std::to_string(static_cast<int>(&c - cases)));
            CBitmap background, close;
            SIZE size = {};
            POINT closeAt;
            RECT body;
            COLORREF bodyColor;
            if (c.builtIn) {
                background.LoadBitmap(IDB_POPUP_BACKGROUND);
                close.LoadBitmap(IDB_POPUP_CLOSE);
                BITMAP info = {};
                background.GetObject(sizeof info, &info);
                size = {info.bmWidth, info.bmHeight};
                closeAt = {127, 8};
                body = {10, 20, size.cx - 10, size.cy - 25};
                bodyColor = RGB(0xFF, 0, 0);
            } else {
                const std::string folder = Program("Skins\\Default\\");
                ASSERT_TRUE(LoadImageFile((folder + "popup_arrive.bmp").c_str(), background, &size));
                ASSERT_TRUE(LoadImageFile((folder + "popup_close.bmp").c_str(), close, nullptr));
                closeAt = {198, 3};
                body = {58, 38, 58 + 152, 38 + 50};
                bodyColor = RGB(0x1B, 0x2A, 0x3A);
            }
            EXPECT_EQ(size.cx, shot.width);
            EXPECT_EQ(size.cy, shot.height);
            // The close button's normal frame, away from its edge.
            for (POINT p : {POINT{1, 1}, POINT{5, 5}})
                EXPECT_EQ(BitmapPixel(close, p.x, p.y), shot.At(closeAt.x + p.x, closeAt.y + p.y))
                    << "close button pixel " << p.x << "," << p.y;
            EXPECT_TRUE(HasPixel(shot, body, bodyColor)) << "no body text in its colour";
            EXPECT_EQ(c.boxCount, boxes.Count());
            if (c.boxCount) {
                // The box names the skin file and the entry at fault.
                const std::string text = boxes.Boxes()[0].text;
                EXPECT_EQ(0u, text.find("Skin file data load error\n")) << text;
                EXPECT_NE(std::string::npos, text.find("Skins\\Default\\Default.ini\n")) << text;
                EXPECT_NE(std::string::npos, text.find("Skin data load error ( id = Close)")) << text;
            }
            popup.Hide();
        });
        TearDown();
        SetUp();
    }
}

// The start stamps this manager's identity into the log-in program copy
// among the security files, and writes it only when it differs.
TEST_F(TollvaneTest, StartStampsTheLogInProgramCopy) {
    const struct Case {
        const char* name;
        std::function<void(const std::string& copy)> prepare;
        bool written;
    } cases[] = {
        {"same identity", [](const std::string&) {}, false},
        {"another identity",
         [](const std::string& copy) {
             unsigned char trailer[kShortTrailerSize];
             EncipherTrailerField("OTHERVEN", trailer, kTrailerVendorSize);
             EncipherTrailerField("SOMEONE_ELSES", trailer + kTrailerVendorSize, kTrailerProductSize);
             HANDLE f = ::CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             ::SetFilePointer(f, -static_cast<LONG>(kShortTrailerSize), nullptr, FILE_END);
             DWORD done = 0;
             ::WriteFile(f, trailer, sizeof trailer, &done, nullptr);
             ::CloseHandle(f);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddDisk(Layout::NormalOnly);
        WriteIdentity("0000");
        boxes.Clear();
        const std::string copy = Program("Kestrune.exe");
        c.prepare(copy);
        // An old time, so that any write shows.
        const FILETIME old = {0, 0x01C00000};
        HANDLE f = ::CreateFileA(copy.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ::SetFileTime(f, nullptr, nullptr, &old);
        ::CloseHandle(f);
        bool up = false;
        size_t shown = 0;
        Run([&](CTollvaneDlg&) {
            up = true;
            shown = boxes.Count();
        });
        EXPECT_TRUE(up);
        EXPECT_EQ(0u, shown);
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ASSERT_TRUE(::GetFileAttributesExA(copy.c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(c.written, ::CompareFileTime(&data.ftLastWriteTime, &old) != 0);
        std::string vendor, product;
        ASSERT_TRUE(ReadShortTrailer(copy.c_str(), vendor, product));
        EXPECT_EQ("USB-DISK", vendor);
        EXPECT_EQ("QUARVEL_FLASHUSB", product);
        TearDown();
        SetUp();
    }
}

// A copy that cannot be used: missing, the list of security files fails; unreadable, the
// program offers to end.
TEST_F(TollvaneTest, AnUnusableLogInProgramCopyIsReported) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    const std::string copy = Program("Kestrune.exe");
    {
        HANDLE held = ::CreateFileA(copy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        boxes.QueueAnswer(IDOK);
        boxes.QueueAnswer(IDCANCEL);  // keep running
        bool up = false;
        std::vector<std::string> texts;
        Run([&](CTollvaneDlg&) {
            up = true;
            texts = BoxTexts(boxes);
        });
        ::CloseHandle(held);
        EXPECT_TRUE(up);
        ASSERT_EQ(2u, texts.size());
        EXPECT_EQ("Security copy file not found. ", texts[0]);
        EXPECT_EQ("Do you want to exit the program? ", texts[1]);
    }
    boxes.Clear();
    ::DeleteFileA(copy.c_str());
    std::vector<std::string> texts;
    Run([&](CTollvaneDlg&) { texts = BoxTexts(boxes); });
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ("The list of security files could not be read. Security copy file not found.", texts[0]);
}

// While the format job runs the disk is the job's: the security commands open
// nothing, and arrivals and removals are left alone.
TEST_F(TollvaneTest, TheFormatJobKeepsTheDiskToItself) {
    // As for the format job's own test: on the 95 line the job on the simulated disk does not report its end
    // yet.
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    AddDisk(Layout::NormalSecurity);
    WriteIdentity("0000");
    Run([&](CTollvaneDlg& main) {
        main.SetFormatPlanProvider([](CTollvaneDlg&, FormatPlan&, BOOL& full) -> INT_PTR {
            full = FALSE;
            return IDOK;
        });
        boxes.SetDefaultAnswer(IDCANCEL);
        main.SendMessage(WM_COMMAND, ID_FORMAT, 0);
        ASSERT_TRUE(main.IsJobRunning());
        main.SendMessage(WM_COMMAND, ID_LOGINOUT, 0);
        main.SendMessage(WM_COMMAND, ID_CHANGE_PASSWORD, 0);
        main.SendDlgItemMessage(IDC_MAIN_WRITEPROTECT, BM_CLICK, 0, 0);
        SendVolume(main, DBT_DEVICEARRIVAL, DriveBit('M'));
        SendVolume(main, DBT_DEVICEREMOVECOMPLETE, DriveBit('M'));
        EXPECT_FALSE(main.IsDialogOpen());
        EXPECT_FALSE(main.GetPopup().IsWindowVisible());
        EXPECT_TRUE(main.IsWindowVisible());
        EXPECT_EQ(0, app->GetSelectedIndex());
        EXPECT_FALSE(WriteProtectButton(main).GetCheck());
        EXPECT_TRUE(qvtest::PumpUntil([&] { return !main.IsJobRunning(); }, 300000));
        qvtest::PumpFor(200);
        boxes.SetDefaultAnswer(IDOK);
    });
}

// A log-in whose refresh and relock fail leaves the zone open: the row says so and offers Log Out,
// whatever the box's loop runs meanwhile (a disk's arrival whose calls fail, the tray menu).
TEST_F(TollvaneTest, ALogInThatLeftTheZoneOpenShowsItPastItsBox) {
    AddDisk(Layout::NormalSecurity);
    SetZonePassword("1234", "hint");
    WriteIdentity("0000");
    bool logOutOffered = false, passwordOff = false;
    std::vector<std::string> texts;
    std::string expected;
    Run([&](CTollvaneDlg& main) {
        expected = MessageText(kMsgLoginFailed) + " " + MessageText(kMsgZoneLeftOpen);
        WithDialog(main, ID_LOGINOUT, [&](HWND d) {
            SelectRow(d, IDC_LOGIN_LIST, 0);
            ::SetDlgItemTextA(d, IDC_LOGIN_PASSWORD, "1234");
            for (const char* selector : {"change-media", "lock"}) {
                qvsim::Fault fault;
                fault.selector = selector;
                ASSERT_TRUE(Disk().ArmFault(fault));
            }
            // The disk's arrival comes while it does not answer: its calls fail, and set the
            // error anew; the tray menu opens as well.
            BoxesThatRun during([&] {
                qvsim::Fault silent;
                silent.selector = "any";
                silent.count = 1000;
                ASSERT_TRUE(Disk().ArmFault(silent));
                SendVolume(main, DBT_DEVICEARRIVAL, DriveBit('M'));
                OpenTrayMenu();
                ASSERT_TRUE(Disk().ClearFaults());
            });
            Press(d, IDC_LOGIN_LOGIN);
            texts = during.texts;
            logOutOffered = ::IsWindowEnabled(::GetDlgItem(d, IDC_LOGIN_LOGOUT)) != FALSE;
            passwordOff = ::IsWindowEnabled(::GetDlgItem(d, IDC_LOGIN_PASSWORD)) == FALSE;
        });
    });
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(0u, texts[0].find(expected)) << texts[0];
    EXPECT_EQ("locked=0", LockState(1));
    EXPECT_TRUE(logOutOffered) << "the row shows the open zone as locked";
    EXPECT_TRUE(passwordOff);
}

// A password of nine characters or more put into the edits by a message, past their limit of
// eight: each place that takes it keeps the eight that typing would have kept (the new password
// and its confirmation alike, before they are compared), and what its box says is what the disk
// does after a replug.
struct LongPasswordRow {
    const char* name;
    const char* fresh;
    const char* confirmation;
};
void PrintTo(const LongPasswordRow& row, std::ostream* out) {
    *out << row.name;
}

class LongPasswordTest : public TollvaneTest, public ::testing::WithParamInterface<LongPasswordRow> {};

TEST_P(LongPasswordTest, IsCutAsTypingCutsIt) {
    const LongPasswordRow& row = GetParam();
    AddDisk(Layout::NormalSecurity);
    SetZonePassword("oldpw", "hint");
    WriteIdentity("0000");
    std::string changeBox, loginBox, changed;
    bool loggedIn = false;
    Run([&](CTollvaneDlg& main) {
        changed = MessageText(kMsgPasswordChanged);
        WithDialog(main, ID_CHANGE_PASSWORD, [&](HWND d) {
            SelectRow(d, IDC_CHANGEPW_LIST, 0);
            ::SetDlgItemTextA(d, IDC_CHANGEPW_CURRENT, "oldpw");
            ::SetDlgItemTextA(d, IDC_CHANGEPW_NEW, row.fresh);
            ::SetDlgItemTextA(d, IDC_CHANGEPW_CONFIRM, row.confirmation);
            ::SetDlgItemTextA(d, IDC_CHANGEPW_HINT, "nine");
            boxes.Clear();
            Press(d, IDC_CHANGEPW_CHANGE);
            const std::vector<std::string> texts = BoxTexts(boxes);
            changeBox = texts.empty() ? "" : texts[0];
        });
        WithDialog(main, ID_LOGINOUT, [&](HWND d) {
            SelectRow(d, IDC_LOGIN_LIST, 0);
            ::SetDlgItemTextA(d, IDC_LOGIN_PASSWORD, row.fresh);
            boxes.Clear();
            Press(d, IDC_LOGIN_LOGIN);
            const std::vector<std::string> texts = BoxTexts(boxes);
            loginBox = texts.empty() ? "" : texts[0];
            loggedIn = LockState(1) == "locked=0";
        });
    });
    EXPECT_EQ(0u, changeBox.find(changed)) << changeBox;
    EXPECT_EQ("", loginBox);
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ("abcdefgh", OpensAfterReplug(disks[0], {"abcdefgh", "oldpw"}));
}

INSTANTIATE_TEST_SUITE_P(
    SetByMessage, LongPasswordTest,
    ::testing::Values(LongPasswordRow{"NineBoth", "abcdefghi", "abcdefghi"},
                      LongPasswordRow{"ConfirmationLongerStill", "abcdefghi", "abcdefghijk"}),
    [](const ::testing::TestParamInfo<LongPasswordRow>& info) { return std::string(info.param.name); });
