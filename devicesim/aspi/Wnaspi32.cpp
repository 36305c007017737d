// WNASPI32.DLL of the simulated disks: the 95-line front. Host adapter 0 carries one
// target per disk of QRVL_SIM_DISKS (target k = disk k). Requests complete at once, or
// from the layer's worker thread when the caller asked to be told (at once all the same
// with QRVL_SIM_ASPI_SYNC=1); a time-out fault leaves the request pending for ever, as a
// device that stopped answering does.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "AspiLayout.h"
#include "AspiRequest.h"
#include "ImageStore.h"

using namespace qvsim;

namespace {

BYTE DiskCount() {
    return static_cast<BYTE>(std::min<size_t>(SimDisksFromEnvironment().size(), 16));
}

// The disks this process sends commands to keep their image files open between commands, as
// an open volume does on the NT front. A 95-line program opens and closes nothing, so a disk is
// held from its first command until the process ends, or until QRVL_SIM_DISKS no longer names it.
class HeldDisks {
public:
    static void Use(const std::vector<std::string>& listed, const std::string& dir) {
        static HeldDisks* const held = new HeldDisks;  // never destroyed, as the worker
        held->Track(listed, dir);
    }

private:
    HeldDisks() { InitializeCriticalSection(&lock_); }
    void Track(const std::vector<std::string>& listed, const std::string& dir) {
        EnterCriticalSection(&lock_);
        for (auto it = dirs_.begin(); it != dirs_.end();) {
            if (std::find(listed.begin(), listed.end(), *it) != listed.end()) {
                ++it;
                continue;
            }
            ImageStore::Release(*it);
            it = dirs_.erase(it);
        }
        if (dirs_.insert(dir).second) ImageStore::Hold(dir);
        LeaveCriticalSection(&lock_);
    }

    CRITICAL_SECTION lock_;
    std::set<std::string> dirs_;
};

// Runs one execute request against its disk and fills in its status; false when the
// request is to stay pending.
bool Execute(SRB_ExecSCSICmd* srb) {
    std::vector<std::string> dirs = SimDisksFromEnvironment();
    // The disk list may have changed since the request was taken: the target is gone.
    if (srb->SRB_Target >= dirs.size()) {
        srb->SRB_Status = SS_NO_DEVICE;
        return true;
    }
    HeldDisks::Use(dirs, dirs[srb->SRB_Target]);
    const Command c = AspiCommand(*srb);
    const Reply r = ImageStore(dirs[srb->SRB_Target]).Execute(c, Origin{"aspi", srb->SRB_Target});
    return CompleteAspiRequest(srb, c, r);
}

void Notify(SRB_ExecSCSICmd* srb) {
    if ((srb->SRB_Flags & SRB_EVENT_NOTIFY) && srb->SRB_PostProc)
        SetEvent(static_cast<HANDLE>(srb->SRB_PostProc));
    else if ((srb->SRB_Flags & SRB_POSTING) && srb->SRB_PostProc)
        reinterpret_cast<void(__cdecl*)(SRB_ExecSCSICmd*)>(srb->SRB_PostProc)(srb);
}

// The requests the caller is to be told about, run one after the other, in the order they
// came, by one thread that lives as long as the process (the layer is pinned, see DllMain).
// A thread per request would do the same, but Wine charges some 20 ms for each thread a
// program with a window starts: a full format's thousands of commands took minutes.
class Worker {
public:
    static Worker* Get() {
        // Never destroyed: at the process's end the thread is gone before the layer's statics.
        static Worker* const worker = new Worker;
        return worker->thread_ ? worker : nullptr;
    }
    void Post(SRB_ExecSCSICmd* srb) {
        EnterCriticalSection(&lock_);
        queue_.push_back(srb);
        LeaveCriticalSection(&lock_);
        ReleaseSemaphore(ready_, 1, nullptr);
    }

private:
    Worker() {
        InitializeCriticalSection(&lock_);
        ready_ = CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr);
        if (ready_) thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    static DWORD WINAPI Run(LPVOID param) {
        auto* self = static_cast<Worker*>(param);
        for (;;) {
            WaitForSingleObject(self->ready_, INFINITE);
            EnterCriticalSection(&self->lock_);
            SRB_ExecSCSICmd* srb = self->queue_.front();
            self->queue_.pop_front();
            LeaveCriticalSection(&self->lock_);
            if (Execute(srb)) Notify(srb);
        }
    }

