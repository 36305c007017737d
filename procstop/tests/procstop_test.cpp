// ProcStop and its terminate operation against real processes: copies of a
// small victim program started under chosen names, some of them suspended so
// that their names cannot be read yet. The 95-line paths run under the
// Windows version that Wine sets per program.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "procstop/TerminateByName.h"

namespace {

using procstop::TerminateByName;

// Bounds every wait; a healthy run needs a fraction of it.
constexpr DWORD kWaitMs = 15000;
// How long a process that must survive is given to show that it did not end.
constexpr DWORD kGraceMs = 300;

std::string ModuleDir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/"));
}

std::string ProgramPath(const char* exe) {
    return ModuleDir() + "\\" + exe;
}

// Tells Wine which Windows version to report to one program, while it lives.
class WindowsVersion {
public:
    WindowsVersion(const std::string& exe, const char* version)
        : key_("Software\\Wine\\AppDefaults\\" + exe) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                           static_cast<DWORD>(strlen(version) + 1));
            RegCloseKey(key);
        }
    }
    ~WindowsVersion() { RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str()); }
    WindowsVersion(const WindowsVersion&) = delete;
    WindowsVersion& operator=(const WindowsVersion&) = delete;

private:
    std::string key_;
};

// Starts a process. Under load Wine now and then loses a new process during
// its start-up and reports ERROR_INTERNAL_ERROR; a second try then succeeds.
bool StartProcess(const std::string& cmd, BOOL inherit, DWORD flags, STARTUPINFOA& si,
                  PROCESS_INFORMATION& pi) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back('\0');
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, inherit, flags, nullptr, nullptr, &si,
                           &pi)) {
            return true;
        }
        if (GetLastError() != ERROR_INTERNAL_ERROR) break;
    }
    return false;
}

struct RunResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

// Runs a program to its end with its standard output and error in a file.
// `args` is appended to the program's quoted path as it is.
RunResult RunProgram(const char* exe, const std::string& args, const char* version = nullptr) {
    std::unique_ptr<WindowsVersion> pinned;
    if (version) pinned.reset(new WindowsVersion(exe, version));
    // A file per run: a program that hangs or crashes may leave its file open.
    static int runs = 0;
    const std::string outPath = ModuleDir() + "\\procstop_output" + std::to_string(++runs) + ".txt";
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(out, INVALID_HANDLE_VALUE);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = out;
    si.hStdError = out;
    std::string cmd = "\"" + ProgramPath(exe) + "\"" + args;
    PROCESS_INFORMATION pi = {};
    RunResult run;
    if (StartProcess(cmd, TRUE, 0, si, pi)) {
        if (WaitForSingleObject(pi.hProcess, kWaitMs) == WAIT_OBJECT_0) {
            GetExitCodeProcess(pi.hProcess, &run.exitCode);
        } else {
            ADD_FAILURE() << exe << " did not end";
            TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, kWaitMs);
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        ADD_FAILURE() << "cannot start " << cmd << ", error " << GetLastError();
    }
    CloseHandle(out);
    HANDLE in =
        CreateFileA(outPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in != INVALID_HANDLE_VALUE) {
        char buf[512];
        DWORD got = 0;
        while (ReadFile(in, buf, sizeof(buf), &got, nullptr) && got > 0)
            run.output.append(buf, got);
        CloseHandle(in);
    }
    DeleteFileA(outPath.c_str());
    return run;
}

// Position of a process id in the NT line's enumeration order, or -1.
int EnumerationIndex(DWORD pid) {
    std::vector<DWORD> ids(4096);
    DWORD bytes = 0;
    if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) return -1;
    ids.resize(bytes / sizeof(DWORD));
    auto it = std::find(ids.begin(), ids.end(), pid);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

struct Victim {
    std::string name;
    std::string path;
    PROCESS_INFORMATION pi = {};
};

