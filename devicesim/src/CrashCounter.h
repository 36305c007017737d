// The crash sweep's one counter: every step that can leave something durable behind (a
// command of the simulated disk, a write of the format job's copy or its record) counts on
// it, in whichever module of the process it happens, and the process ends before or after
// the armed step as a process killed at that moment would. The counter lives in a small
// file named by QRVL_SIM_CRASH_COUNTER, so that the disk's library and the program share
// it and a test arms it for one run alone: a process started without the variable counts
// nothing. Every step is also appended to the file's trace (the file's name plus
// ".trace"), so that a clean run tells the sweep its steps.
//
// The counter file holds one line: "<end> <before|after> <count> <open> <power>". end is the
// step at which the process ends (0: never), count the steps so far, open whether the quiet
// thread's steps count yet (see below), power whether the end is a power loss: then the
// writes of the files a module names unflushed (NoteUnflushedWrite) are undone by the test
// before the next start (DropUnflushedWrites), as the system's cache would lose them.
//
// The program's window thread asks the disk on a timer while it is idle; those asks would
// shift every step after them. A process names that thread in QRVL_SIM_CRASH_QUIET_THREAD:
// its steps count only once another thread's step has counted (a job started).
#pragma once

#include <string>
#include <vector>

namespace qvsim {

// The exit code of a process the counter ended.
const unsigned kCrashExitCode = 86;

enum class CrashSide { Before, After };

struct CrashCounter {
    int end = 0;  // 0: never
    CrashSide side = CrashSide::Before;
    int count = 0;
    bool open = false;
    bool powerLoss = false;
};

// Arms the counter file for one run: the process ends at step `end` (0: only counts).
bool ArmCrashCounter(const std::string& file, int end, CrashSide side, bool powerLoss = false);
// The counter as a run left it; false when the file cannot be read.
bool ReadCrashCounter(const std::string& file, CrashCounter* out);

// One counted step, as the trace holds it.
struct CrashStepLine {
    int step = 0;
    unsigned thread = 0;
    std::string what;
};
std::vector<CrashStepLine> ReadCrashTrace(const std::string& file);

// Counts a step that is about to happen and ends the process when it is the armed step and
// the process is to end before it. Returns the step's number when the process is to end
// after it, else 0.
int CrashStepBegins(const char* what);
// After the step: ends the process when it was the armed step and the process ends after it.
void CrashStepEnded(int step);

// Power loss. Before a write that is not yet flushed, a module notes the bytes it
// overwrites (and the file's length before it), while the armed counter asks for a power
// loss; a flush of the file forgets them. Nothing happens without an armed power loss.
bool PowerLossArmed();
void NoteUnflushedWrite(const std::string& path, long long offset, const std::string& oldBytes,
                        long long oldLength);
void ForgetUnflushedWrites(const std::string& path);
// After the process ended: the noted writes undone, the last first. Returns how many.
int DropUnflushedWrites(const std::string& counterFile);

}  // namespace qvsim
