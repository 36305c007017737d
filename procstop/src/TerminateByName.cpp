// Process lookup through PSAPI on the NT line and Toolhelp on the 95 line.
// Both are loaded at run time so that the program starts on systems that
// lack either of them.
#include "procstop/TerminateByName.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstring>
#include <vector>

namespace procstop {
namespace {

#if defined(_M_IX86) || defined(__i386__)
// The record sizes the 32-bit Toolhelp interface expects.
static_assert(sizeof(PROCESSENTRY32) == 296, "PROCESSENTRY32 size");
static_assert(sizeof(MODULEENTRY32) == 548, "MODULEENTRY32 size");
#endif
static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA size");

using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using GetModuleBaseNameAFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);
using CreateToolhelp32SnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using Process32Fn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*);
using Module32Fn = BOOL(WINAPI*)(HANDLE, MODULEENTRY32*);

// Room for this many process ids first; the array grows while it is full.
constexpr DWORD kInitialProcessIds = 250;
// A limit on the growth, far above any real process count, so that a
// misbehaving EnumProcesses cannot make the loop run away.
constexpr DWORD kMaxProcessIds = 1u << 20;
constexpr DWORD kModuleNameSize = 260;

class Library {
public:
    explicit Library(const char* name) : module_(LoadLibraryA(name)) {}
    ~Library() {
        if (module_) FreeLibrary(module_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool loaded() const { return module_ != nullptr; }
    template <typename Fn>
    Fn Get(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

private:
    HMODULE module_;
};

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() {
        if (h_) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HANDLE h_;
};

// Upper-cases a to z only, the way the default C locale does, so that the
// compare does not depend on the user's locale.
void UpperCase(char* s) {
    for (; *s; ++s) {
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
    }
}

int Terminate(DWORD pid) {
    Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
    if (!process) return kOpenFailed;
    return TerminateProcess(process.get(), 0) ? kTerminated : kTerminateFailed;
}

// Returns false when EnumProcesses fails.
bool ListProcessIds(EnumProcessesFn enumProcesses, std::vector<DWORD>& ids) {
    DWORD count = kInitialProcessIds;
    for (;;) {
        ids.assign(count, 0);
        const DWORD bytes = count * sizeof(DWORD);
        DWORD returned = 0;
        if (!enumProcesses(ids.data(), bytes, &returned)) return false;
        // A full array may have left processes out: grow it and ask again.
        if (returned < bytes || count >= kMaxProcessIds) {
            ids.resize(returned / sizeof(DWORD));
            return true;
        }
        count *= 2;
    }
}

int TerminateOnNtLine(const char* target) {
    Library psapi("PSAPI.DLL");
    if (!psapi.loaded()) return kNoPsapi;
    auto enumProcesses = psapi.Get<EnumProcessesFn>("EnumProcesses");
    auto enumProcessModules = psapi.Get<EnumProcessModulesFn>("EnumProcessModules");
    auto getModuleBaseName = psapi.Get<GetModuleBaseNameAFn>("GetModuleBaseNameA");
    if (!enumProcesses || !enumProcessModules || !getModuleBaseName) return kPsapiIncomplete;

    std::vector<DWORD> ids;
    if (!ListProcessIds(enumProcesses, ids)) return kEnumFailed;

    for (DWORD pid : ids) {
        char name[kModuleNameSize] = {};
        bool known = false;
        {
            Handle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
            HMODULE exe = nullptr;
            DWORD needed = 0;
            // The first module of a process is its executable.
            if (process && enumProcessModules(process.get(), &exe, sizeof(exe), &needed) && needed > 0) {
                known = getModuleBaseName(process.get(), exe, name, kModuleNameSize) > 0;
            }
        }
        // A process whose name cannot be read is never taken for the target:
        // guessing would end an unrelated program.
        if (!known) continue;
        UpperCase(name);
        if (std::strcmp(name, target) == 0) return Terminate(pid);
    }
    return kNoMatch;
}

// Finds the executable's module of one process and upper-cases its name into
// `name`. Returns false when the process has gone or refuses a module snapshot.
bool ExecutableModuleName(const PROCESSENTRY32& pe, CreateToolhelp32SnapshotFn createSnapshot,
                          Module32Fn moduleFirst, Module32Fn moduleNext,
                          char (&name)[MAX_MODULE_NAME32 + 1]) {
    Handle snapshot(createSnapshot(TH32CS_SNAPMODULE, pe.th32ProcessID));
    if (!snapshot) return false;
    MODULEENTRY32 me = {};
    me.dwSize = sizeof(me);
    for (BOOL more = moduleFirst(snapshot.get(), &me); more; more = moduleNext(snapshot.get(), &me)) {
        // The 95 line names the executable's module in the process entry;
        // systems that leave that 0 list the executable first.
        if (pe.th32ModuleID == 0 || me.th32ModuleID == pe.th32ModuleID) {
            std::memcpy(name, me.szModule, sizeof(name));
            name[MAX_MODULE_NAME32] = '\0';
            UpperCase(name);
            return true;
        }
    }
    return false;
}

int TerminateOn95Line(const char* target) {
    Library kernel("Kernel32.DLL");
    if (!kernel.loaded()) return kNoKernel;
    auto createSnapshot = kernel.Get<CreateToolhelp32SnapshotFn>("CreateToolhelp32Snapshot");
    auto processFirst = kernel.Get<Process32Fn>("Process32First");
    auto processNext = kernel.Get<Process32Fn>("Process32Next");
    auto moduleFirst = kernel.Get<Module32Fn>("Module32First");
    auto moduleNext = kernel.Get<Module32Fn>("Module32Next");
    if (!createSnapshot || !processFirst || !processNext || !moduleFirst || !moduleNext) {
        return kToolhelpIncomplete;
    }

    Handle processes(createSnapshot(TH32CS_SNAPPROCESS, 0));
    if (!processes) return kSnapshotFailed;
    PROCESSENTRY32 pe = {};
    pe.dwSize = sizeof(pe);
    for (BOOL more = processFirst(processes.get(), &pe); more; more = processNext(processes.get(), &pe)) {
        char name[MAX_MODULE_NAME32 + 1];
        // A process that ended since the process snapshot, or that refuses a
        // module snapshot, is passed over; the target may still come later.
        if (!ExecutableModuleName(pe, createSnapshot, moduleFirst, moduleNext, name)) continue;
        if (std::strcmp(name, target) == 0) return Terminate(pe.th32ProcessID);
    }
    return kNoMatch;
}

}  // namespace

int TerminateByName(const char* name) {
    if (!name) return kBadName;
    const size_t length = std::strlen(name);
    if (length == 0 || length > kMaxNameLength) return kBadName;
    char target[kMaxNameLength + 1];
    std::memcpy(target, name, length + 1);
    UpperCase(target);

    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version)) return kNoVersion;
    switch (version.dwPlatformId) {
        case VER_PLATFORM_WIN32_NT:
            return TerminateOnNtLine(target);
        case VER_PLATFORM_WIN32_WINDOWS:
            return TerminateOn95Line(target);
        default:
            return kUnknownPlatform;
    }
}

}  // namespace procstop
