/*
 * Decides which armed faults go off for a command, and keeps the plan as text. Hit counts the
 * command on every fault that matches its name or hex form, returns the kinds that fire and drops
 * those that are used up. Format and Parse carry the running count along with each fault, so a
 * plan read back continues where it stopped. The name tables serve the text form, the messages and
 * the check of selectors.
 */
#include "FaultPlan.h"

#include <cstdio>
#include <sstream>

namespace qvsim {

namespace {
struct KindName {
    FaultKind kind;
    const char* name;
};
// Serves both directions, so each FaultKind needs a row: a kind without one is written as "?",
// which Parse then refuses. Names must hold no blanks, since Parse splits on them.
const KindName kKinds[] = {
    {FaultKind::Fail, "fail"},
    {FaultKind::Timeout, "timeout"},
    {FaultKind::Short, "short"},
    {FaultKind::Corrupt, "corrupt"},
    {FaultKind::EraseSystem, "erase-system"},
    {FaultKind::EraseSystemNoTemp, "erase-system-notemp"},
    {FaultKind::Bad, "bad"},
    {FaultKind::Weak, "weak"},
    {FaultKind::EraseBlock, "erase-block"},
    {FaultKind::Banks0, "banks0"},
    {FaultKind::Banks9, "banks9"},
    {FaultKind::Pages0, "pages0"},
    {FaultKind::Zones9, "zones9"},
    {FaultKind::Serial255, "serial255"},
    {FaultKind::RevisionLow, "revision-low"},
};

const char* const kCommandNames[] = {
    "any",          "inquiry",    "read10",      "write10",     "read-capacity", "mode-sense", "status-text",
    "mem-status",   "bad-mark",   "write-block", "read-block",  "end-format",    "erase",      "is-wp",
    "unlock",       "check-disk", "set-led",     "read-zone",   "write-zone",    "read-spare", "write-spare",
    "change-media", "lock-mode",  "lock",        "vendor-data", "wp-on",         "wp-off",     "full-check",
    "high-speed",   "e3",         "e4",          "set-bad",     "unknown",
};

bool IsHex(const std::string& s) {
    unsigned a = 0, b = 0;
    char tail = 0;
    // The length alone does not prove two digits: "4G" converts 4 and then G as tail, giving 2
    // conversions instead of 1, and is refused.
    if (s.size() == 2) return std::sscanf(s.c_str(), "%2x%c", &a, &tail) == 1;
    if (s.size() == 5 && s[2] == '.') return std::sscanf(s.c_str(), "%2x.%2x%c", &a, &b, &tail) == 2;
    return false;
}

// Lets a selector typed as "f1.03" match "F1.03". Only the selector is raised, so the hex text
// given to Hit must already be in upper case.
std::string Upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
}  // namespace

const char* FaultKindName(FaultKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.name;
    return "?";
}

bool ParseFaultKind(const std::string& name, FaultKind* out) {
    for (const auto& k : kKinds)
        if (name == k.name) {
            *out = k.kind;
            return true;
        }
    return false;
}

std::string FaultKindNames() {
    std::string s;
    for (const auto& k : kKinds)
        s += std::string(s.empty() ? "" : ", ") + k.name;
    return s;
}

std::string CommandNames() {
    std::string s;
    for (const char* n : kCommandNames)
        s += std::string(s.empty() ? "" : ", ") + n;
    return s;
}

// Names must match exactly, while hex digits may have either case: "Erase" is refused, "f4"
// accepted. A hex form passes whether or not a command has that code.
bool IsKnownSelector(const std::string& selector) {
    for (const char* n : kCommandNames)
        if (selector == n) return true;
    return IsHex(selector);
}

// Every matching fault counts the command, so several can fire at once; their kinds come back in
// plan order.
std::vector<FaultKind> FaultPlan::Hit(const std::string& name, const std::string& hex) {
    std::vector<FaultKind> fired;
    // The loop advances in its body, because erase already returns the next element.
    for (auto it = faults.begin(); it != faults.end();) {
        bool match = it->selector == "any" || it->selector == name || Upper(it->selector) == hex;
        if (!match) {
            ++it;
            continue;
        }
        ++it->seen;
        // From the nth occurrence (the first when none is named), count times.
        const int first = it->nth > 0 ? it->nth : 1;
        // With nth 3 and count 2, first is 3: occurrences 3 and 4 fire, and at 4 the fault is
        // spent (3 + 2 - 1). With nth 0 and count 1 the next occurrence fires and the fault is
        // dropped in the same call, so its kind is stored before the erase.
        const bool fire = it->seen >= first && it->seen < first + it->count;
        if (fire) fired.push_back(it->kind);
        const bool spent = it->seen >= first + it->count - 1;
        if (spent)
            it = faults.erase(it);
        else
            ++it;
    }
    return fired;
}

// One fault per line as selector, kind, nth, count and seen, for example "erase fail 3 2 1".
std::string FaultPlan::Format() const {
    std::ostringstream o;
    for (const auto& f : faults)
        o << f.selector << ' ' << FaultKindName(f.kind) << ' ' << f.nth << ' ' << f.count << ' ' << f.seen
          << "\n";
    return o.str();
}

// Replaces the present plan; empty text gives an empty plan and succeeds. At a line with a missing
// field or an unknown kind it returns false, and the faults read before that line stay in the
// list.
bool FaultPlan::Parse(const std::string& text) {
    faults.clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        std::istringstream l(line);
        Fault f;
        std::string kind;
        if (!(l >> f.selector >> kind >> f.nth >> f.count >> f.seen) || !ParseFaultKind(kind, &f.kind))
            return false;
        faults.push_back(f);
    }
    return true;
}

}  // namespace qvsim
