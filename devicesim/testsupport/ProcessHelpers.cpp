/*
 * Runs programs for tests with their output captured through a pipe, and provides the folders
 * tests work in. RunProgram hands the pipe's write end to the child, then alternates between Drain
 * and a short wait until the child exits or its time is up. A last Drain comes after the exit and
 * before the handles close. ScratchDir creates its folder on construction and deletes it on
 * destruction.
 */
#include "ProcessHelpers.h"

#include <cstdio>
#include <string>

namespace qvsim {

namespace {

// Moves what the pipe holds now into text, without blocking.
void Drain(HANDLE pipe, std::string& text) {
    DWORD avail = 0;
    char buf[4096];
    // Peeking first keeps ReadFile from blocking on an empty pipe. The loop also ends when the
    // peek fails, as it does once the pipe is empty and every write end is closed.
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &avail, nullptr) && avail) {
        DWORD got = 0;
        if (!ReadFile(pipe, buf, avail < sizeof buf ? avail : sizeof buf, &got, nullptr) || !got) return;
        text.append(buf, got);
    }
}

}  // namespace

int RunProgram(const std::string& commandLine, std::string* output, DWORD timeoutMs) {
    std::string text;
    auto finish = [&](int code) {
        if (output) *output = text;
        return code;
    };
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) {
        text = "RunProgram: no pipe, error " + std::to_string(GetLastError()) + "\n";
        return finish(-1);
    }
    // CreatePipe made both ends inheritable; the child needs only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable buffer, so it gets a copy.
    std::string line = commandLine;
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // Saved at once, because the CloseHandle calls below may overwrite it.
    const DWORD startError = GetLastError();
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        text = "RunProgram: cannot start " + commandLine + ", error " + std::to_string(startError) + "\n";
        return finish(-1);
    }
    // The output is read while the program runs (a full pipe would stop it), and the wait
    // ends with the program itself: a process it leaves behind may hold the pipe open.
    const DWORD begin = GetTickCount();
    DWORD wait = WAIT_TIMEOUT;
    // The unsigned difference stays right when the tick count wraps to zero.
    while (wait == WAIT_TIMEOUT && GetTickCount() - begin < timeoutMs) {
        Drain(readEnd, text);
        wait = WaitForSingleObject(pi.hProcess, 20);
    }
    // Stays -1 after a timeout; the 99 given to TerminateProcess is not returned.
    DWORD code = static_cast<DWORD>(-1);
    if (wait == WAIT_OBJECT_0) {
        GetExitCodeProcess(pi.hProcess, &code);
    } else {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    Drain(readEnd, text);
    if (wait != WAIT_OBJECT_0)
        text += "RunProgram: " + commandLine + " did not end within " + std::to_string(timeoutMs / 1000) +
                " s and was ended\n";
    CloseHandle(readEnd);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return finish(static_cast<int>(code));
}

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of("\\/"));
}

ScratchDir::ScratchDir(const char* tag) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    char name[MAX_PATH];
    // The process id separates test programs running at once, the counter the folders within one.
    std::snprintf(name, sizeof name, "%sqvsim-%s-%lu-%d", temp, tag, GetCurrentProcessId(), ++counter);
    path_ = name;
    CreateDirectoryA(path_.c_str(), nullptr);
}

// Deletes plain files only. A subfolder must be gone by now, since RemoveDirectoryA removes only
// an empty folder.
ScratchDir::~ScratchDir() {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((path_ + "\\" + fd.cFileName).c_str());
        } while (FindNextFileA(h, &fd));
        // An open search handle could keep the folder from being removed.
        FindClose(h);
    }
    RemoveDirectoryA(path_.c_str());
}

}  // namespace qvsim
