// The lock that keeps two processes from rewriting one disk's system blocks at once.
//
// Updating the information block is a chain of commands (read the spare bytes, erase, write,
// once for the system block and again for its temporary copy). The manager and the log-in
// program may both run such a chain on one disk; interleaved, one process erases a block while
// the other reads its spare bytes, and the disk loses its markers. Each chain therefore runs
// under a system-wide mutex named from the disk's identity (inquiry vendor and product), so
// every process on either line finds the same one. It is recursive within a thread, so an
// export that holds it can call code that takes it again.
#pragma once

#include <windows.h>

#include <string>

#include "DeviceRecord.h"

class CDiskLock {
public:
    explicit CDiskLock(const DeviceRecord& device);
    ~CDiskLock();
    CDiskLock(const CDiskLock&) = delete;
    CDiskLock& operator=(const CDiskLock&) = delete;

    // False when another process kept the disk for the whole wait (or the mutex could not be
    // made): the caller changes nothing and fails with its communication cause.
    bool Held() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

// The mutex name of a disk: the same in every process that sees the same inquiry identity.
std::string DiskLockName(const DeviceRecord& device);

// How long a chain waits for another process's chain (30,000 ms); tests shorten it. Returns
// the wait in force before.
DWORD SetDiskLockWait(DWORD milliseconds);
