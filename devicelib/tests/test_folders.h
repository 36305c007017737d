// Folders a test owns under the temporary folder, and the Windows directory a test's seam
// reports, so that the error logs a test reads are not those of another test or test process.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
