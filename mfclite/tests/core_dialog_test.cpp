// Dialogs: creation, data exchange and our own modal loop.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_test_res.h"
#include "core_test_util.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"

namespace {

using coretest::g_log;

// A control that notes when it is taken over and which mouse messages its
// PreTranslateMessage sees (the way a tooltip is fed).
class CRelayCtrl : public CWnd {
public:
    // Goes up once per PreSubclassWindow call, so 1 means bound once and 2 would mean the control
    // was taken over again.
    int subclassed = 0;
    // Message ids in order of arrival. Sent messages do not show up here, because they go straight
    // to the window procedure and skip the loop that calls PreTranslateMessage.
    std::vector<UINT> mouse;

    void PreSubclassWindow() override { ++subclassed; }
    BOOL PreTranslateMessage(MSG* pMsg) override {
        // The range covers client-area mouse messages, so WM_NCMOUSEMOVE and its kin are left out.
        // Recording comes before the base call, so a message is noted even if the base consumes
        // it.
        if (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST) mouse.push_back(pMsg->message);
        return CWnd::PreTranslateMessage(pMsg);
    }
};

// Shared by the creation and modal-loop tests. The tests set its switches from outside and read
// back the counters, while the g_log entries give the order in which creation messages reached the
// object.
class CBasicDlg : public CDialog {
public:
    explicit CBasicDlg(CWnd* pParent = nullptr) : CDialog(IDD_CORE_BASIC, pParent) {}
    CRelayCtrl m_plain;
    bool boundAtInit = false;
    bool swallowEscape = false;
    int escapes = 0;
    int missingControl = 0;  // exchange with a control the template lacks

    // Counts Escape before the base class can turn it into a cancel. TRUE marks the message as
    // handled, so the loop does not dispatch it and the dialog stays open; the count rises either
    // way.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
            ++escapes;
            if (swallowEscape) return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }

protected:
    // Runs during creation and again on a later UpdateData, so DDX_Control has to cope with a
    // control that is already bound. It stands before the failing exchange, so m_plain is bound
    // whether or not missingControl is set.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_CORE_PLAIN, m_plain);
        if (missingControl) {
            CString text;
            DDX_Text(pDX, IDC_CORE_MISSING, text);
        }
    }
    BOOL OnInitDialog() override {
        g_log.push_back("init");
        // Read before the base call: the question is whether the handle already leads to this
        // object when OnInitDialog starts, ahead of any data exchange.
        boundAtInit = FromHandlePermanent(m_hWnd) == this;
        return CDialog::OnInitDialog();
    }
    // WM_CREATE is sent while the window is still being made, so this entry appears in the log
    // only if the handle was bound to the object that early.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
        g_log.push_back("create");
        return CDialog::OnCreate(lpcs);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBasicDlg, CDialog)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(CoreDialog, CreateReachesTheObjectBeforeInitDialogAndDdxSubclasses) {
    g_log.clear();
    CBasicDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_CORE_BASIC));
    EXPECT_EQ((std::vector<std::string>{"create", "init"}), g_log);
    EXPECT_TRUE(dlg.boundAtInit);

    HWND hPlain = ::GetDlgItem(dlg, IDC_CORE_PLAIN);
    EXPECT_EQ(hPlain, dlg.m_plain.m_hWnd);
    EXPECT_EQ(1, dlg.m_plain.subclassed);
    // Equality with AfxWndProc shows that messages for the control now enter the library first,
    // which is how they reach m_plain.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(AfxWndProc), GetWindowLongPtrA(hPlain, GWLP_WNDPROC));
    // A second exchange over the same control; the count checked next must stay at 1.
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(1, dlg.m_plain.subclassed) << "a bound control is not taken over again";

    // Has to be in place before the failing UpdateData, so that the error report is collected here
    // for counting and reading.
    coretest::RecordedBoxes boxes;
    dlg.missingControl = 1;
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("1099"));

    dlg.DestroyWindow();
    EXPECT_EQ(nullptr, dlg.m_plain.m_hWnd) << "the control's object lets go with its window";
}

