/*
 * Counts the steps of a process in a small text file and ends the process at an armed step.
 * CrashStepBegins reads the file, raises the count, writes it back and appends to the trace under
 * one lock; CrashStepEnded handles an end that falls after the step. For a simulated power loss,
 * the old bytes of unflushed writes are logged beside the counter, dropped from the log at a
 * flush, and put back by DropUnflushedWrites once the process is gone. Nothing is kept in memory
 * between calls, so modules that share no variables still agree.
 */
#include "CrashCounter.h"

#include "TextFiles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvsim {

namespace {

std::string CounterFile() {
    char name[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA("QRVL_SIM_CRASH_COUNTER", name, sizeof name);
    // When the buffer is too small the call returns the size it needs, so a value that does not
    // fit counts as no counter at all.
    return n && n < sizeof name ? std::string(name, n) : std::string();
}

unsigned QuietThread() {
    char value[32] = {};
    const DWORD n = GetEnvironmentVariableA("QRVL_SIM_CRASH_QUIET_THREAD", value, sizeof value);
    return n && n < sizeof value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : 0;
}

// The modules of a process (and a test beside it) take turns on the file.
class CounterLock {
public:
    explicit CounterLock(const std::string& file) {
        // The mutex name is an FNV-1a hash of the path with A to Z lowered, so spellings that
        // differ only in case share one mutex. A relative and a full path to the same file would
        // not.
        uint32_t h = 2166136261u;
        for (char c : file)
            h = (h ^ static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c)) * 16777619u;
        char name[48];
        std::snprintf(name, sizeof name, "qvsim-crash-counter-%08x", h);
        mutex_ = CreateMutexA(nullptr, FALSE, name);
        // A holder killed by the counter leaves the mutex abandoned: its file is whole.
        if (mutex_) held_ = WaitForSingleObject(mutex_, 30000) != WAIT_TIMEOUT;
    }
    ~CounterLock() {
        // After a timed-out wait the mutex belongs to another thread, so only the handle is
        // closed.
        if (held_) ReleaseMutex(mutex_);
        if (mutex_) CloseHandle(mutex_);
    }
    CounterLock(const CounterLock&) = delete;
    CounterLock& operator=(const CounterLock&) = delete;

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

bool WriteText(const std::string& path, const std::string& text, DWORD disposition) {
    // OPEN_ALWAYS goes with append access, which puts each write at the end of the file; the other
    // callers pass CREATE_ALWAYS, which replaces the old content.
    HANDLE h = CreateFileA(path.c_str(), disposition == OPEN_ALWAYS ? FILE_APPEND_DATA : GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    CloseHandle(h);
    return ok && put == text.size();
}

bool Parse(const std::string& text, CrashCounter* out) {
    char side[16] = {};
    int open = 0, power = 0;
    // All five fields must be there, so an empty or cut line is refused and CrashStepBegins then
    // counts nothing. The width 15 leaves room for the terminator in side.
    if (std::sscanf(text.c_str(), "%d %15s %d %d %d", &out->end, side, &out->count, &open, &power) != 5)
        return false;
    out->powerLoss = power != 0;
    if (std::strcmp(side, "before") != 0 && std::strcmp(side, "after") != 0) return false;
    out->side = side[0] == 'b' ? CrashSide::Before : CrashSide::After;
    out->open = open != 0;
    return true;
}

bool Write(const std::string& file, const CrashCounter& c) {
    char line[96];
    std::snprintf(line, sizeof line, "%d %s %d %d %d\n", c.end,
                  c.side == CrashSide::Before ? "before" : "after", c.count, c.open ? 1 : 0,
                  c.powerLoss ? 1 : 0);
    return WriteText(file, line, CREATE_ALWAYS);
}

[[noreturn]] void EndProcess() {
    // Termination runs no destructors and flushes no buffers of the program, as a kill would. The
    // loop keeps this thread from carrying on with the step.
    TerminateProcess(GetCurrentProcess(), kCrashExitCode);
    for (;;)
        Sleep(INFINITE);
}

}  // namespace

bool ArmCrashCounter(const std::string& file, int end, CrashSide side, bool powerLoss) {
    CounterLock lock(file);
    // The logs of an earlier run go first, as steps and unflushed writes are appended and would
    // mix with the new run's.
    DeleteFileA((file + ".trace").c_str());
    DeleteFileA((file + ".unflushed").c_str());
    CrashCounter c;
    c.end = end;
    c.side = side;
    c.powerLoss = powerLoss;
    return Write(file, c);
}

bool ReadCrashCounter(const std::string& file, CrashCounter* out) {
    CounterLock lock(file);
    std::string text;
    return ReadTextFile(file, &text) && Parse(text, out);
}

std::vector<CrashStepLine> ReadCrashTrace(const std::string& file) {
    std::vector<CrashStepLine> lines;
    std::string text;
    {
        CounterLock lock(file);
        ReadTextFile(file + ".trace", &text);
    }
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        CrashStepLine l;
        char what[128] = {};
        // The name is read up to the first blank, so a step called "write block" comes back as
        // "write". Lines without three fields are skipped.
        if (std::sscanf(line.c_str(), "%d %u %127s", &l.step, &l.thread, what) == 3) {
            l.what = what;
            lines.push_back(l);
        }
    }
    return lines;
}

int CrashStepBegins(const char* what) {
    const std::string file = CounterFile();
    if (file.empty()) return 0;
    CounterLock lock(file);
    std::string text;
    CrashCounter c;
    if (!ReadTextFile(file, &text) || !Parse(text, &c)) return 0;
    const unsigned thread = GetCurrentThreadId();
    if (!c.open) {
        // The quiet thread is left out only while open is false. Once another thread has counted,
        // open is stored as true and its steps count too. Without the variable QuietThread gives
        // 0, which is no thread's id.
        if (thread == QuietThread()) return 0;
        c.open = true;
    }
    ++c.count;
    // The counter goes first: a trace line without its count would be a step the file lost.
    if (!Write(file, c)) return 0;
    char line[160];
    std::snprintf(line, sizeof line, "%d %u %s\n", c.count, thread, what && what[0] ? what : "?");
    WriteText(file + ".trace", line, OPEN_ALWAYS);
    // With end 3 and side before, the third step is counted and traced but never happens. With
    // side after, 3 is returned and CrashStepEnded(3) ends the process. An end of 0 never matches,
    // as the count is at least 1 here.
    if (c.end == c.count && c.side == CrashSide::Before) EndProcess();
    return c.end == c.count ? c.count : 0;
}

void CrashStepEnded(int step) {
    if (!step) return;
    const std::string file = CounterFile();
    CrashCounter c;
    // Compares with end and not with count, since other threads may have counted further steps
    // while this one ran.
    if (!file.empty() && ReadCrashCounter(file, &c) && c.end == step && c.side == CrashSide::After)
        EndProcess();
}

// The unflushed writes: one line each, "<hex of path> <offset> <old length> <hex of old bytes>".
namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

}  // namespace

