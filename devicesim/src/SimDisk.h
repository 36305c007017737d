// A simulated disk as the fronts reach it: command blocks in, replies out, one line in the
// disk's command log per command. Two kinds stand behind it: a disk kept in an image
// directory (ImageStore), which outlives a process and is shared by several, and a disk kept
// in this process's memory (MemoryDisk), which the library's tests make, inspect and drop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "DiskConfig.h"
#include "RamState.h"
#include "SimTypes.h"

namespace qvsim {

// Where a command came from, for the log.
struct Origin {
    const char* front = "api";  // "nt", "aspi", "qvsim", "api"
    int disk = 0;               // index in the front's list of disks
};

// One line of the command log, parsed.
struct LogLine {
    unsigned pid = 0;
    std::string front;
    int disk = 0, unit = 0;
    std::string cdb;  // hex of the bytes received
    int length = 0;
    std::string dir;  // none, in, out, unspec
    uint32_t requested = 0, delivered = 0;
    std::string result;  // ok, check, timeout
    std::string fault;   // empty when none fired
    long timeout = -1;   // seconds (NT front); -1 when the request carries none
};

// The log line of a command that got this reply, as every kind of disk writes it.
LogLine CommandLogLine(const Command& command, const Reply& reply, const Origin& origin);
std::string FormatLogLine(const LogLine& line);
bool ParseLogLine(const std::string& text, LogLine* out);
// The lines of a log's text that parse, in order.
std::vector<LogLine> ParseLog(const std::string& text);

class ISimDisk {
public:
    virtual ~ISimDisk() = default;
    // Runs one command; a disk that is not there answers with a timeout, as a pulled-out device.
    virtual Reply Execute(const Command& command, const Origin& origin) = 0;
    // The configuration and RAM state as they are, without running the device; false when
    // there is no disk (and, for a stored disk, when its RAM state could not be read).
    virtual bool Peek(DiskConfig* config, RamState* ram) const = 0;
    // Unplugged and plugged in again.
    virtual bool Replug() = 0;
    // While a front holds the disk (an open volume) it may keep what it needs at hand.
    virtual void Hold() {}
    virtual void Release() {}
};

// Holds a critical section for the life of a scope (the fronts and the disk kept in memory).
class SectionLock {
public:
    explicit SectionLock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~SectionLock() { LeaveCriticalSection(&cs_); }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

private:
    CRITICAL_SECTION& cs_;
};

}  // namespace qvsim
