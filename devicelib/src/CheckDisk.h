// Check disk and low-level format: the two engines behind Qv02_CheckDisk and the progress
// reports they make, one engine per controller generation.
//
// The second generation lets the device test its flash and build its own bookkeeping while a
// worker thread keeps the caller's progress bar moving; the first generation tests the blocks
// from the host and lays out the system block and the replacement tables itself.
#pragma once

#include <windows.h>

#include <atomic>

#include "DeviceRecord.h"
#include "Library.h"

// The mode of Qv02_CheckDisk that tests the surface before the format.
constexpr int kCheckDiskFullMode = 1;

// Error causes of function code 0x07.
enum CheckDiskCause {
    kCheckDiskReadFlash = 0x02,
    kCheckDiskCommand = 0x03,
    kCheckDiskLayout = 0x04,
    kCheckDiskReadSpare = 0x05,
    kCheckDiskBadBlockMark = 0x06,
    kCheckDiskWriteFlash = 0x07,
    kCheckDiskSetBadBlock = 0x08,
    kCheckDiskBlockFullCheck = 0x09,
    kCheckDiskLockMode = 0x0A,
};

// The error word of a check-disk failure, for both engines.
inline int CheckDiskWord(int cause) {
    return kFnCheckDisk << 8 | cause;
}

int CheckDiskEngineK402(DeviceRecord* device, int mode, CheckDiskProgressProc callback, int user);
int CheckDiskEngineK401(DeviceRecord* device, int mode, CheckDiskProgressProc callback, int user);

// The record shared with the progress thread. It lives on the heap and goes when the last of
// its two holders (the engine, the thread) lets go of it: the engine may have to give up
// waiting for a thread that is stuck in the caller's callback, and that thread still reads
// the record afterwards.
struct CheckDiskThreadParams {
    CheckDiskProgressProc callback;
    unsigned start;     // first position the thread reports
    unsigned end;       // the total; the thread reports positions below it
    unsigned interval;  // milliseconds between reports
    int user;
    std::atomic<int> stop;  // set by the engine, read by the thread between reports
    HMODULE module;         // keeps this code loaded while the thread runs; may be null
    std::atomic<int> refs;
};

DWORD WINAPI CheckDiskProgressThread(LPVOID params);

// The progress of one run, for the engines: reports made on the caller's thread, and the
// thread that reports while the device works. Without a callback nothing is reported and
// no thread starts.
class CCheckDiskProgress {
public:
    CCheckDiskProgress(CheckDiskProgressProc callback, int user) : callback_(callback), user_(user) {}
    ~CCheckDiskProgress();
    CCheckDiskProgress(const CCheckDiskProgress&) = delete;
    CCheckDiskProgress& operator=(const CCheckDiskProgress&) = delete;

    void Report(unsigned position, unsigned total) const {
        if (callback_) callback_(user_, position, total);
    }
    // Starts the reporting thread at `start` towards `end`. A thread that cannot be started
    // costs the caller its progress bar, not the run.
    void StartThread(unsigned start, unsigned end);
    // Sets the stop flag and waits, bounded, for the thread. True when it has ended (or never
    // ran); false when it is still inside the callback, in which case it cleans up after
    // itself when the callback returns.
    bool StopThread();

private:
    CheckDiskProgressProc callback_;
    int user_;
    CheckDiskThreadParams* params_ = nullptr;
    HANDLE thread_ = nullptr;  // signalled when the thread has ended
};

// The times a run waits, changeable so that tests need not wait for real.
struct CheckDiskTiming {
    DWORD reportIntervalMs;  // between the thread's reports (1000)
    DWORD threadWaitMs;      // for the thread to end once the device is done (10,000)
};
// Installs new times and returns the ones in force before.
CheckDiskTiming SetCheckDiskTiming(const CheckDiskTiming& timing);
// Progress records not yet released (by engine and thread both); tests use it to see that a
// thread the engine stopped waiting for has cleaned up.
int LiveCheckDiskProgressRecords();
