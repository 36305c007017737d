/*
 * Binds the journal's file operations to Win32 and keeps one process-wide pointer to the table in
 * force. Callers fetch that table through JournalFiles() and call through it, so a reference
 * fetched before a switch still reaches the old table.
 */
#include "JournalFiles.h"

#include <atomic>

namespace {

HANDLE Create(const char* path, DWORD access, DWORD share, DWORD disposition) {
    return ::CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

BOOL Write(HANDLE file, const void* data, DWORD length, DWORD* written) {
    return ::WriteFile(file, data, length, written, nullptr);
}

BOOL Read(HANDLE file, void* data, DWORD length, DWORD* read) {
    return ::ReadFile(file, data, length, read, nullptr);
}

BOOL Seek(HANDLE file, LONGLONG offset) {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return ::SetFilePointerEx(file, to, nullptr, FILE_BEGIN);
}

BOOL Size(HANDLE file, LONGLONG* length) {
    LARGE_INTEGER size = {};
    // On failure `*length` stays untouched, so callers must test the result first.
    if (!::GetFileSizeEx(file, &size)) return FALSE;
    *length = size.QuadPart;
    return TRUE;
}

BOOL Flush(HANDLE file) {
    return ::FlushFileBuffers(file);
}

BOOL Close(HANDLE file) {
    return ::CloseHandle(file);
}

BOOL Move(const char* from, const char* to) {
    return ::MoveFileA(from, to);
}

BOOL Remove(const char* path) {
    return ::DeleteFileA(path);
}

// Filled by position: Flush and Close share a signature, so swapping them would still compile.
const JournalFileOps kWin32 = {Create, Write, Read, Seek, Size, Flush, Close, Move, Remove};
std::atomic<const JournalFileOps*> g_ops{&kWin32};

}  // namespace

const JournalFileOps& DefaultJournalFileOps() {
    return kWin32;
}

void SetJournalFileOps(const JournalFileOps* ops) {
    // Null becomes kWin32, so JournalFiles() can dereference without a check; the release store
    // pairs with its acquire load, making the table's contents visible too.
    g_ops.store(ops ? ops : &kWin32, std::memory_order_release);
}

const JournalFileOps& JournalFiles() {
    return *g_ops.load(std::memory_order_acquire);
}
