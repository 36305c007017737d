#include "afximpl.h"

#include "mfclite/handlemap.h"
#include "mfclite/object.h"

static DWORD ThreadStateSlot() {
    // A function-local static is initialised once even when two threads race here.
    static const DWORD slot = TlsAlloc();
    return slot;
}

static LONG s_liveStates = 0;

AfxThreadState* AfxGetThreadState() {
    const DWORD slot = ThreadStateSlot();
    auto* state = static_cast<AfxThreadState*>(TlsGetValue(slot));
    if (!state) {
        state = new AfxThreadState;
        TlsSetValue(slot, state);
        InterlockedIncrement(&s_liveStates);
    }
    return state;
}

void AfxTermThreadState() {
    const DWORD slot = ThreadStateSlot();
    auto* state = static_cast<AfxThreadState*>(TlsGetValue(slot));
    if (!state) return;
    TlsSetValue(slot, nullptr);
    for (auto& entry : state->maps)
        delete entry.second;
    if (state->hHookCreate) ::UnhookWindowsHookEx(state->hHookCreate);
    delete state;
    InterlockedDecrement(&s_liveStates);
}

int AfxGetThreadStateCount() {
    return static_cast<int>(InterlockedCompareExchange(&s_liveStates, 0, 0));
}

// Threads that the library did not start (a device library's progress thread
// calling back into a program's window code, say) end without telling us: the
// system's thread-detach callback frees their state and temporaries. The
// program's image runs it on every Windows version, for every thread.
static void NTAPI AfxThreadDetachCallback(PVOID, DWORD dwReason, PVOID) {
    if (dwReason == DLL_THREAD_DETACH) AfxTermThreadState();
}
extern "C" {
extern const IMAGE_TLS_DIRECTORY _tls_used;
__attribute__((section(".CRT$XLM"), used)) const PIMAGE_TLS_CALLBACK afxThreadDetachCallback =
    AfxThreadDetachCallback;
}
// The image's TLS directory, which lists the callback, is linked in only when referred to.
__attribute__((used)) static const void* const s_tlsDirectory = &_tls_used;

HINSTANCE AfxGetContainingModule() {
    // The allocation base of our own code is the module we are linked into, which
    // works on every Windows version (GetModuleHandleEx is missing on the 95 line).
    MEMORY_BASIC_INFORMATION mbi = {};
    VirtualQuery(reinterpret_cast<LPCVOID>(&AfxGetContainingModule), &mbi, sizeof(mbi));
    return static_cast<HINSTANCE>(mbi.AllocationBase);
}
