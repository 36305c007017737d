#pragma once
// Message pumping for tests: bounded, never a hang.
#include <windows.h>

#include <functional>

namespace qvtest {

// Dispatches every waiting message of this thread.
void PumpPending();
// Pumps messages until done() holds or timeoutMs passes; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);
// Pumps messages for the given time.
void PumpFor(DWORD ms);

}  // namespace qvtest
