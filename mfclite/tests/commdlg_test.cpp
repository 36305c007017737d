// The colour dialog, answered by a timer while it runs.
#include <gtest/gtest.h>

#include "afxdlgs.h"

namespace {

WPARAM g_answer = IDOK;

BOOL CALLBACK PressAnswer(HWND hwnd, LPARAM) {
    char cls[16] = {};
    ::GetClassNameA(hwnd, cls, sizeof(cls));
    if (lstrcmpA(cls, "#32770") == 0 && ::IsWindowVisible(hwnd))
        ::PostMessageA(hwnd, WM_COMMAND, g_answer, 0);
    return TRUE;
}

// Presses the answer button of this thread's dialog once it is shown.
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), PressAnswer, 0);
}

TEST(CColorDialogModal, OkGivesTheColourAndCancelSaysSo) {
    const struct {
        WPARAM answer;
        INT_PTR result;
    } cases[] = {{IDOK, IDOK}, {IDCANCEL, IDCANCEL}};
    for (const auto& c : cases) {
        g_answer = c.answer;
        CColorDialog dlg(RGB(12, 34, 56), CC_FULLOPEN | CC_ANYCOLOR);
        EXPECT_EQ(dlg.m_cc.lpCustColors, CColorDialog::c_CustColors);
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, AnswerDialog);
        EXPECT_EQ(dlg.DoModal(), c.result);
        ::KillTimer(nullptr, timer);
        EXPECT_EQ(dlg.GetColor(), RGB(12, 34, 56)) << "the initial colour stays chosen";
        EXPECT_TRUE(dlg.m_cc.Flags & CC_RGBINIT);
    }
}

}  // namespace
