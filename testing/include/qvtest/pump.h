#pragma once
// Message pumping for tests: bounded, never a hang.
#include <windows.h>

#include <functional>

namespace qvtest {

// The least time a test waits for something that is bound to happen before it calls
// it a hang. Windows, processes and disks that answer at once on an idle machine can
// take many seconds on one that builds and tests side by side.
constexpr DWORD kPatienceMs = 60000;

// Dispatches every waiting message of this thread.
void PumpPending();
// Pumps messages until done() holds; returns done(). timeoutMs guards against a hang
// and is never shorter than kPatienceMs: a wait ends as soon as done() holds, so the
// guard costs nothing. To see that something does not happen, PumpFor and look.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = kPatienceMs);
// Pumps messages for the given time.
void PumpFor(DWORD ms);
// Runs attempt until it has set done, at most times times, pumping 100 ms
// between two: for a menu that the system may close before the test has
// looked at it (a window's late activation on a busy machine).
void RetryUntil(const bool& done, const std::function<void()>& attempt, int times = 3);

}  // namespace qvtest