// Starts copies of the victim program and ends whatever is left of them.
class Victims : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = ModuleDir() + "\\victims";
        CreateDirectoryA(root_.c_str(), nullptr);
    }

    void TearDown() override {
        for (auto& v : victims_) {
            TerminateProcess(v->pi.hProcess, 1);
            WaitForSingleObject(v->pi.hProcess, kWaitMs);
            CloseHandle(v->pi.hThread);
            CloseHandle(v->pi.hProcess);
            DeleteFileA(v->path.c_str());
            RemoveDirectoryA(v->path.substr(0, v->path.find_last_of('\\')).c_str());
        }
        RemoveDirectoryA(root_.c_str());
    }

    // Starts a copy named `name`, each in a folder of its own so that names
    // differing only in case stay distinct files. A suspended victim has not
    // loaded its modules, so its name cannot be read.
    Victim& Start(const std::string& name, bool suspended = false) {
        auto v = std::make_unique<Victim>();
        const std::string dir = root_ + "\\" + std::to_string(victims_.size());
        CreateDirectoryA(dir.c_str(), nullptr);
        v->name = name;
        v->path = dir + "\\" + name;
        EXPECT_TRUE(CopyFileA(ProgramPath("procstop_victim.exe").c_str(), v->path.c_str(), FALSE))
            << v->path << ", error " << GetLastError();
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        std::string cmd = "\"" + v->path + "\"";
        EXPECT_TRUE(StartProcess(cmd, FALSE, suspended ? CREATE_SUSPENDED : 0, si, v->pi))
            << v->path << ", error " << GetLastError();
        if (!suspended) WaitUntilNamed(*v);
        victims_.push_back(std::move(v));
        return *victims_.back();
    }

    // A freshly started process shows no modules until its loader has run.
    static void WaitUntilNamed(const Victim& v) {
        for (DWORD waited = 0; waited < kWaitMs; waited += 20) {
            HMODULE exe = nullptr;
            DWORD needed = 0;
            if (EnumProcessModules(v.pi.hProcess, &exe, sizeof(exe), &needed) && needed > 0) return;
            Sleep(20);
        }
        ADD_FAILURE() << v.name << " never finished loading";
    }

    static bool Survives(const Victim& v) {
        return WaitForSingleObject(v.pi.hProcess, kGraceMs) == WAIT_TIMEOUT;
    }

    // The exit code of a victim that must have been ended, or 259 if it still runs.
    static DWORD EndCode(const Victim& v) {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(v.pi.hProcess, kWaitMs) == WAIT_OBJECT_0)
            GetExitCodeProcess(v.pi.hProcess, &code);
        return code;
    }

    std::string root_;
    std::vector<std::unique_ptr<Victim>> victims_;
};

const char* const kNameCases[] = {"VICTIM.EXE", "victim.exe", "Victim.Exe"};

// A name of 99 characters, the most the program's argument buffer holds.
const std::string kLongName = std::string(95, 'V') + ".EXE";

// --- The terminate operation, on the NT line (Wine's default version) ---

TEST_F(Victims, EndsTheProcessOfThatNameInAnyCase) {
    for (const char* started : kNameCases) {
        for (const char* asked : {"victim.exe", "VICTIM.exe"}) {
            SCOPED_TRACE(std::string("started ") + started + ", asked " + asked);
            Victim& v = Start(started);
            EXPECT_EQ(TerminateByName(asked), procstop::kTerminated);
            EXPECT_EQ(EndCode(v), 0u);
        }
    }
}

TEST_F(Victims, UnreadableProcessIsPassedOverNeverMatched) {
    // The suspended copy comes first in the enumeration and its name cannot
    // be read; it must neither stop the search nor be taken for "unknown".
    Victim& hidden = Start("victim.exe", true);
    Victim& target = Start("victim.exe");
    ASSERT_LT(EnumerationIndex(hidden.pi.dwProcessId), EnumerationIndex(target.pi.dwProcessId));

    EXPECT_EQ(TerminateByName("unknown"), procstop::kNoMatch);
    EXPECT_EQ(TerminateByName("UNKNOWN"), procstop::kNoMatch);
    EXPECT_EQ(TerminateByName("victim.exe"), procstop::kTerminated);
    EXPECT_EQ(EndCode(target), 0u);
    EXPECT_TRUE(Survives(hidden));
}

