// The logo splash of the running manager: at start, from the tray's About, and
// closed by the user's first key or click, which goes no further.
#include <fstream>
#include <functional>
#include <string>

#include <skin/SkinPreload.h>

#include "LogoSplashWnd.h"
#include "TollvaneDlg.h"
#include "bmp_fixture.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"
#include "resource.h"
#include "tollvane_fixture.h"

namespace {

bool SplashShown() {
    CLogoSplashWnd* splash = CLogoSplashWnd::GetCurrent();
    return splash && ::IsWindow(splash->m_hWnd) && splash->IsWindowVisible();
}

size_t PictureBoxes(const qvtest::AfxRecordedBoxes& boxes) {
    size_t n = 0;
    for (const qvtest::RecordedBox& box : boxes.Boxes())
        if (box.caption == "CPicture Error") ++n;
    return n;
}

// Pumps the way the program's own loops do: each message is offered to the
// application's and the windows' PreTranslateMessage before it is dispatched.
bool PumpThroughTheProgram(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!done() && ::GetTickCount() - start < timeoutMs) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (AfxPreTranslateMessage(&msg, AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

}  // namespace

// The shipped logo greets at start, over the main window, in its own size; a
// second splash is refused; the system menu's About is the about box, the
// tray's About the splash again, which its timer then closes.
TEST_F(TollvaneTest, LogoSplashAtStartAndFromTheTrayAbout) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("1000");
    SetLogo("Logo.bmp");
    bool atStart = false, ownedByMain = false;
    CSize shown, picture;
    qvtest::ActionScope actions;
    qvtest::RunWhen(SplashShown, [&] {
        CLogoSplashWnd* splash = CLogoSplashWnd::GetCurrent();
        if (!splash) return;
        atStart = true;
        CRect rect;
        splash->GetWindowRect(&rect);
        shown = rect.Size();
        picture = splash->GetPictureSize();
        ownedByMain = ::GetWindow(splash->m_hWnd, GW_OWNER) == AfxGetMainWnd()->GetSafeHwnd();
        qvtest::SaveScreenshot(splash->m_hWnd, "logo-splash");
    });
    bool onTop = false, secondRefused = false, aboutBoxWithoutSplash = false, fromTrayAbout = false,
         closedByTimer = false;
    Run([&](CTollvaneDlg& dlg) {
        // The start's splash closes on its timer, on a busy machine before the
        // window gets here: one shown now, for long enough, stands in for it.
        CLogoSplashWnd::HideSplash();
        CLogoSplashWnd::ShowSplash(&dlg, Program("Logo.bmp").c_str(), 600000);
        // Over the main window, which stays on top of other programs here.
        if (CLogoSplashWnd* splash = CLogoSplashWnd::GetCurrent()) {
            CRect rect;
            splash->GetWindowRect(&rect);
            onTop = qvtest::PumpUntil([&] { return ::WindowFromPoint(rect.CenterPoint()) == splash->m_hWnd; },
                                      1000);
        }
        if (SplashShown())
            secondRefused = !CLogoSplashWnd::ShowSplash(&dlg, Program("Logo.bmp").c_str(), 3000);
        CLogoSplashWnd::HideSplash();
        {
            qvtest::ActionScope about;
            qvtest::RunWhen(
                [] { return qvtest::WaitForWindowNoPump("#32770", "About Tollvane", 0) != nullptr; },
                [&] {
                    HWND box = qvtest::WaitForWindowNoPump("#32770", "About Tollvane", 0);
                    aboutBoxWithoutSplash = box && CLogoSplashWnd::GetCurrent() == nullptr;
                    if (box) ::SendMessageA(box, WM_COMMAND, IDOK, 0);
                });
            dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        }
        // The tray menu's first row, About, chosen.
        const TrackedMenu tray = ReadTrackedMenu(
            [&] { windows->GetSystemTray().OnTrayNotification(IDI_TRAY_ICON, WM_RBUTTONUP); }, nullptr,
            [&](HMENU menu) { dlg.PostMessage(WM_COMMAND, ::GetMenuItemID(menu, 0), 0); });
        ASSERT_FALSE(tray.rows.empty());
        EXPECT_EQ(static_cast<UINT>(ID_APP_ABOUT), tray.rows[0].id);
        fromTrayAbout = qvtest::PumpUntil(SplashShown, 3000);
        closedByTimer = qvtest::PumpUntil([] { return CLogoSplashWnd::GetCurrent() == nullptr; }, 15000);
    });
    EXPECT_TRUE(atStart);
    EXPECT_TRUE(ownedByMain);
    EXPECT_TRUE(onTop) << "the splash lies under another window";
    EXPECT_GT(picture.cx, 0);
    EXPECT_EQ(picture, shown) << "window " << shown.cx << "x" << shown.cy << ", picture " << picture.cx << "x"
                              << picture.cy;
    EXPECT_TRUE(secondRefused);
    EXPECT_TRUE(aboutBoxWithoutSplash);
    EXPECT_TRUE(fromTrayAbout);
    EXPECT_TRUE(closedByTimer);
    EXPECT_EQ(0u, PictureBoxes(boxes));
}

// The click or key that closes the splash goes no further: it does not press
// the Format button under it (no BN_CLICKED reaches the window); the next one does.
TEST_F(TollvaneTest, InputThatClosesTheSplashIsSwallowed) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    // A small logo, so that the Format button lies beside it.
    const std::vector<uint8_t> small = MakeBmp(48, 32);
    WriteFile(Program("Small.bmp"), std::string(small.begin(), small.end()));
    SetLogo("Small.bmp");
    struct Case {
        const char* name;
        bool mouse;
    } cases[] = {{"click", true}, {"space key", false}};
    Run([&](CTollvaneDlg& dlg) {
        int asked = 0;
        dlg.SetFormatPlanProvider([&](CTollvaneDlg&, FormatPlan&, BOOL&) -> INT_PTR {
            ++asked;
            return IDCANCEL;
        });
        CWnd* format = dlg.GetDlgItem(IDC_MAIN_FORMAT);
        ASSERT_NE(nullptr, format);
        ASSERT_TRUE(qvtest::BringToFront(dlg.m_hWnd));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            format->SetFocus();
            if (!SplashShown()) dlg.SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
            ASSERT_TRUE(SplashShown());
            CRect splash, button;
            CLogoSplashWnd::GetCurrent()->GetWindowRect(&splash);
            format->GetWindowRect(&button);
            CRect overlap;
            ASSERT_FALSE(overlap.IntersectRect(&splash, &button)) << "the splash covers the Format button";

            qvtest::MessageRecorder recorder;
            recorder.Watch(dlg.m_hWnd);
            const POINT centre = {button.Width() / 2, button.Height() / 2};
            auto press = [&] {
                if (c.mouse)
                    qvtest::Click(format->m_hWnd, centre);
                else
                    qvtest::PressKey(VK_SPACE);
            };
            auto clicked = [&] {
                for (const qvtest::RecordedMsg& m : recorder.Messages())
                    if (m.message == WM_COMMAND && m.wParam == MAKEWPARAM(IDC_MAIN_FORMAT, BN_CLICKED))
                        return true;
                return false;
            };
            asked = 0;
            press();
            EXPECT_TRUE(PumpThroughTheProgram([] { return CLogoSplashWnd::GetCurrent() == nullptr; }, 3000));
            PumpThroughTheProgram([] { return false; }, 200);
            EXPECT_FALSE(clicked()) << "the input that closed the splash pressed the button";
            EXPECT_EQ(0, asked);
            press();
            EXPECT_TRUE(PumpThroughTheProgram(clicked, 3000)) << "the next input presses it";
            EXPECT_EQ(1, asked);
        }
    });
    EXPECT_EQ(0u, PictureBoxes(boxes));
}

