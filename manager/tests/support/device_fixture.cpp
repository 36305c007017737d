/*
 * Gives device tests file and folder helpers, readers for the simulator's command log and for list
 * boxes, and the SimDeviceTest methods that set the simulator's environment, arm faults and clear
 * logs. The folder helpers append names directly, so their folder argument must end in a
 * backslash.
 */
#include "device_fixture.h"

#include <windows.h>

#include <cstdio>

std::string ReadFileBytes(const std::string& path) {
    // A file that can't be opened gives the same empty string as an empty file.
    std::string bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        fclose(f);
    }
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

int CountK402(const std::vector<qvsim::LogLine>& log, int code) {
    // Room for two digits and the terminator, so code must lie within 0 to 255.
    char hex[3];
    snprintf(hex, sizeof hex, "%02X", code);
    int n = 0;
    // The command is hex text, two characters a byte: byte 0 must be F1, and byte 5, at characters
    // 10 and 11, must equal code. Code 26 looks for "1A"; commands under six bytes don't count.
    for (const qvsim::LogLine& line : log)
        n += line.cdb.size() >= 12 && line.cdb.compare(0, 2, "F1") == 0 && line.cdb.compare(10, 2, hex) == 0;
    return n;
}

std::vector<std::string> ZoneCopiesIn(const std::string& folder) {
    std::vector<std::string> copies;
    for (const std::string& name : FilesIn(folder))
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".crc") != 0) copies.push_back(name);
    return copies;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA((folder + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return files;
    do {
        // Names come without the folder, in the order the file system returns them.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(found.cFileName);
    } while (::FindNextFileA(h, &found));
    ::FindClose(h);
    return files;
}

std::vector<std::string> ListRows(HWND list) {
    std::vector<std::string> rows;
    const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // The length leaves out the terminator, which LB_GETTEXT writes over the string's own
        // closing null.
        std::string text(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        rows.push_back(text);
    }
    return rows;
}

void SimDeviceTest::SetUp() {
    SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", "1");
    SetEnvironmentVariableA("QRVL_SIM_DISKS", "");
}

void SimDeviceTest::TearDown() {
    SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", nullptr);
    SimDisksTest::TearDown();
}

void SimDeviceTest::Arm(const char* selector, size_t disk, int nth) {
    qvsim::Fault fault;
    fault.selector = selector;
    fault.nth = nth;
    // A failed assertion leaves only Arm; the calling test runs on.
    ASSERT_TRUE(Disk(disk).ArmFault(fault)) << selector;
}

void SimDeviceTest::ClearLogs() {
    for (size_t i = 0; i < dirs.size(); ++i)
        Disk(i).ClearLog();
}