    CRITICAL_SECTION lock_;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    std::deque<SRB_ExecSCSICmd*> queue_;
};

bool SyncOnly() {
    char v[4] = {};
    return GetEnvironmentVariableA("QRVL_SIM_ASPI_SYNC", v, sizeof v) == 1 && v[0] == '1';
}

DWORD ExecSCSICmd(SRB_ExecSCSICmd* srb) {
    if (srb->SRB_HaId != 0) return srb->SRB_Status = SS_INVALID_HA;
    if (srb->SRB_Target >= DiskCount()) return srb->SRB_Status = SS_NO_DEVICE;
    srb->SRB_Status = SS_PENDING;
    bool told = (srb->SRB_Flags & (SRB_EVENT_NOTIFY | SRB_POSTING)) != 0;
    if (told && !SyncOnly()) {
        if (Worker* worker = Worker::Get()) {
            worker->Post(srb);
            return SS_PENDING;
        }
    }
    if (!Execute(srb)) return SS_PENDING;
    Notify(srb);
    return srb->SRB_Status;
}

}  // namespace

extern "C" {

// The static runtime linked into this layer takes a thread-local-storage index each time the
// image is loaded and never gives it back, and the library loads and frees the layer at every
// initialisation: a long-running 95-line process would run out of indexes after about a
// thousand. Pinned at its first load, the image stays, and later loads only count references.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        HMODULE self = nullptr;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCSTR>(&DllMain), &self);
    }
    return TRUE;
}

DWORD __cdecl GetASPI32SupportInfo() {
    BYTE count = DiskCount() ? 1 : 0;
    return count ? static_cast<DWORD>(SS_COMP) << 8 | count : static_cast<DWORD>(SS_NO_ADAPTERS) << 8;
}

DWORD __cdecl SendASPI32Command(void* request) {
    auto* head = static_cast<SRB_Header*>(request);
    if (!head) return SS_INVALID_CMD;
    switch (head->SRB_Cmd) {
        case SC_HA_INQUIRY: {
            auto* srb = static_cast<SRB_HAInquiry*>(request);
            if (srb->SRB_HaId != 0 || !DiskCount()) return srb->SRB_Status = SS_INVALID_HA;
            srb->HA_Count = 1;
            srb->HA_SCSI_ID = 7;
            std::memcpy(srb->HA_ManagerId, "ASPI for WIN32  ", 16);
            std::memcpy(srb->HA_Identifier, "QVSIM USB HOST  ", 16);
            std::memset(srb->HA_Unique, 0, sizeof srb->HA_Unique);
            srb->HA_Unique[3] = 8;  // targets per adapter
            return srb->SRB_Status = SS_COMP;
        }
        case SC_GET_DEV_TYPE: {
            auto* srb = static_cast<SRB_GDEVBlock*>(request);
            std::vector<std::string> dirs = SimDisksFromEnvironment();
            DiskConfig config;
            RamState ram;
            if (srb->SRB_HaId != 0 || srb->SRB_Target >= DiskCount() ||
                !ImageStore(dirs[srb->SRB_Target]).Peek(&config, &ram))
                return srb->SRB_Status = SS_NO_DEVICE;
            srb->SRB_DeviceType = static_cast<BYTE>(config.inquiryType);
            return srb->SRB_Status = SS_COMP;
        }
        case SC_EXEC_SCSI_CMD:
            return ExecSCSICmd(static_cast<SRB_ExecSCSICmd*>(request));
        case SC_ABORT_SRB:
        case SC_RESET_DEV:
            return head->SRB_Status = SS_COMP;
    }
    return head->SRB_Status = SS_INVALID_CMD;
}

}  // extern "C"
