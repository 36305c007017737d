#include "qvtest/drive.h"

#include <map>
#include <memory>

#include "qvtest/pump.h"

namespace qvtest {

namespace {
// Timer id -> action, per thread (timers run on the thread that set them).
thread_local std::map<UINT_PTR, std::function<void()>>* t_actions = nullptr;

void CALLBACK RunLaterProc(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (!t_actions) return;
    auto it = t_actions->find(id);
    if (it == t_actions->end()) return;
    std::function<void()> action = std::move(it->second);
    t_actions->erase(it);
    action();
}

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
    if (!t_actions) t_actions = new std::map<UINT_PTR, std::function<void()>>;
    const UINT_PTR id = SetTimer(nullptr, 0, delayMs, RunLaterProc);
    if (id) (*t_actions)[id] = std::move(action);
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
    auto poll = std::make_shared<Poll>(Poll{std::move(done), std::move(action), GetTickCount(), timeoutMs});
    RunLater(10, [poll] { PollStep(poll); });
}

Driver::Driver(std::function<void()> action) : action_(std::move(action)) {
    thread_ = CreateThread(nullptr, 0, Entry, this, 0, nullptr);
}

Driver::~Driver() {
    if (thread_) {
        Join();
        CloseHandle(thread_);
    }
}

DWORD WINAPI Driver::Entry(LPVOID self) {
    static_cast<Driver*>(self)->action_();
    return 0;
}

bool Driver::Join(DWORD timeoutMs) {
    return !thread_ || PumpUntil([&] { return WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0; }, timeoutMs);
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