bool PowerLossArmed() {
    const std::string file = CounterFile();
    CrashCounter c;
    return !file.empty() && ReadCrashCounter(file, &c) && c.powerLoss;
}

void NoteUnflushedWrite(const std::string& path, long long offset, const std::string& oldBytes,
                        long long oldLength) {
    const std::string file = CounterFile();
    if (file.empty()) return;
    CounterLock lock(file);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %lld %lld ", offset, oldLength);
    // The path is written in hex so that it holds no blanks and the line splits cleanly at its
    // spaces.
    WriteText(file + ".unflushed", Hex(path) + numbers + Hex(oldBytes) + "\n", OPEN_ALWAYS);
}

void ForgetUnflushedWrites(const std::string& path) {
    const std::string file = CounterFile();
    if (file.empty()) return;
    CounterLock lock(file);
    std::string text, kept;
    if (!ReadTextFile(file + ".unflushed", &text)) return;
    // The trailing blank makes the match exact: "a" is 61 and "ab" is 6162, and without the blank
    // a flush of "a" would also forget the writes of "ab".
    const std::string prefix = Hex(path) + " ";
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, prefix.size(), prefix) != 0) kept += text.substr(at, end - at);
        at = end;
    }
    WriteText(file + ".unflushed", kept, CREATE_ALWAYS);
}

int DropUnflushedWrites(const std::string& counterFile) {
    std::string text;
    {
        CounterLock lock(counterFile);
        if (!ReadTextFile(counterFile + ".unflushed", &text)) return 0;
    }
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    int undone = 0;
    // Newest first, because a later note may hold bytes that an earlier write put there. If A was
    // overwritten by B and B by C, the notes hold A and B; undoing B and then A ends with A.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        char path[1024] = {}, old[8192] = {};
        long long offset = 0, length = 0;
        // Three fields are enough: a write past the end of the file overwrote nothing, so its old
        // bytes are empty.
        if (std::sscanf(it->c_str(), "%1023s %lld %lld %8191s", path, &offset, &length, old) < 3) continue;
        const std::string bytes = Unhex(old);
        HANDLE h = CreateFileA(Unhex(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        LARGE_INTEGER at;
        at.QuadPart = offset;
        DWORD put = 0;
        if (!bytes.empty() && SetFilePointerEx(h, at, nullptr, FILE_BEGIN))
            WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
        // Restoring the length cuts off what the write appended. For 50 bytes written at 80 in a
        // file of 100, the 20 old bytes go back and the file shrinks from 130 to 100.
        at.QuadPart = length;
        if (SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) SetEndOfFile(h);
        CloseHandle(h);
        ++undone;
    }
    DeleteFileA((counterFile + ".unflushed").c_str());
    return undone;
}

}  // namespace qvsim
