// A change of the system colours reaches the controls, not only the top-level window.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "core_test_util.h"

namespace {

class CCountingWnd : public CWnd {
public:
    int count = 0;

protected:
    afx_msg void OnSysColorChange() {
        ++count;
        CWnd::OnSysColorChange();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

BOOL CreateChild(CWnd& child, CWnd& parent, UINT id) {
    return child.Create(AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &parent, id);
}

}  // namespace

TEST(CoreSysColor, TopLevelWindowPassesTheChangeToEveryDescendantOnce) {
    CCountingWnd top;
    ASSERT_TRUE(coretest::CreatePopup(top));
    CCountingWnd child, grandchild;
    ASSERT_TRUE(CreateChild(child, top, 1));
    ASSERT_TRUE(CreateChild(grandchild, child, 2));

    top.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(1, top.count);
    EXPECT_EQ(1, child.count);
    EXPECT_EQ(1, grandchild.count);

    // A child told directly does not pass it on: its parent does that.
    child.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(2, child.count);
    EXPECT_EQ(1, grandchild.count);
    top.DestroyWindow();
}