// A logo that is missing or no picture shows no splash and no box, at start
// and from About.
TEST_F(TollvaneTest, NoSplashWithoutAUsableLogo) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    for (const char* logo : {"Missing.bmp", "Setting.dat"}) {
        SCOPED_TRACE(logo);
        SetLogo(logo);
        boxes.Clear();
        bool seen = false;
        qvtest::ActionScope actions;
        // Runs when a splash shows, or after the time with none.
        qvtest::RunWhen(
            SplashShown, [&] { seen = SplashShown(); }, 2000);
        Run([&](CTollvaneDlg& dlg) {
            dlg.SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
            qvtest::PumpFor(100);
        });
        EXPECT_FALSE(seen);
        EXPECT_EQ(nullptr, CLogoSplashWnd::GetCurrent());
        EXPECT_EQ(0u, PictureBoxes(boxes));
    }
}

// Not enabled, the splash does not even load its picture (a missing file would
// say so in a box).
TEST(LogoSplash, NotEnabledLoadsNothing) {
    qvtest::AfxRecordedBoxes boxes;
    CLogoSplashWnd::EnableSplash(FALSE);
    EXPECT_FALSE(CLogoSplashWnd::ShowSplash(nullptr, "Z:\\no such folder\\logo.bmp", 1000));
    EXPECT_EQ(nullptr, CLogoSplashWnd::GetCurrent());
    EXPECT_EQ(0u, boxes.Count());
    // Enabled, the same call gets as far as the picture.
    CLogoSplashWnd::EnableSplash(TRUE);
    EXPECT_FALSE(CLogoSplashWnd::ShowSplash(nullptr, "Z:\\no such folder\\logo.bmp", 1000));
    EXPECT_EQ(nullptr, CLogoSplashWnd::GetCurrent());
    EXPECT_EQ(1u, boxes.Count());
    CLogoSplashWnd::EnableSplash(FALSE);
}

// A picture read ahead serves the splash of its own file only: another file
// is read as it would be without it. Here the file changes once read: the
// splash shows the picture read ahead, the next one the file as it is now.
TEST(LogoSplash, APictureReadAheadServesOnlyItsOwnFile) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string small = std::string(temp) + "qv-splash-small.bmp",
                      large = std::string(temp) + "qv-splash-large.bmp";
    const auto write = [](const std::string& path, int w, int h) {
        const std::vector<uint8_t> bmp = MakeBmp(w, h);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    };
    write(small, 48, 32);
    write(large, 64, 40);
    CLogoSplashWnd::EnableSplash(TRUE);
    const auto shownSize = [](const std::string& path) {
        CSize size;
        if (CLogoSplashWnd::ShowSplash(nullptr, path.c_str(), 600000) && CLogoSplashWnd::GetCurrent())
            size = CLogoSplashWnd::GetCurrent()->GetPictureSize();
        CLogoSplashWnd::HideSplash();
        return size;
    };
    PreloadPictures(small.c_str(), "", nullptr);
    EXPECT_EQ(CSize(64, 40), shownSize(large)) << "the splash of another file";
    // Nothing was read for this path; the take waits for the read to end.
    EXPECT_EQ(nullptr, TakePreloadedSkinImage(""));
    write(small, 50, 30);
    EXPECT_EQ(CSize(48, 32), shownSize(small)) << "the picture read ahead";
    EXPECT_EQ(CSize(50, 30), shownSize(small)) << "the file as it is now";
    EndPreloadedPictures();
    CLogoSplashWnd::EnableSplash(FALSE);
    ::DeleteFileA(small.c_str());
    ::DeleteFileA(large.c_str());
}
