// Check disk on simulated disks, through the whole library: the engines, the NT-line transport
// and the simulator's binding of the OS seam. The disk must open again afterwards, knowing
// what it knew before.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CheckDisk.h"
#include "Library.h"
#include "sim_disk.h"

namespace {

using qvsim::DiskConfig;
using qvsim::Generation;
using qvsim::ImageStore;

std::mutex g_mutex;
std::vector<std::pair<unsigned, unsigned>> g_calls;

void __stdcall Progress(int, unsigned position, unsigned total) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back({position, total});
}

class SimCheckDiskTest : public SimDiskTest {
protected:
    CheckDiskTiming timing = {};

    SimCheckDiskTest() : SimDiskTest("checkdisk") {}
    void SetUp() override {
        SimDiskTest::SetUp();
        timing = SetCheckDiskTiming({1, 10000});
        g_calls.clear();
    }
    void TearDown() override {
        SetCheckDiskTiming(timing);
        SimDiskTest::TearDown();
    }

    void CreateDisk(Generation gen, const char* revision, int pagesPerBlock, int blocksPerBank) {
        DiskConfig config;
        config.gen = gen;
        config.revision = revision;
        config.pagesPerBlock = pagesPerBlock;
        config.blocksPerBank = blocksPerBank;
        config.letters = "E";
        std::string error;
        ASSERT_TRUE(ImageStore::Create(dir, config, true, &error)) << error;
    }
    int Open(const char* revision) {
        const DeviceListEntry e = DiskEntry("E", revision);
        const int handle = Qv02_OpenDevice(&e);
        EXPECT_NE(QV_INVALID_DEVICE, handle) << std::hex << Qv02_GetLastError();
        return handle;
    }
};

