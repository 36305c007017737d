#pragma once
// Driving modal dialogs and windows from a test: actions run later on the
// test's own thread (from inside whatever message loop runs then), or on a
// second thread; synthetic input; finding windows.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "qvtest/pump.h"

namespace qvtest {

// Runs action on this thread after delayMs, from inside the message loop that is
// running by then (a modal dialog's, say). Runs once, and only within the test
// that set it: an action still pending when its test ends is cancelled, and the
// test fails for it.
void RunLater(DWORD delayMs, std::function<void()> action);

// Checks done() from inside the running message loop every few milliseconds and
// runs action once it holds, or once timeoutMs have passed (so that a test ends
// its dialog either way and then reports what it saw). As with PumpUntil, timeoutMs
// guards against a hang and is never shorter than kPatienceMs: an action that gave
// up on a dialog that was merely slow would leave that dialog waiting for ever.
void RunWhen(std::function<bool()> done, std::function<void()> action, DWORD timeoutMs = kPatienceMs);

// Cancels, when it goes out of scope, the RunLater and RunWhen actions set while
// it lived (and those that they set), run or not: for actions that may outlive
// what they refer to, such as one that ends a dialog that may have ended already.
class ActionScope {
public:
    ActionScope();
    ~ActionScope();
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

private:
    unsigned id_;
    unsigned outer_;
};

// Runs action on a new thread; Join waits for it (bounded) and reports whether it
// ended. The destructor waits for the thread to end, however long it takes (and
// fails the test when that is longer than Join's bound).
class Driver {
public:
    explicit Driver(std::function<void()> action);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    bool Join(DWORD timeoutMs = 10000);

private:
    static DWORD WINAPI Entry(LPVOID action);
    HANDLE thread_ = nullptr;
};

// Waits (pumping this thread's messages) for a visible top-level window of this
// process whose class and title match (NULL matches any); NULL after the time.
HWND WaitForWindow(const char* className, const char* title, DWORD timeoutMs = kPatienceMs);
// The same without pumping, for use from a driver thread (timeoutMs 0: looks once).
HWND WaitForWindowNoPump(const char* className, const char* title, DWORD timeoutMs = kPatienceMs);

// The top-level windows of this thread, in the system's Z order.
std::vector<HWND> ThreadWindows();

// Synthetic input through the system's input queue (SendInput): it reaches the
// window under the point (or the focus) through the normal message loop.
void MoveMouseTo(HWND hwnd, POINT client);
void Click(HWND hwnd, POINT client, bool right = false);
void PressKey(WORD vk);
// Makes hwnd the foreground window with the keyboard focus (for PressKey).
bool BringToFront(HWND hwnd);

}  // namespace qvtest