// 4242 is an id for which no dialog template is expected. DoModal must give -1, and the single
// report must name the id.
TEST(CoreDialog, MissingTemplateFailsWithAMessage) {
    coretest::RecordedBoxes boxes;
    CDialog dlg(4242);
    EXPECT_EQ(-1, dlg.DoModal());
    ASSERT_EQ(1u, boxes.Count());
    EXPECT_NE(std::string::npos, boxes.Boxes()[0].text.find("4242"));
}

TEST(CoreModalLoop, ChildPreTranslateSeesMouseInput) {
    CBasicDlg dlg;
    // Queued before DoModal, which blocks until the dialog ends. The handle is tested first
    // because there is no window to ask about visibility until creation is done.
    qvtest::RunWhen([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); },
                    [&] {
                        qvtest::BringToFront(dlg);
                        qvtest::Click(dlg.m_plain, POINT{6, 6});
                        // Ending waits until the button-up has passed through the control. Ended
                        // straight after the click, the dialog could close with input still queued
                        // and the counts below would fall short.
                        qvtest::RunWhen(
                            [&] {
                                const auto& m = dlg.m_plain.mouse;
                                return std::count(m.begin(), m.end(), WM_LBUTTONUP) > 0;
                            },
                            [&] { dlg.EndDialog(IDOK); });
                    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    const auto& m = dlg.m_plain.mouse;
    // The system merges mouse moves, so their number is not fixed and one is enough; the button
    // messages must come exactly once.
    EXPECT_GT(std::count(m.begin(), m.end(), WM_MOUSEMOVE), 0);
    EXPECT_EQ(1, std::count(m.begin(), m.end(), WM_LBUTTONDOWN));
    EXPECT_EQ(1, std::count(m.begin(), m.end(), WM_LBUTTONUP));
}

// The same key press runs twice. Not swallowed, it cancels the dialog and DoModal returns
// IDCANCEL; swallowed, the dialog lives on until the delayed EndDialog(42).
TEST(CoreModalLoop, EscapeSwallowedInPreTranslateDoesNotEndTheDialog) {
    struct Case {
        bool swallow;
        INT_PTR result;
    } cases[] = {{false, IDCANCEL}, {true, 42}};
    for (const Case& c : cases) {
        CBasicDlg dlg;
        // When the key ends the dialog, the actions that would end it otherwise
        // are still waiting: they go with this dialog.
        qvtest::ActionScope actions;
        dlg.swallowEscape = c.swallow;
        qvtest::RunWhen([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); },
                        [&] {
                            // Real key input goes to the focus window, often a child control. The
                            // dialog still counts it, since PreTranslateMessage is offered to the
                            // parents of the target window as well.
                            HWND focus = ::GetFocus();
                            ::PostMessageA(focus ? focus : dlg.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
                            // Once the key is through the loop, end the dialog ourselves if it still runs.
                            qvtest::RunWhen([&] { return dlg.escapes > 0; },
                                            [&] {
                                                // The counter rises before the base class acts on
                                                // the key, so at this moment the dialog may be about
                                                // to cancel. The delay lets that happen first, and
                                                // the handle is tested again because the window may
                                                // be gone by then.
                                                qvtest::RunLater(50, [&] {
                                                    if (dlg.m_hWnd) dlg.EndDialog(42);
                                                });
                                            });
                        });
        EXPECT_EQ(c.result, dlg.DoModal()) << "swallow " << c.swallow;
        EXPECT_EQ(1, dlg.escapes);
    }
}

// WM_QUIT must break the modal loop with -1 and take the window down, yet still be there for an
// outer loop to find.
TEST(CoreModalLoop, QuitMessageEndsTheLoopAndStaysQueuedForTheLoopsAround) {
    CBasicDlg dlg;
    qvtest::RunWhen([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); }, [] { ::PostQuitMessage(5); });
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    MSG msg;
    // Removing the message matters as much as checking it: left in the queue, it would end the
    // next message loop on this thread.
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(5u, msg.wParam);
}

