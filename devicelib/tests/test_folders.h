// Folders a test owns under the temporary folder, and the Windows directory a test's seam
// reports, so that the error logs a test reads are not those of another test or test process.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NullOsSeam.h"

// "<temporary folder><tag>_<process id>_<test name>". A parameterised test's name holds '/',
// which becomes '_'.
inline std::string TestFolder(const char* tag) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + tag + "_" + std::to_string(GetCurrentProcessId()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : path)
        if (c == '/') c = '_';
    return path;
}

// A folder with everything in it.
inline void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(dir + "\\" + name);
            } else {
                DeleteFileA((dir + "\\" + name).c_str());
            }
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
}

// A Windows directory with the temp folder where the library writes its error logs.
inline void CreateWindowsFolder(const std::string& dir) {
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "\\temp").c_str(), nullptr);
}

// GetWindowsDirectoryA answering `dir`: the length copied, or the size needed when the buffer
// is too small.
inline UINT CopyWindowsFolder(const std::string& dir, LPSTR buffer, UINT size) {
    if (dir.size() + 1 > size) return static_cast<UINT>(dir.size() + 1);
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return static_cast<UINT>(dir.size());
}

// The message line of the error log the library wrote under `windowsDir` for this error word:
// the line after the log's first rule; "<no log>" when there is none.
inline std::string ErrorLogMessage(const std::string& windowsDir, int word) {
    char name[32];
    std::snprintf(name, sizeof name, "\\temp\\0x%08X.log", static_cast<unsigned>(word));
    std::ifstream in(windowsDir + name, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string rule(61, '=');
    const size_t start = log.find(rule + "\r\n");
    if (start == std::string::npos) return "<no log>";
    const size_t from = start + rule.size() + 2;
    return log.substr(from, log.find("\r\n", from) - from);
}

// The null seam with a Windows directory of the test's own, which records the message boxes
// the library shows.
class CTestWindowsSeam : public CNullOsSeam {
public:
    std::string windowsDir;
    std::vector<std::string> messageBoxes;

    UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) override {
        return CopyWindowsFolder(windowsDir, buffer, size);
    }
    int MessageBoxA(HWND, LPCSTR text, LPCSTR, UINT) override {
        messageBoxes.push_back(text);
        return IDOK;
    }
};
