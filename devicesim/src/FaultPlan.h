// Faults armed on a disk: each names the commands it watches (a selector), what goes
// wrong, and on which occurrences. Counting survives process restarts because the
// plan is saved with the disk after every command.
#pragma once

#include <string>
#include <vector>

namespace qvsim {

enum class FaultKind {
    Fail,               // CHECK CONDITION instead of executing
    Timeout,            // the request never completes
    Short,              // the reply comes back with half its bytes
    Corrupt,            // the data read come back altered
    EraseSystem,        // the system block's data is erased (its marker stays), the temporary block kept
    EraseSystemNoTemp,  // as EraseSystem, and the temporary block is gone
    Bad,                // the block addressed by the command turns bad
    Weak,               // the block addressed by the command turns weak
    EraseBlock,         // the block addressed by the command is erased, markers and all
    Banks0,             // hostile values in the replies
    Banks9,
    Pages0,
    Zones9,
    Serial255,
    RevisionLow,
};

struct Fault {
    std::string selector;  // command name, hex form ("F1.03", "F4", "28") or "any"
    FaultKind kind = FaultKind::Fail;
    int nth = 0;    // nonzero: fire from this occurrence on (otherwise from the next one)
    int count = 1;  // on this many occurrences in a row
    int seen = 0;   // occurrences so far
};

const char* FaultKindName(FaultKind kind);
bool ParseFaultKind(const std::string& name, FaultKind* out);
// The kinds and command names, comma-separated, for messages.
std::string FaultKindNames();
std::string CommandNames();
// True when the selector names a known command (or "any").
bool IsKnownSelector(const std::string& selector);

struct FaultPlan {
    std::vector<Fault> faults;

    // Counts this occurrence of a command on every fault watching it and returns the
    // kinds that fire now. Spent faults are dropped.
    std::vector<FaultKind> Hit(const std::string& name, const std::string& hex);
    std::string Format() const;
    bool Parse(const std::string& text);
};

}  // namespace qvsim
