// The in-place edit: what it tells its owner, and a plain edit without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host.h"
#include "propgrid/OptionTreeInPlaceEdit.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"

namespace {

using pgtest::Host;

// Drives a three-character edit with focus changes and sent key messages, and checks what reaches
// the host window. With an owner set, the edit reports in the WM_USER range that Host stores in
// `reports`; without one, only the ordinary EN_MAXTEXT goes to the parent. A second edit exists
// just to take the focus away. Both children are destroyed before the host, which is declared
// first.
class InPlaceEdit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(edit_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 30), &host_, 501));
        ASSERT_TRUE(other_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 40, 110, 60), &host_, 502));
        edit_.LimitText(3);
        ::SetForegroundWindow(host_.GetSafeHwnd());
    }
    // Sends characters straight to the edit, with no key-down messages. The cast to BYTE keeps
    // characters above 127 from being sign-extended.
    void Type(const char* text) {
        for (const char* p = text; *p; ++p) edit_.SendMessage(WM_CHAR, static_cast<BYTE>(*p), 1);
    }
    std::string Text() {
        CString t;
        edit_.GetWindowText(t);
        return static_cast<LPCSTR>(t);
    }
    Host host_;
    COptionTreeInPlaceEdit edit_;
    CEdit other_;
};

TEST_F(InPlaceEdit, TellsItsOwnerOfFocusLossFullFieldAndDelete) {
    edit_.SetOwnerWindow(host_.GetSafeHwnd());
    edit_.SetFocus();
    other_.SetFocus();
    // Focus changes are delivered inside SetFocus, so no pumping is needed. Exactly one report
    // also means that gaining the focus reports nothing.
    ASSERT_EQ(host_.reports.size(), 1u);
    EXPECT_EQ(host_.reports[0].message, static_cast<UINT>(WM_USER + 1002));
    EXPECT_EQ(host_.reports[0].wParam, reinterpret_cast<WPARAM>(other_.GetSafeHwnd())) << "the window taking the focus";

    host_.reports.clear();
    edit_.SetFocus();
    Type("1234");
    // Keeps only the WM_USER + 1003 reports, so that one caused by the focus change cannot upset
    // the count.
    host_.reports.erase(std::remove_if(host_.reports.begin(), host_.reports.end(),
                                       [](const pgtest::HostMessage& m) { return m.message != WM_USER + 1003; }),
                        host_.reports.end());
    ASSERT_EQ(host_.reports.size(), 1u) << "the fourth character overflows the limit";
    EXPECT_EQ(host_.reports[0].wParam, reinterpret_cast<WPARAM>(edit_.GetSafeHwnd()));
    EXPECT_EQ(Text(), "123");

    host_.reports.clear();
    // Puts the caret before the first character, so Delete turns "123" into "23".
    edit_.SetSel(0, 0);
    edit_.SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    ASSERT_EQ(host_.reports.size(), 1u);
    EXPECT_EQ(host_.reports[0].message, static_cast<UINT>(WM_USER + 1003));
    EXPECT_EQ(Text(), "23") << "Delete still deletes";
}

TEST_F(InPlaceEdit, WithoutOwnerItIsAPlainEdit) {
    qvtest::MessageRecorder recorder;
    recorder.Watch(host_.GetSafeHwnd());
    edit_.SetFocus();
    Type("1234");
    edit_.SetSel(0, 0);
    edit_.SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    other_.SetFocus();
    EXPECT_TRUE(host_.reports.empty());
    // Matches on notification code and control id, so a message from the other edit, 502, would
    // not count.
    size_t maxText = 0;
    for (const auto& m : recorder.Messages())
        if (m.message == WM_COMMAND && HIWORD(m.wParam) == EN_MAXTEXT && LOWORD(m.wParam) == 501) ++maxText;
    EXPECT_EQ(maxText, 1u) << "the parent gets EN_MAXTEXT";
    EXPECT_EQ(Text(), "23");
}

}  // namespace
