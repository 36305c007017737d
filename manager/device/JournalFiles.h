#pragma once
// Every file operation on a zone copy or its record goes through this one
// table, so that what reaches the file system, and in which order, is in one
// place. The shipped program uses the Win32 binding; a test build of the
// program installs its own at start to end the program at a chosen operation
// or to drop writes that were not flushed.
#include <windows.h>

struct JournalFileOps {
    // CreateFileA with no security attributes, FILE_ATTRIBUTE_NORMAL and no template.
    HANDLE (*create)(const char* path, DWORD access, DWORD share, DWORD disposition);
    // WriteFile / ReadFile, synchronous.
    BOOL (*write)(HANDLE file, const void* data, DWORD length, DWORD* written);
    BOOL (*read)(HANDLE file, void* data, DWORD length, DWORD* read);
    // The file pointer set to `offset` bytes from the file's start.
    BOOL (*seek)(HANDLE file, LONGLONG offset);
    // GetFileSizeEx.
    BOOL (*size)(HANDLE file, LONGLONG* length);
    // FlushFileBuffers.
    BOOL (*flush)(HANDLE file);
    // CloseHandle.
    BOOL (*close)(HANDLE file);
    // MoveFileA (no replace).
    BOOL (*move)(const char* from, const char* to);
    // DeleteFileA.
    BOOL (*remove)(const char* path);
};

// The Win32 binding: what the shipped program uses, and what a test binding forwards to.
const JournalFileOps& DefaultJournalFileOps();
// Installs `ops` for every later operation; nullptr restores the Win32 binding.
// The table must outlive its use; it is read, never copied.
void SetJournalFileOps(const JournalFileOps* ops);
// The binding in force.
const JournalFileOps& JournalFiles();
