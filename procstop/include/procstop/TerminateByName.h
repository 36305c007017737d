// Ends one running process given the file name of its executable.
#pragma once

namespace procstop {

// Result codes of TerminateByName. The program does not report them; they
// exist so that callers and tests can tell the outcomes apart.
enum TerminateResult : int {
    kTerminated = 0,            // a matching process was terminated
    kTerminateFailed = 602,     // TerminateProcess failed
    kNoMatch = 603,             // no process matched
    kOpenFailed = 604,          // opening the matching process for termination failed
    kNoPsapi = 605,             // "PSAPI.DLL" could not be loaded (NT line)
    kNoVersion = 606,           // GetVersionExA failed
    kUnknownPlatform = 607,     // neither the NT line nor the 95 line
    kBadName = 632,             // the name is empty or longer than kMaxNameLength
    kPsapiIncomplete = 700,     // a PSAPI function is missing
    kEnumFailed = 701,          // EnumProcesses failed
    kNoKernel = 702,            // "Kernel32.DLL" could not be loaded (95 line)
    kToolhelpIncomplete = 703,  // a Toolhelp function is missing
    kSnapshotFailed = 704,      // the process snapshot could not be taken
};

// Longest name accepted by TerminateByName.
constexpr int kMaxNameLength = 260;

// Finds the first running process whose executable's file name equals `name`
// without regard to letter case, and terminates it with exit code 0. Only that
// one process ends, even when several run under the name.
int TerminateByName(const char* name);

}  // namespace procstop
