// The folders simulated disks live in and the environment that points the simulator at them,
// for tests in this process or programs they start; sim_disk.h adds the library's side.
//
//   SimDisksTest  any number of disks in a scratch folder of the test's own
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageStore.h"
#include "ProcessHelpers.h"

// The files of a disk's folder, then the folder.
inline void RemoveSimDisk(const std::string& dir) {
    for (const char* f : {"config.ini", "flash.bin", "sectors.bin", "ram.ini", "faults.txt", "commands.log"})
        DeleteFileA((dir + "\\" + f).c_str());
    RemoveDirectoryA(dir.c_str());
}

// Points the simulator at these disk folders (QRVL_SIM_DISKS).
inline void UseSimDisks(const std::vector<std::string>& dirs) {
    std::string all;
    for (const std::string& d : dirs)
        all += d + ";";
    SetEnvironmentVariableA("QRVL_SIM_DISKS", all.c_str());
}

class SimDisksTest : public ::testing::Test {
protected:
    explicit SimDisksTest(const char* tag) : scratch(tag) {}

    qvsim::ScratchDir scratch;
    std::vector<std::string> dirs;  // the disks' folders, in the order they were added

    void TearDown() override { RemoveDisks(); }

    // A disk in the next folder of the scratch folder; the simulator sees it after the ones before.
    void AddSimDisk(const qvsim::DiskConfig& config, bool formatted = true) {
        const std::string dir = scratch / ("disk" + std::to_string(dirs.size()));
        std::string error;
        ASSERT_TRUE(qvsim::ImageStore::Create(dir, config, formatted, &error)) << error;
        dirs.push_back(dir);
        UseSimDisks(dirs);
    }
    void RemoveDisks() {
        SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr);
        for (const std::string& dir : dirs)
            RemoveSimDisk(dir);
        dirs.clear();
    }
};
