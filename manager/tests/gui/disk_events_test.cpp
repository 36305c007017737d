// The main window and the selected disk: the log-in/out and change-password
// commands, the write-protect poll and button, disk arrival and removal with
// their notices and autorun commands, and the end of the start (the notices'
// look, the log-in program copy's identity).
#include <windows.h>

#include <dbt.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ExeTrailer.h"
#include "ImageStore.h"
#include "LogInOutDlg.h"
#include "MessageIds.h"
#include "QrvlLibX.h"
#include "TollvaneApp.h"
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
    struct Search {
        HWND main, found;
    } search = {main, nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND h, LPARAM p) -> BOOL {
            Search* s = reinterpret_cast<Search*>(p);
            if (::GetWindow(h, GW_OWNER) != s->main || !::IsWindowVisible(h)) return TRUE;
            char cls[16] = {};
            ::GetClassNameA(h, cls, sizeof cls);
            if (std::strcmp(cls, "#32770") != 0) return TRUE;
            s->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Text(HWND dialog, int id) {
    char text[600] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void Press(HWND dialog, int id) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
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

}  // namespace

// The two commands run their dialogs modally from the main window, as the
// open dialog; a write-protected disk gets no password dialog.
TEST_F(TollvaneTest, SecurityCommandsRunTheirDialogs) {
    AddDisk(Layout::NormalSecurity);
    WithDisk([](int h) {
        EXPECT_EQ(1, Qv02_ChangePin(h, 1, "", "1234", "the year the disk was made"));
        EXPECT_EQ(1, Qv02_LockDevice(h, 1));
    });
    WriteIdentity("0000");
    std::string lockedBefore, loggedIn, lockedAgain;
    Run([&](CTollvaneDlg& main) {
        lockedBefore = LockState(1);
        WithDialog(main, CTollvaneDlg::ID_LOGINOUT, [&](HWND d) {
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
        WithDialog(main, CTollvaneDlg::ID_LOGINOUT, [&](HWND d) {
            SelectRow(d, IDC_LOGIN_LIST, 0);
            Press(d, IDC_LOGIN_LOGOUT);
            lockedAgain = LockState(1);
        });
        WithDialog(main, CTollvaneDlg::ID_CHANGE_PASSWORD, [&](HWND d) {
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