// The caller's user data written before the run, the serial number and the stored product id
// that the listings compare: all survive a check disk and an unplug.
TEST_F(SimCheckDiskTest, TheDiskOpensAgainWithItsIdentityAndUserData) {
    const struct {
        Generation gen;
        const char* revision;
        int pages;
    } cases[] = {
        {Generation::K402, "2.10", 32},
        {Generation::K402, "2.50", 64},
        {Generation::K402, "3.10", 256},
        {Generation::K401, "1.10", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        CreateDisk(c.gen, c.revision, c.pages, 1024);
        int handle = Open(c.revision);
        DeviceRecord* device = FindDevice(handle);
        ASSERT_NE(nullptr, device);
        for (int i = 0; i < 512; ++i)
            device->info.bytes[1536 + i] = static_cast<BYTE>(i * 7 + 3);
        ASSERT_TRUE(SyncDeviceInfo(device, kSyncHostToDevice));
        const DeviceInfoBlock before = device->info;
        g_calls.clear();
        ASSERT_EQ(1, Qv02_CheckDisk(handle, 0, Progress, 0)) << std::hex << Qv02_GetLastError();
        ASSERT_FALSE(g_calls.empty());
        EXPECT_EQ(g_calls.back().first, g_calls.back().second);
        EXPECT_EQ(1, Qv02_CloseDevice(handle));

        ASSERT_TRUE(ImageStore(dir).Replug());
        handle = Open(c.revision);
        device = FindDevice(handle);
        ASSERT_NE(nullptr, device);
        EXPECT_TRUE(device->IsFormatted());
        const DeviceInfoBlock& after = device->info;
        EXPECT_TRUE(std::equal(before.bytes + 512, before.bytes + 1024, after.bytes + 512))
            << "serial, product id";
        EXPECT_TRUE(std::equal(before.bytes + 1536, before.bytes + 2048, after.bytes + 1536)) << "user data";
        if (c.gen == Generation::K402) {
            EXPECT_TRUE(std::equal(before.bytes + 36, before.bytes + 40, after.bytes + 36)) << "USB ids";
            EXPECT_GE(device->tempSystemBlock, 0);
        } else {
            EXPECT_TRUE(std::equal(before.bytes + 16, before.bytes + 40, after.bytes + 16)) << "identity";
            EXPECT_TRUE(std::equal(before.bytes + 44, before.bytes + 48, after.bytes + 44)) << "USB ids";
            EXPECT_GT(after.Be32(40), 0u);
        }
        EXPECT_EQ(1, Qv02_CloseDevice(handle));
    }
}

// A block that does not hold what it is given becomes bad in the full format, and the disk
// still opens afterwards.
TEST_F(SimCheckDiskTest, TheFullFormatMarksAWeakBlockBad) {
    const struct {
        Generation gen;
        const char* revision;
        const char* marking;  // the command that marks the block
    } cases[] = {
        {Generation::K402, "2.10", "F157454E440E0000280000"},  // spare of page 0, block 40
        {Generation::K402, "2.30", "F157454E4415000028"},      // the device's own block check
        {Generation::K401, "1.10", "F6000028"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        CreateDisk(c.gen, c.revision, 16, 256);
        ASSERT_TRUE(ImageStore(dir).With(
            [](qvsim::DeviceModel&, DiskConfig& config, qvsim::RamState&, qvsim::FaultPlan&) {
                config.weak.insert({0, 40});
            }));
        const int handle = Open(c.revision);
        ASSERT_TRUE(ImageStore(dir).ClearLog());
        ASSERT_EQ(1, Qv02_CheckDisk(handle, 1, nullptr, 0)) << std::hex << Qv02_GetLastError();
        EXPECT_GE(Count(c.marking), 1);
        bool bad = false;
        ASSERT_TRUE(ImageStore(dir).With([&](qvsim::DeviceModel& model, DiskConfig&, qvsim::RamState&,
                                             qvsim::FaultPlan&) { bad = model.IsBad(0, 40); }));
        EXPECT_TRUE(bad);
        EXPECT_EQ(1, Qv02_CloseDevice(handle));
        const int again = Open(c.revision);
        EXPECT_TRUE(FindDevice(again)->IsFormatted());
        EXPECT_EQ(1, Qv02_CloseDevice(again));
    }
}

// A full format that fails, or that finds a system block weak, still leaves a disk that opens
// with its identity and user data: the saved system blocks go back with their markers.
TEST_F(SimCheckDiskTest, AFullFormatLeavesTheDiskOpenableWithItsIdentity) {
    enum Trouble { kCheckDiskFails, kWeakSystemBlock, kSecondBlockCheckFails };
    const struct {
        const char* name;
        const char* revision;
        Trouble trouble;
        int result;
    } cases[] = {
        {"check disk fails", "2.30", kCheckDiskFails, 0},
        {"weak system block", "2.10", kWeakSystemBlock, 1},
        {"weak system block", "2.30", kWeakSystemBlock, 1},
        {"second block check of the system block fails", "2.30", kSecondBlockCheckFails, 0},
    };
    constexpr int kBlocks = 256;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.revision) + " " + c.name);
        CreateDisk(Generation::K402, c.revision, 16, kBlocks);
        int handle = Open(c.revision);
        DeviceRecord* device = FindDevice(handle);
        ASSERT_NE(nullptr, device);
        const int systemBlock = device->systemBlock;
        ASSERT_GE(systemBlock, 0);
        for (int i = 0; i < 512; ++i)
            device->info.bytes[1536 + i] = static_cast<BYTE>(i * 7 + 3);
        ASSERT_TRUE(SyncDeviceInfo(device, kSyncHostToDevice));
        const DeviceInfoBlock before = device->info;
        ASSERT_TRUE(ImageStore(dir).With(
            [&](qvsim::DeviceModel&, DiskConfig& config, qvsim::RamState&, qvsim::FaultPlan& plan) {
                qvsim::Fault fault;
                if (c.trouble == kWeakSystemBlock) {
                    config.weak.insert({0, systemBlock});
                    return;
                }
                fault.selector = c.trouble == kCheckDiskFails ? "check-disk" : "full-check";
                // The second pass's check of the system block, after the first pass put it back.
                if (c.trouble == kSecondBlockCheckFails) fault.nth = kBlocks + systemBlock + 1;
                plan.faults.push_back(fault);
            }));
        EXPECT_EQ(c.result, Qv02_CheckDisk(handle, 1, nullptr, 0)) << std::hex << Qv02_GetLastError();
        EXPECT_EQ(1, Qv02_CloseDevice(handle));

        ASSERT_TRUE(ImageStore(dir).Replug());
        handle = Open(c.revision);
        device = FindDevice(handle);
        ASSERT_NE(nullptr, device);
        EXPECT_TRUE(device->IsFormatted());
        const DeviceInfoBlock& after = device->info;
        EXPECT_TRUE(std::equal(before.bytes + 36, before.bytes + 40, after.bytes + 36)) << "USB ids";
        EXPECT_TRUE(std::equal(before.bytes + 512, before.bytes + 1024, after.bytes + 512))
            << "serial, product id";
        EXPECT_TRUE(std::equal(before.bytes + 1536, before.bytes + 2048, after.bytes + 1536)) << "user data";
        EXPECT_EQ(1, Qv02_CloseDevice(handle));
    }
}

}  // namespace
