// The crash sweep's variant of the manager: the program's own sources, and this binding of
// the copy journal's file operations, installed before the program starts. Every change it
// makes to a copy or its record (a create, write, flush, move or delete) counts on the
// simulated disk's crash counter beside the disk's commands, and the process ends at the
// armed step. For a power loss, the bytes a record write overwrites are noted until the
// record is flushed, so that the sweep can take back what the system's cache would lose.
//
// The window thread's idle poll of the disk would shift the count: this thread (the one
// that runs the static constructors, the program's main thread) is named as the quiet one.
#include <windows.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "CrashCounter.h"
#include "JournalFiles.h"

namespace {

struct OpenFile {
    std::string path;
    LONGLONG position = 0;
};

std::mutex g_lock;
std::map<HANDLE, OpenFile>& Files() {
    static auto* files = new std::map<HANDLE, OpenFile>;
    return *files;
}

bool IsRecord(const std::string& path) {
    return path.size() > 4 && _stricmp(path.c_str() + path.size() - 4, ".crc") == 0;
}

// "file-write:record", "file-move:copy": what the trace shows of a step.
std::string What(const char* op, const std::string& path) {
    return std::string("file-") + op + ":" + (IsRecord(path) ? "record" : "copy");
}

OpenFile Known(HANDLE file) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Files().find(file);
    return it == Files().end() ? OpenFile() : it->second;
}

// One counted step around a call.
template <typename Call>
auto Counted(const std::string& what, Call call) -> decltype(call()) {
    const int step = qvsim::CrashStepBegins(what.c_str());
    auto result = call();
    qvsim::CrashStepEnded(step);
    return result;
}

HANDLE Create(const char* path, DWORD access, DWORD share, DWORD disposition) {
    const JournalFileOps& win32 = DefaultJournalFileOps();
    auto open = [&] { return win32.create(path, access, share, disposition); };
    // Opening what exists changes nothing on the disk; making or cutting a file does.
    HANDLE file = disposition == OPEN_EXISTING ? open() : Counted(What("create", path), open);
    if (file != INVALID_HANDLE_VALUE) {
        std::lock_guard<std::mutex> hold(g_lock);
        Files()[file] = OpenFile{path, 0};
    }
    return file;
}

// The bytes a write at `offset` replaces, and the file's length, read through a handle of its own.
void NoteOverwritten(const std::string& path, LONGLONG offset, DWORD length) {
    HANDLE h =
        ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size = {}, at = {};
    at.QuadPart = offset;
    std::string old;
    if (::GetFileSizeEx(h, &size) && offset < size.QuadPart &&
        ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) {
        const LONGLONG available = size.QuadPart - offset;
        old.resize(static_cast<size_t>(available < length ? available : length));
        DWORD got = 0;
        if (!::ReadFile(h, &old[0], static_cast<DWORD>(old.size()), &got, nullptr)) got = 0;
        old.resize(got);
    }
    ::CloseHandle(h);
    qvsim::NoteUnflushedWrite(path, offset, old, size.QuadPart);
}

BOOL Write(HANDLE file, const void* data, DWORD length, DWORD* written) {
    const OpenFile known = Known(file);
    return Counted(What("write", known.path), [&] {
        if (IsRecord(known.path) && qvsim::PowerLossArmed())
            NoteOverwritten(known.path, known.position, length);
        const BOOL ok = DefaultJournalFileOps().write(file, data, length, written);
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = Files().find(file);
        if (ok && it != Files().end()) it->second.position += *written;
        return ok;
    });
}

BOOL Read(HANDLE file, void* data, DWORD length, DWORD* read) {
    const BOOL ok = DefaultJournalFileOps().read(file, data, length, read);
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Files().find(file);
    if (ok && it != Files().end()) it->second.position += *read;
    return ok;
}

BOOL Seek(HANDLE file, LONGLONG offset) {
    const BOOL ok = DefaultJournalFileOps().seek(file, offset);
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = Files().find(file);
    if (ok && it != Files().end()) it->second.position = offset;
    return ok;
}

BOOL Size(HANDLE file, LONGLONG* length) {
    return DefaultJournalFileOps().size(file, length);
}

BOOL Flush(HANDLE file) {
    const OpenFile known = Known(file);
    return Counted(What("flush", known.path), [&] {
        const BOOL ok = DefaultJournalFileOps().flush(file);
        if (ok && IsRecord(known.path)) qvsim::ForgetUnflushedWrites(known.path);
        return ok;
    });
}

BOOL Close(HANDLE file) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        Files().erase(file);
    }
    return DefaultJournalFileOps().close(file);
}

BOOL Move(const char* from, const char* to) {
    return Counted(What("move", from), [&] { return DefaultJournalFileOps().move(from, to); });
}

BOOL Remove(const char* path) {
    return Counted(What("delete", path), [&] { return DefaultJournalFileOps().remove(path); });
}

const JournalFileOps kCounted = {Create, Write, Read, Seek, Size, Flush, Close, Move, Remove};

struct Install {
    Install() {
        char thread[16];
        std::snprintf(thread, sizeof thread, "%lu", ::GetCurrentThreadId());
        ::SetEnvironmentVariableA("QRVL_SIM_CRASH_QUIET_THREAD", thread);
        SetJournalFileOps(&kCounted);
    }
};
const Install g_install;

}  // namespace
