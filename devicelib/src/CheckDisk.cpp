// Qv02_CheckDisk, and the progress thread of the second-generation engine.
#include "CheckDisk.h"

#include <new>

#include "DiskLock.h"
#include "Library.h"

namespace {

CheckDiskTiming g_timing = {1000, 10000};
std::atomic<int> g_liveRecords(0);

void Release(CheckDiskThreadParams* params) {
    if (params->refs.fetch_sub(1) != 1) return;
    delete params;
    --g_liveRecords;
}

}  // namespace

CheckDiskTiming SetCheckDiskTiming(const CheckDiskTiming& timing) {
    const CheckDiskTiming before = g_timing;
    g_timing = timing;
    return before;
}

int LiveCheckDiskProgressRecords() {
    return g_liveRecords.load();
}

// Runs beside the device's own check disk. It touches nothing of the library but its record:
// the library's state is not guarded, and the caller's thread is inside an export meanwhile.
// That is also why it sleeps with the system's Sleep rather than through the OS seam.
DWORD WINAPI CheckDiskProgressThread(LPVOID argument) {
    CheckDiskThreadParams* params = static_cast<CheckDiskThreadParams*>(argument);
    for (unsigned position = params->start; position < params->end; ++position) {
        if (params->stop.load()) break;
        params->callback(params->user, position, params->end);
        if (params->stop.load()) break;
        Sleep(params->interval);
    }
    const HMODULE module = params->module;
    Release(params);
    // The caller may unload the library as soon as the export has returned, and this thread
    // can still be on its way out of a slow callback then.
    if (module) FreeLibraryAndExitThread(module, 0);
    return 0;
}

void CCheckDiskProgress::StartThread(unsigned start, unsigned end) {
    if (!callback_ || params_) return;
    CheckDiskThreadParams* params = new (std::nothrow) CheckDiskThreadParams();
    if (!params) return;
    params->callback = callback_;
    params->start = start;
    params->end = end;
    params->interval = g_timing.reportIntervalMs;
    params->user = user_;
    params->stop = 0;
    params->refs = 2;
    params->module = nullptr;
    ++g_liveRecords;
    HMODULE module = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCSTR>(&CheckDiskProgressThread), &module)) {
        params->module = module;
    }
    HANDLE thread = CreateThread(nullptr, 0, CheckDiskProgressThread, params, 0, nullptr);
    if (!thread) {
        if (module) FreeLibrary(module);
        params->refs = 1;
        Release(params);
        return;
    }
    params_ = params;
    thread_ = thread;
}

// The wait is for the thread itself, not for a flag it sets on its way out, so that the
// export returns with no thread of the run left, unless the caller's callback holds it.
bool CCheckDiskProgress::StopThread() {
    if (!params_) return true;
    params_->stop = 1;
    const bool ended = WaitForSingleObject(thread_, g_timing.threadWaitMs) == WAIT_OBJECT_0;
    CloseHandle(thread_);
    Release(params_);
    params_ = nullptr;
    thread_ = nullptr;
    return ended;
}

CCheckDiskProgress::~CCheckDiskProgress() {
    StopThread();
}

extern "C" int QVAPI Qv02_CheckDisk(int handle, int mode, CheckDiskProgressProc progress, int user) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnCheckDisk);
    if (!device) return 0;
    // The run rewrites the system blocks from its first read to its last write.
    const CDiskLock lock(*device);
    if (!lock.Held()) {
        Fail(device, CheckDiskWord(kCheckDiskCommand),
             "Device Busy : Another Program Is Updating The Disk (%s)", device->GenerationTag());
        return 0;
    }
    struct RunningMark {
        explicit RunningMark(int h) { SetRunningCheckDisk(h); }
        ~RunningMark() { SetRunningCheckDisk(0); }
    } running(handle);
    return device->IsK402() ? CheckDiskEngineK402(device, mode, progress, user)
                            : CheckDiskEngineK401(device, mode, progress, user);
}