// Three timers drive it: 1 opens the inner dialog, 2 ticks inside the inner loop and ends it with
// 7, 3 ends this dialog with 9. OnTimer is re-entered, as the call for timer 2 runs while the call
// for timer 1 waits in inner.DoModal.
class COuterDlg : public CDialog {
public:
    COuterDlg() : CDialog(IDD_CORE_BASIC) {}
    // Points to a local variable of OnTimer and is cleared once DoModal returns, so a late tick of
    // timer 2 finds NULL.
    CDialog* m_pInner = nullptr;
    INT_PTR innerResult = 0;
    bool disabledDuringInner = false;
    bool enabledAfterInner = false;

protected:
    BOOL OnInitDialog() override {
        SetTimer(1, 20);
        return CDialog::OnInitDialog();
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent) {
        // Windows timers repeat. Without this, timer 1 would tick again in the inner loop and open
        // yet another dialog.
        KillTimer(nIDEvent);
        if (nIDEvent == 1) {
            CDialog inner(IDD_CORE_INNER, this);
            m_pInner = &inner;
            // Must be started before DoModal, which does not return until this timer's tick ends
            // the inner dialog.
            SetTimer(2, 50);
            innerResult = inner.DoModal();
            m_pInner = nullptr;
            enabledAfterInner = IsWindowEnabled() != FALSE;
            SetTimer(3, 20);
        } else if (nIDEvent == 2 && m_pInner) {
            // Our own timer, dispatched by the inner dialog's loop: we end it from outside.
            disabledDuringInner = !IsWindowEnabled();
            m_pInner->EndDialog(7);
        } else if (nIDEvent == 3) {
            EndDialog(9);
        }
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COuterDlg, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(CoreModalLoop, EndDialogFromOutsideEndsTheNestedDialogOnly) {
    COuterDlg outer;
    // The two results must not mix: 7 belongs to the inner DoModal, 9 to the outer one.
    EXPECT_EQ(9, outer.DoModal());
    EXPECT_EQ(7, outer.innerResult);
    EXPECT_TRUE(outer.disabledDuringInner);
    EXPECT_TRUE(outer.enabledAfterInner);
}

class CSpyApp : public CWinApp {
public:
    std::vector<MSG> seen;
    BOOL PreTranslateMessage(MSG* pMsg) override {
        // Stored as a copy, since the loop reuses its MSG for the next message.
        seen.push_back(*pMsg);
        return CWinApp::PreTranslateMessage(pMsg);
    }
};

TEST(CoreModalLoop, ApplicationSeesEveryMessageFirst) {
    CSpyApp app;
    CBasicDlg dlg;
    // The same message id goes to the dialog, to a child and to the thread without a window;
    // wParam 1, 2 and 3 tells them apart. All are posted to one thread, so they must be seen in
    // that order.
    qvtest::RunWhen([&] { return dlg.m_hWnd && dlg.IsWindowVisible(); },
                    [&] {
                        ::PostMessageA(dlg, WM_APP + 1, 1, 0);
                        ::PostMessageA(dlg.m_plain, WM_APP + 1, 2, 0);
                        ::PostThreadMessageA(::GetCurrentThreadId(), WM_APP + 1, 3, 0);
                        ::PostMessageA(dlg.m_plain, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
                        // Leaves the posted messages time to pass through the loop before it ends.
                        qvtest::RunLater(30, [&] { dlg.EndDialog(IDOK); });
                    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    std::vector<WPARAM> apps;
    for (const MSG& m : app.seen)
        if (m.message == WM_APP + 1) apps.push_back(m.wParam);
    EXPECT_EQ((std::vector<WPARAM>{1, 2, 3}), apps);
    EXPECT_GE(std::count(dlg.m_plain.mouse.begin(), dlg.m_plain.mouse.end(), WM_MOUSEMOVE), 1)
        << "the window chain still runs after the application";
    EXPECT_TRUE(std::any_of(app.seen.begin(), app.seen.end(),
                            [](const MSG& m) { return m.message == WM_MOUSEMOVE; }));
}

}  // namespace
