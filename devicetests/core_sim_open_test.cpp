// Opening simulated disks through the whole library: the core, the NT-line transport and
// the simulator's binding of the OS seam.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Library.h"
#include "sim_disk.h"
#include "byte_compare.h"

namespace {

using qvsim::DiskConfig;
using qvsim::FaultKind;
using qvsim::Generation;
using qvsim::ImageStore;
using qvsim::LogLine;

// Opens disks kept as images in the test's directory and judges the library by its exports, its
// device records and the command log the simulator writes. A test creates a disk, may arm a fault
// on the geometry command, opens the disk and counts the commands that reached it. The log is
// cleared before a step whose traffic is to be counted, because it would otherwise include earlier
// commands.
class SimOpenTest : public SimDiskTest {
protected:
    SimOpenTest() : SimDiskTest("open") {}

    void CreateDisk(Generation gen, const char* revision, int pagesPerBlock = 32, int banks = 1) {
        DiskConfig config;
        config.gen = gen;
        config.revision = revision;
        config.pagesPerBlock = pagesPerBlock;
        config.banks = banks;
        config.letters = "E";
        std::string error;
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(ImageStore::Create(dir, config, true, &error)) << error;
        ClearLog();
    }

    // Physical-block writes of either generation.
    static int BlockWrites(const std::vector<LogLine>& log) {
        // Counts commands by their leading bytes, not blocks, and a large block can take several.
        // The first prefix belongs to the second generation and the second to the first, so one
        // sum serves both.
        return CountCommands(log, "F157454E4403") + CountCommands(log, "F3");
    }

    static DeviceListEntry Entry(const char* revision) { return DiskEntry("E", revision); }
};

// Formatted disks of both generations and several block sizes open with their system block.
TEST_F(SimOpenTest, FormattedDisksOpen) {
    const struct {
        Generation gen;
        const char* revision;
        int pagesPerBlock;
        int banks;
    } cases[] = {
        {Generation::K402, "2.10", 32, 2},  {Generation::K402, "2.50", 64, 1},
        {Generation::K402, "3.10", 256, 1}, {Generation::K401, "1.10", 32, 1},
        {Generation::K401, "1.20", 64, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.revision) + " pages " + std::to_string(c.pagesPerBlock));
        CreateDisk(c.gen, c.revision, c.pagesPerBlock, c.banks);
        DeviceListEntry entry = Entry(c.revision);
        const int handle = Qv02_OpenDevice(&entry);
        ASSERT_NE(QV_INVALID_DEVICE, handle) << std::hex << Qv02_GetLastError();
        MemoryStatus status = {};
        ASSERT_EQ(1, Qv02_GetMemStatus(handle, &status));
        EXPECT_EQ(c.banks, status.bankCount);
        for (int i = 0; i < c.banks; ++i) {
            EXPECT_EQ(c.pagesPerBlock, status.banks[i].pagesPerBlock);
            EXPECT_EQ(1024, status.banks[i].blocks);
        }
        const DeviceRecord* device = FindDevice(handle);
        EXPECT_TRUE(device->IsFormatted());
        // For example, 256 pages of 512 bytes give a block of 131072 bytes.
        EXPECT_EQ(c.pagesPerBlock * 512, device->blockSize);
        if (c.gen == Generation::K401) {
            EXPECT_EQ(0, memcmp(device->info.bytes, "SBLK", 4));
        } else {
            EXPECT_GE(device->tempSystemBlock, 0);
            EXPECT_GE(device->info.ZoneCount(), 1);
        }
        EXPECT_EQ(0, BlockWrites(Log())) << "an open writes nothing";
        EXPECT_EQ(1, Qv02_CloseDevice(handle));
    }
    // Read after the loop, so it also covers the closes.
    EXPECT_EQ(0, Qv02_GetLastError());
}

TEST_F(SimOpenTest, ErasedSystemBlockIsRestoredFromTheTemporaryOne) {
    CreateDisk(Generation::K402, "2.10");
    DeviceListEntry entry = Entry("2.10");
    int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    // Copied by value, because the record belongs to a handle that is closed on the next line.
    const DeviceInfoBlock healthy = FindDevice(handle)->info;
    ASSERT_EQ(1, Qv02_CloseDevice(handle));

    // The fault hangs on the geometry command, which the open sends before it looks for the system
    // block, so the search already meets the erased block.
    Arm("mem-status", FaultKind::EraseSystem);
    ClearLog();
    handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle) << std::hex << Qv02_GetLastError();
    EXPECT_TRUE(FindDevice(handle)->IsFormatted());
    // The restored content must match what the healthy disk gave, byte for byte.
    EXPECT_TRUE(BytesEqual(healthy.bytes, FindDevice(handle)->info.bytes, kInfoBlockSize));
    EXPECT_GT(BlockWrites(Log()), 0) << "the restored block is written back";
    ASSERT_EQ(1, Qv02_CloseDevice(handle));

    // Written back: the next open reads it as it is.
    ClearLog();
    handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    EXPECT_TRUE(BytesEqual(healthy.bytes, FindDevice(handle)->info.bytes, kInfoBlockSize));
    // No further write shows that the repair reached the disk and not just the record.
    EXPECT_EQ(0, BlockWrites(Log()));
    EXPECT_EQ(1, Qv02_CloseDevice(handle));
}

// With no temporary block to copy from, the open still returns a handle. The disk counts as not
// formatted and is left unwritten.
TEST_F(SimOpenTest, ErasedSystemBlockWithoutTemporaryOpensNotFormatted) {
    CreateDisk(Generation::K402, "2.10");
    Arm("mem-status", FaultKind::EraseSystemNoTemp);
    DeviceListEntry entry = Entry("2.10");
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle) << std::hex << Qv02_GetLastError();
    EXPECT_FALSE(FindDevice(handle)->IsFormatted());
    EXPECT_EQ(0, BlockWrites(Log())) << "nothing is restored";
    EXPECT_EQ(1, Qv02_CloseDevice(handle));
}

// Bank counts of 0 and 9 and a pages code of 0 must stop the open at the geometry reply with
// 0x406, before the search relies on those numbers.
TEST_F(SimOpenTest, HostileGeometryIsRefusedBeforeTheSearch) {
    CreateDisk(Generation::K402, "2.10");
    for (FaultKind kind : {FaultKind::Banks0, FaultKind::Banks9, FaultKind::Pages0}) {
        SCOPED_TRACE(qvsim::FaultKindName(kind));
        // Cleared in each round, so the spare-read count belongs to this kind of fault alone.
        ClearLog();
        Arm("mem-status", kind);
        DeviceListEntry entry = Entry("2.10");
        EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
        EXPECT_EQ(0x406, Qv02_GetLastError());
        EXPECT_EQ(0, Count("F157454E440D")) << "no spare read after a refused geometry";
    }
    // No slot was kept by the refused opens.
    DeviceListEntry entry = Entry("2.10");
    // The three refused opens must not have used up slots: if they had, only thirteen of these
    // sixteen opens would succeed.
    std::vector<int> handles;
    for (int i = 0; i < QV_MAX_DEVICES; ++i)
        handles.push_back(Qv02_OpenDevice(&entry));
    for (int handle : handles)
        EXPECT_NE(QV_INVALID_DEVICE, handle);

    // The 17th open fails before anything reaches the disk; a close frees a slot.
    ClearLog();
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ(0x404, Qv02_GetLastError());
    EXPECT_TRUE(Log().empty());
    // One close is enough to let the next open through.
    EXPECT_EQ(1, Qv02_CloseDevice(handles[0]));
    EXPECT_NE(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
}

}  // namespace