TEST_F(Victims, NamesThatEndNothing) {
    Victim& v = Start("victim.exe");
    Victim& longer = Start(kLongName);
    struct Case {
        std::string name;
        int result;
    } const cases[] = {
        {"", procstop::kBadName},
        {std::string(procstop::kMaxNameLength + 1, 'A'), procstop::kBadName},
        {std::string(procstop::kMaxNameLength, 'A'), procstop::kNoMatch},
        {"no-such-program.exe", procstop::kNoMatch},
        {"victim", procstop::kNoMatch},
        {"victim.exe ", procstop::kNoMatch},
        {"KERNEL32.DLL", procstop::kNoMatch},
        {"ntdll.dll", procstop::kNoMatch},
        {kLongName.substr(0, 98), procstop::kNoMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        EXPECT_EQ(TerminateByName(c.name.c_str()), c.result);
    }
    EXPECT_TRUE(Survives(v));
    EXPECT_TRUE(Survives(longer));
}

// --- The program ---

TEST_F(Victims, ProgramEndsVictimSilently) {
    for (const char* started : kNameCases) {
        SCOPED_TRACE(started);
        Victim& v = Start(started);
        const RunResult run = RunProgram("ProcStop.exe", " victim.exe");
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(EndCode(v), 0u);
    }
}

TEST_F(Victims, ProgramEndsOnlyTheFirstOfTwo) {
    Victim& a = Start("victim.exe");
    Victim& b = Start("VICTIM.EXE");
    const int ia = EnumerationIndex(a.pi.dwProcessId);
    const int ib = EnumerationIndex(b.pi.dwProcessId);
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    const Victim& first = ia < ib ? a : b;
    const Victim& second = ia < ib ? b : a;

    EXPECT_EQ(RunProgram("ProcStop.exe", " victim.exe").exitCode, 0u);
    EXPECT_EQ(EndCode(first), 0u);
    EXPECT_TRUE(Survives(second));
}

TEST_F(Victims, ProgramArgumentsThatEndNothing) {
    Victim& v = Start("victim.exe");
    Victim& hidden = Start("other.exe", true);
    // The argument starts with this victim's whole name: cut to fit the
    // argument buffer it would end it.
    Victim& longer = Start(kLongName);
    const std::string tooLong = kLongName + std::string(150 - kLongName.size(), 'X');
    const char* const args[] = {"", " \"\"", " no-such-program.exe", " unknown", " KERNEL32.DLL"};
    std::vector<std::string> all(std::begin(args), std::end(args));
    all.push_back(" " + tooLong);
    for (const std::string& a : all) {
        SCOPED_TRACE("arguments \"" + a + "\"");
        const RunResult run = RunProgram("ProcStop.exe", a);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.output, "");
    }
    EXPECT_TRUE(Survives(v));
    EXPECT_TRUE(Survives(hidden));
    EXPECT_TRUE(Survives(longer));
}

// --- The 95 line and other platforms, under Wine's per-program version ---

TEST_F(Victims, On95LineResultCodes) {
    // The unreadable copy comes first; it refuses a module snapshot.
    Victim& hidden = Start("victim.exe", true);
    Victim& target = Start("Victim.Exe");
    ASSERT_LT(EnumerationIndex(hidden.pi.dwProcessId), EnumerationIndex(target.pi.dwProcessId));
    EXPECT_EQ(RunProgram("procstop_probe.exe", " KERNEL32.DLL", "win98").exitCode, DWORD(procstop::kNoMatch));
    EXPECT_EQ(RunProgram("procstop_probe.exe", " unknown", "win98").exitCode, DWORD(procstop::kNoMatch));
    EXPECT_EQ(RunProgram("procstop_probe.exe", " \"\"", "win98").exitCode, DWORD(procstop::kBadName));
    EXPECT_TRUE(Survives(target));
    EXPECT_EQ(RunProgram("procstop_probe.exe", " VICTIM.exe", "win98").exitCode,
              DWORD(procstop::kTerminated));
    EXPECT_EQ(EndCode(target), 0u);
    EXPECT_TRUE(Survives(hidden));
}

TEST_F(Victims, ProgramOn95LineEndsVictimInAnyCase) {
    for (const char* started : kNameCases) {
        SCOPED_TRACE(started);
        Victim& v = Start(started);
        const RunResult run = RunProgram("ProcStop.exe", " victim.exe", "win98");
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(EndCode(v), 0u);
    }
    Victim& v = Start("victim.exe");
    EXPECT_EQ(RunProgram("ProcStop.exe", " KERNEL32.DLL", "win98").exitCode, 0u);
    EXPECT_TRUE(Survives(v));
}

TEST_F(Victims, UnknownPlatformEndsNothing) {
    Victim& v = Start("victim.exe");
    EXPECT_EQ(RunProgram("procstop_probe.exe", " victim.exe", "win31").exitCode,
              DWORD(procstop::kUnknownPlatform));
    EXPECT_TRUE(Survives(v));
}

}  // namespace
