// The Format command of the main window on a simulated disk: the job runs on
// its own thread, the bar counts, the window refuses to end meanwhile, and
// the completion box brings the buttons back.
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// Calls `seen` on this thread each time another thread sets the bar's position. The bar
// takes its percent and text before it sends itself the position, and the sender waits
// until this thread has handled that: here they are the ones just set, never half an update.
class BarPositions {
public:
    BarPositions(CSkinProgress& bar, std::function<void()> seen) : bar(bar), seen(std::move(seen)) {
        active = this;
        hook = ::SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
    }
    ~BarPositions() {
        if (hook) ::UnhookWindowsHookEx(hook);
        active = nullptr;
    }
    BarPositions(const BarPositions&) = delete;
    BarPositions& operator=(const BarPositions&) = delete;
    bool Installed() const { return hook != nullptr; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const CWPSTRUCT* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && active && msg->message == PBM_SETPOS && msg->hwnd == active->bar.m_hWnd &&
            ::InSendMessage())
            active->seen();
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static BarPositions* active;
    CSkinProgress& bar;
    std::function<void()> seen;
    HHOOK hook = nullptr;
};
BarPositions* BarPositions::active = nullptr;

}  // namespace

TEST_F(TollvaneTest, FormatRunsOnTheWorkerAndReportsWhenDone) {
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

        // The bar counts while the job runs, and says so.
        std::set<int> percents;
        std::vector<std::string> texts;
        bool shot = false;
        {
            BarPositions positions(*bar, [&] {
                const int percent = bar->GetPercent();
                percents.insert(percent);
                texts.push_back(static_cast<LPCSTR>(bar->GetText()));
                // Well under way, for the picture.
                if (!shot && percent >= 40 && percent < 100) {
                    bar->Invalidate();
                    bar->UpdateWindow();
                    shot = !qvtest::SaveScreenshot(dlg.m_hWnd, "format-progress").empty();
                }
            });
            ASSERT_TRUE(positions.Installed());
            const bool ended =
                qvtest::PumpUntil([&] { return !dlg.IsJobRunning() && boxes.Count() > 0; }, 300000);
            ASSERT_TRUE(ended) << "the job did not end";
        }
        EXPECT_TRUE(shot) << "no progress seen while the job ran";
        for (const std::string& text : texts)
            EXPECT_TRUE(std::regex_match(text, std::regex("Format completed [0-9]+ %"))) << text;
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
                            ::SendMessage(FindFormatDialog(), WM_COMMAND,
                                          MAKEWPARAM(IDC_FORMAT_CANCEL, BN_CLICKED), 0);
                        });
        dlg.SendDlgItemMessage(IDC_MAIN_FORMAT, BM_CLICK, 0, 0);
        EXPECT_TRUE(shown) << "no format dialog";
        EXPECT_FALSE(dlg.IsJobRunning());
        EXPECT_TRUE(Enabled(dlg, IDC_MAIN_FORMAT));
    });
    EXPECT_TRUE(ran);
}
