// The Format command of the main window on a simulated disk: the job runs on
// its own thread, the bar counts, the window refuses to end meanwhile, and
// the completion box brings the buttons back.
#include <regex>
#include <set>

#include "MessageIds.h"
#include "SkinProgress.h"
#include "TollvaneDlg.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"
#include "resource.h"
#include "tollvane_fixture.h"

namespace {

bool Enabled(CWnd& dlg, int id) {
    CWnd* item = dlg.GetDlgItem(id);
    return item && item->IsWindowEnabled();
}

size_t CountBoxes(const qvtest::AfxRecordedBoxes& boxes, const std::string& text) {
    size_t n = 0;
    for (const auto& box : boxes.Boxes())
        if (box.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST_F(TollvaneTest, FormatRunsOnTheWorkerAndReportsWhenDone) {
    // On the 95 line the job on the simulated disk does not report its end yet: open work.
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    bool ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        const std::string exitQuestion = static_cast<LPCSTR>(app->GetMessageText(kMsgExitQuestion));
        const std::string completed = static_cast<LPCSTR>(app->GetMessageText(kMsgFormatCompleted));
        ASSERT_FALSE(exitQuestion.empty());
        ASSERT_FALSE(completed.empty());
        // The disk's own layout again, fully formatted.
        int asked = 0;
        dlg.SetFormatPlanProvider([&](CTollvaneDlg&, FormatPlan&, BOOL& full) -> INT_PTR {
            ++asked;
            full = TRUE;
            return IDOK;
        });
        // Any question the window should not have asked is cancelled.
        boxes.SetDefaultAnswer(IDCANCEL);
        boxes.Clear();
        auto* bar = dynamic_cast<CSkinProgress*>(dlg.GetDlgItem(IDC_MAIN_PROGRESS));
        ASSERT_NE(nullptr, bar);

        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        EXPECT_EQ(1, asked);
        ASSERT_TRUE(dlg.IsJobRunning()) << "the job runs on its own thread; the click returned";
        for (int id : {IDC_MAIN_FORMAT, IDC_MAIN_LOGINOUT, IDC_MAIN_CHANGEPW, IDC_MAIN_WRITEPROTECT})
            EXPECT_FALSE(Enabled(dlg, id)) << id;
        // While the job runs: no end of the program, no second format.
        dlg.SendMessage(WM_CLOSE);
        dlg.SendMessage(WM_COMMAND, CTollvaneDlg::ID_EXIT, 0);
        dlg.SendMessage(WM_COMMAND, CTollvaneDlg::ID_FORMAT, 0);
        EXPECT_EQ(0u, CountBoxes(boxes, exitQuestion)) << "refused without asking";
        EXPECT_EQ(1, asked);
        EXPECT_TRUE(dlg.ContinueModal());

        // The bar counts while the job runs.
        std::set<int> percents;
        std::string shown;
        bool shot = false;
        const bool ended = qvtest::PumpUntil(
            [&] {
                const int percent = bar->GetPercent();
                if (dlg.IsJobRunning() && percent > 0 && percent < 100 && !shot) {
                    shown = static_cast<LPCSTR>(bar->GetText());
                    bar->Invalidate();
                    bar->UpdateWindow();
                    shot = !qvtest::SaveScreenshot(dlg.m_hWnd, "format-progress").empty();
                }
                percents.insert(percent);
                return CountBoxes(boxes, completed) > 0;
            },
            300000);
        ASSERT_TRUE(ended) << "no completion box";
        EXPECT_TRUE(shot) << "no progress seen while the job ran";
        EXPECT_TRUE(std::regex_match(shown, std::regex("Format completed [0-9]+ %"))) << shown;
        EXPECT_GE(percents.size(), 2u) << "the percent advanced";

        // The completion box is the only box of the job.
        const auto got = boxes.Boxes();
        ASSERT_EQ(1u, got.size());
        EXPECT_NE(std::string::npos, got[0].text.find(completed)) << got[0].text;
        EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), got[0].type & MB_ICONMASK);
        qvtest::PumpFor(200);
        EXPECT_FALSE(dlg.IsJobRunning());
        EXPECT_TRUE(Enabled(dlg, IDC_MAIN_FORMAT));
        EXPECT_TRUE(dlg.ContinueModal()) << "the refused close did not come back later";
        boxes.SetDefaultAnswer(IDOK);
    });
    EXPECT_TRUE(ran);
}

namespace {

// The format dialog the main window opened, if any: a dialog of this thread with the zone slider.
HWND FindFormatDialog() {
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            if (!::IsWindowVisible(hwnd) || !::GetDlgItem(hwnd, IDC_FORMAT_SLIDER)) return TRUE;
            *reinterpret_cast<HWND*>(lParam) = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

TEST_F(TollvaneTest, FormatCommandAsksTheFormatDialogAndCancelStartsNoJob) {
    AddDisk(Layout::NormalOnly);
    WriteIdentity("0000");
    bool shown = false, ran = false;
    Run([&](CTollvaneDlg& dlg) {
        ran = true;
        qvtest::RunWhen([] { return FindFormatDialog() != nullptr; },
                        [&] {
                            shown = true;
                            ::SendMessage(FindFormatDialog(), WM_COMMAND, MAKEWPARAM(IDC_FORMAT_CANCEL, BN_CLICKED), 0);
                        });
        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        EXPECT_TRUE(shown) << "no format dialog";
        EXPECT_FALSE(dlg.IsJobRunning());
        EXPECT_TRUE(Enabled(dlg, IDC_MAIN_FORMAT));
    });
    EXPECT_TRUE(ran);
}
