// Simulated disks for the library's tests: the folders the disks live in, the environment that
// points the simulator at them, and what a test reads back from a disk (its command log) or arms
// on it (a fault).
//
//   SimDiskTest   one disk folder per test and the simulator's OS seam installed in this
//                 process around the test, for tests that call the library directly
//   SimDisksTest  any number of disks in a scratch folder of the test's own, for tests that
//                 install the seam later or run the library in another process
//                 (sim_disk_folders.h)
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ImageStore.h"
#include "OsSeam.h"
#include "ProcessHelpers.h"
#include "QrvlLibX.h"
#include "SimOsSeam.h"
#include "disk_entry.h"
#include "sim_disk_folders.h"

// The commands of a log whose command block starts with these hex digits.
inline int CountCommands(const std::vector<qvsim::LogLine>& log, const char* cdbStart) {
    int n = 0;
    for (const qvsim::LogLine& line : log)
        n += line.cdb.compare(0, strlen(cdbStart), cdbStart) == 0;
    return n;
}

class SimDiskTest : public ::testing::Test {
protected:
    enum Option {
        kLibrary = 1,  // a fresh start of the library before and after the test
        kNoWait = 2,   // the transport's pauses skipped (QRVL_SIM_NO_WAIT)
    };
    explicit SimDiskTest(const char* tag, int options = kLibrary)
        : scratch(tag), dir(scratch / "disk"), options_(options) {}

    qvsim::ScratchDir scratch;
    const std::string dir;  // the disk's folder; a test creates the disk there
    std::unique_ptr<IOsSeam> seam;

    void SetUp() override {
        SetEnvironmentVariableA("QRVL_SIM_DISKS", dir.c_str());
        if (options_ & kNoWait) SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", "1");
        seam.reset(qvsim::CreateSimOsSeam());
        SetOsSeam(seam.get());
        if (options_ & kLibrary) Qv02_InitLibrary();
    }
    void TearDown() override {
        if (options_ & kLibrary) Qv02_InitLibrary();  // closes what a test left open
        SetOsSeam(nullptr);
        SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr);
        if (options_ & kNoWait) SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", nullptr);
        RemoveSimDisk(dir);
    }

    // A formatted disk of this generation and revision in the test's folder, its zones lettered.
    void CreateDisk(qvsim::Generation gen, const char* revision, const char* letters) {
        qvsim::DiskConfig config;
        config.gen = gen;
        config.revision = revision;
        config.letters = letters;
        std::string error;
        ASSERT_TRUE(qvsim::ImageStore::Create(dir, config, true, &error)) << error;
    }
    // The disk opened through the library; a disk that does not open fails the test.
    int OpenDisk(const char* letters, const char* revision) {
        const DeviceListEntry e = DiskEntry(letters, revision);
        const int h = Qv02_OpenDevice(&e);
        EXPECT_NE(QV_INVALID_DEVICE, h) << std::hex << Qv02_GetLastError();
        return h;
    }

    void Arm(const char* selector, qvsim::FaultKind kind) {
        qvsim::Fault fault;
        fault.selector = selector;
        fault.kind = kind;
        ASSERT_TRUE(qvsim::ImageStore(dir).ArmFault(fault));
    }
    std::vector<qvsim::LogLine> Log() const { return qvsim::ImageStore(dir).Log(); }
    void ClearLog() { qvsim::ImageStore(dir).ClearLog(); }
    int Count(const char* cdbStart) const { return CountCommands(Log(), cdbStart); }

private:
    const int options_;
};

// One zone of a layout: its type and its size in allocation blocks; 0 blocks takes what the
// other zones leave of the disk.
struct SimZone {
    unsigned char type;
    unsigned blocks;
};

// Lays out the zones of a disk open in this process's library and has the disk take them up.
inline void LayOutSimZones(int handle, std::initializer_list<SimZone> layout) {
    MemoryStatus memory = {};
    int capacity = 0;
    Qv02_GetMemStatus(handle, &memory);
    Qv02_GetTotalCap(handle, &capacity);
    const unsigned block = static_cast<unsigned>(memory.banks[0].pagesPerBlock) * 512;
    const unsigned whole = block ? static_cast<unsigned>(capacity) / block * block : 0;
    unsigned fixed = 0;
    for (const SimZone& zone : layout)
        fixed += zone.blocks * block;
    ZoneInfoTable zones = {};
    for (const SimZone& zone : layout) {
        ZoneInfoEntry& entry = zones.zones[zones.count++];
        entry.type = zone.type;
        entry.size = zone.blocks ? zone.blocks * block : whole - fixed;
    }
    EXPECT_EQ(1, Qv02_SetZoneInfo(handle, &zones));
    EXPECT_EQ(1, Qv02_UpdateParam(handle));
}
