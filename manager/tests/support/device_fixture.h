#pragma once
// Simulated disks for the manager's device tests: the disks live in a scratch
// folder, QRVL_SIM_DISKS points the simulated QrvlLibX.dll (beside this test
// program) at them, and a test reads back what reached a disk from its log.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceLibrary.h"
#include "ImageStore.h"
#include "sim_disk_folders.h"

// The identity of the disks the manager handles, as its trailer names them.
inline constexpr char kVendor[] = "USB-DISK";
inline constexpr char kProduct[] = "QUARVEL_FLASHUSB";
// A flash block, 16 KB: the unit of zone sizes and of one transfer.
inline constexpr unsigned kUnit = 16384;

// A progress callback for calls whose progress a test does not watch.
inline void CALLBACK NoProgress(int, unsigned, unsigned) {}

// A whole file's bytes ("" when it cannot be read), and a file written anew.
std::string ReadFileBytes(const std::string& path);
// The zone image files of a folder, by name, without their checksum records (".crc").
std::vector<std::string> ZoneCopiesIn(const std::string& folder);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The K402 command with this code (the byte after the vendor signature) in a disk's log.
int CountK402(const std::vector<qvsim::LogLine>& log, int code);
// The names of the files (not folders) in a folder whose path ends in a backslash.
std::vector<std::string> FilesIn(const std::string& folder);
// The rows of a list box, as it shows them.
std::vector<std::string> ListRows(HWND list);

class SimDeviceTest : public SimDisksTest {
protected:
    SimDeviceTest() : SimDisksTest("qvmgrdev") {}
    void SetUp() override;
    void TearDown() override;

    qvsim::ImageStore Disk(size_t i = 0) const { return qvsim::ImageStore(dirs.at(i)); }
    void Arm(const char* selector, size_t disk = 0, int nth = 0);
    void ClearLogs();
    int Commands(size_t disk = 0) const { return static_cast<int>(Disk(disk).Log().size()); }
};
