// The window a control reports to: its owner, or its parent when it has none.
#include "ctrl_fixture.h"

namespace {

using namespace mfctest;
using WindowOwner = ControlDialog;

TEST_F(WindowOwner, ChildWithoutOwnerAnswersItsParent) {
    CWnd* push = dlg_.GetDlgItem(IDC_PUSH);
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(::GetWindow(push->m_hWnd, GW_OWNER), nullptr) << "a child has no owner of its own";
    EXPECT_EQ(push->GetOwner()->GetSafeHwnd(), dlg_.m_hWnd);
    EXPECT_EQ(dlg_.GetOwner(), nullptr) << "an unowned top-level dialog";
}

}  // namespace
