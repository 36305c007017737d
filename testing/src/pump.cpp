/*
 * Waits by running this thread's message loop in short turns, each of which drains the queue,
 * tests the condition and sleeps until input comes or 10 ms pass.
 */
#include "qvtest/pump.h"

namespace qvtest {

namespace {

// Pumps until done() holds or timeoutMs passes; returns done().
bool PumpAtMost(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpPending();
        if (done()) return true;
        // Unsigned subtraction stays right when the tick count wraps round to zero.
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return done();
        // Another thread may fulfil done() without sending any message, so the sleep is kept
        // short.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - spent < 10 ? timeoutMs - spent : 10,
                                  QS_ALLINPUT);
    }
}

}  // namespace

void PumpPending() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    return PumpAtMost(done, timeoutMs < kPatienceMs ? kPatienceMs : timeoutMs);
}

void PumpFor(DWORD ms) {
    PumpAtMost([] { return false; }, ms);
}

void RetryUntil(const bool& done, const std::function<void()>& attempt, int times) {
    for (int i = 0; i < times && !done; ++i) {
        if (i > 0) PumpFor(100);
        attempt();
    }
}

}  // namespace qvtest
