#include "afximpl.h"

#include "mfclite/handlemap.h"
#include "mfclite/object.h"

static DWORD ThreadStateSlot() {
    // A function-local static is initialised once even when two threads race here.
    static const DWORD slot = TlsAlloc();
    return slot;
}

AfxThreadState* AfxGetThreadState() {
    const DWORD slot = ThreadStateSlot();
    auto* state = static_cast<AfxThreadState*>(TlsGetValue(slot));
    if (!state) {
        state = new AfxThreadState;
        TlsSetValue(slot, state);
    }
    return state;
}

void AfxTermThreadState() {
    const DWORD slot = ThreadStateSlot();
    auto* state = static_cast<AfxThreadState*>(TlsGetValue(slot));
    if (!state) return;
    for (auto& entry : state->maps)
        delete entry.second;
    delete state;
    TlsSetValue(slot, nullptr);
}

HINSTANCE AfxGetContainingModule() {
    // The allocation base of our own code is the module we are linked into, which
    // works on every Windows version (GetModuleHandleEx is missing on the 95 line).
    MEMORY_BASIC_INFORMATION mbi = {};
    VirtualQuery(reinterpret_cast<LPCVOID>(&AfxGetContainingModule), &mbi, sizeof(mbi));
    return static_cast<HINSTANCE>(mbi.AllocationBase);
}
