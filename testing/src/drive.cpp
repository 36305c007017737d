#include "qvtest/drive.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "qvtest/pump.h"

namespace qvtest {

namespace {
// An action waiting for its timer, and the scope it belongs to: an action set
// by another action belongs to the scope of that one.
struct Pending {
    std::function<void()> action;
    unsigned scope;
};
// Timer id -> action, per thread (timers run on the thread that set them).
thread_local std::map<UINT_PTR, Pending>* t_actions = nullptr;
// The innermost ActionScope of this thread (0: none but the test's own).
thread_local unsigned t_scope = 0;
thread_local unsigned t_lastScope = 0;

void CALLBACK RunLaterProc(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (!t_actions) return;
    auto it = t_actions->find(id);
    if (it == t_actions->end()) return;
    Pending pending = std::move(it->second);
    t_actions->erase(it);
    const unsigned outer = t_scope;
    t_scope = pending.scope;
    pending.action();
    t_scope = outer;
}

// Kills the timers of the pending actions of `scope` (every scope when
// `all`) and drops the actions unrun; returns how many there were.
int CancelPending(bool all, unsigned scope) {
    if (!t_actions) return 0;
    // Dropping an action may destroy what it captured, which must not find
    // the map half-changed: move the cancelled ones out first.
    std::vector<Pending> dropped;
    for (auto it = t_actions->begin(); it != t_actions->end();) {
        if (all || it->second.scope == scope) {
            KillTimer(nullptr, it->first);
            dropped.push_back(std::move(it->second));
            it = t_actions->erase(it);
        } else {
            ++it;
        }
    }
    return static_cast<int>(dropped.size());
}

// Ends every test's actions with the test: an action left pending would run in
// a later test, through references to what the first one destroyed. A test
// that leaves one fails and says so. Put before the result printer, so that the
// failure is part of the test's own report.
class PendingActionCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        const int left = CancelPending(true, 0);
        t_scope = 0;
        if (left > 0)
            ADD_FAILURE() << left
                          << " RunLater/RunWhen action(s) set by this test were still pending when it ended;"
                             " they were cancelled. End them in the test, or set them inside a"
                             " qvtest::ActionScope that covers the time they may run.";
    }
};

void InstallPendingActionCheck() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new PendingActionCheck);
    if (printer) listeners.Append(printer);
}
}  // namespace

ActionScope::ActionScope() : id_(++t_lastScope), outer_(t_scope) {
    t_scope = id_;
}

ActionScope::~ActionScope() {
    CancelPending(false, id_);
    t_scope = outer_;
}

namespace {
struct FindData {
    const char* className;
    const char* title;
    HWND found;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM lParam) {
    FindData* data = reinterpret_cast<FindData*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(hwnd)) return TRUE;
    char buf[256];
    if (data->className) {
        GetClassNameA(hwnd, buf, sizeof(buf));
        if (lstrcmpA(buf, data->className) != 0) return TRUE;
    }
    if (data->title) {
        GetWindowTextA(hwnd, buf, sizeof(buf));
        if (lstrcmpA(buf, data->title) != 0) return TRUE;
    }
    data->found = hwnd;
    return FALSE;
}

HWND FindNow(const char* className, const char* title) {
    FindData data = {className, title, nullptr};
    EnumWindows(FindProc, reinterpret_cast<LPARAM>(&data));
    return data.found;
}

void SendMouse(DWORD flags, POINT screen) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute coordinates are 0..65535 over the primary screen.
    in.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
}
}  // namespace

void RunLater(DWORD delayMs, std::function<void()> action) {
    InstallPendingActionCheck();
    if (!t_actions) t_actions = new std::map<UINT_PTR, Pending>;
    const UINT_PTR id = SetTimer(nullptr, 0, delayMs, RunLaterProc);
    if (id) (*t_actions)[id] = Pending{std::move(action), t_scope};
}

namespace {
struct Poll {
    std::function<bool()> done;
    std::function<void()> action;
    DWORD start;
    DWORD timeoutMs;
};

void PollStep(const std::shared_ptr<Poll>& poll) {
    if (poll->done() || GetTickCount() - poll->start >= poll->timeoutMs)
        poll->action();
    else
        RunLater(10, [poll] { PollStep(poll); });
}
}  // namespace

void RunWhen(std::function<bool()> done, std::function<void()> action, DWORD timeoutMs) {
    if (timeoutMs < kPatienceMs) timeoutMs = kPatienceMs;
    auto poll = std::make_shared<Poll>(Poll{std::move(done), std::move(action), GetTickCount(), timeoutMs});
    RunLater(10, [poll] { PollStep(poll); });
}

Driver::Driver(std::function<void()> action) {
    // The thread owns its action: nothing of the driver object is touched by it.
    auto* owned = new std::function<void()>(std::move(action));
    thread_ = CreateThread(nullptr, 0, Entry, owned, 0, nullptr);
    if (!thread_) delete owned;
}

Driver::~Driver() {
    if (!thread_) return;
    if (!Join()) {
        // The action may still use what the test made for it: neither it nor
        // the test's objects may go before the thread ends. Say why the test
        // stands still, and keep this thread's windows answering meanwhile.
        ADD_FAILURE() << "The driver thread has not ended; waiting for it before its test goes on.";
        while (!Join(60000)) {
        }
    }
    CloseHandle(thread_);
}

DWORD WINAPI Driver::Entry(LPVOID param) {
    std::unique_ptr<std::function<void()>> action(static_cast<std::function<void()>*>(param));
    (*action)();
    return 0;
}

bool Driver::Join(DWORD timeoutMs) {
    return !thread_ || PumpUntil([&] { return WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0; }, timeoutMs);
}

namespace {
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lParam) {
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    return TRUE;
}
}  // namespace

std::vector<HWND> ThreadWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND WaitForWindow(const char* className, const char* title, DWORD timeoutMs) {
    HWND found = nullptr;
    PumpUntil([&] { return (found = FindNow(className, title)) != nullptr; }, timeoutMs);
    return found;
}

HWND WaitForWindowNoPump(const char* className, const char* title, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND found = FindNow(className, title)) return found;
        if (GetTickCount() - start >= timeoutMs) return nullptr;
        Sleep(10);
    }
}

void MoveMouseTo(HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    SendMouse(MOUSEEVENTF_MOVE, client);
}

void Click(HWND hwnd, POINT client, bool right) {
    ClientToScreen(hwnd, &client);
    SendMouse(MOUSEEVENTF_MOVE, client);
    SendMouse(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN, client);
    SendMouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP, client);
}

void PressKey(WORD vk) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

bool BringToFront(HWND hwnd) {
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
    return PumpUntil([&] { return GetForegroundWindow() == hwnd || GetActiveWindow() == hwnd; }, 2000);
}

}  // namespace qvtest
