// Opening and closing disks: the geometry, the system-block search and the loading of the
// information block, on disks in memory reached through the NT line's transport.
#include <set>

#include "byte_compare.h"
#include "memory_disk.h"

namespace {

using qvsim::DiskConfig;
using qvsim::FaultKind;
using qvsim::Generation;
using qvsim::MemoryDisk;

// Opens and closes disks that live in memory and checks what the core did with them, from the
// commands the disk logged to the record behind the handle. A test adds a disk, lays blocks and
// spare markers on its flash, and calls Qv02_OpenDevice. It then reads the DeviceRecord through
// FindDevice and compares the logged spare reads, block reads and block writes with an expected
// list. Faults are armed on single commands to stop an open at a chosen stage. The volume counter
// sits between the library and the base fixture's seam, so tests can also prove that a volume was
// closed or not touched.
class OpenTest : public MemoryDiskTest {
protected:
    // Wraps the base fixture's seam, so the disks still answer while opens and closes are counted.
    CVolumeCounter volumes{Seam()};

    // The base set-up runs first and the counter is installed after it, so that the counter is the
    // seam in force when a test starts.
    void SetUp() override {
        MemoryDiskTest::SetUp();
        UseSeam(volumes);
    }

    static DeviceListEntry Entry(const char* letters = "E", const char* revision = "2.10") {
        return DiskEntry(letters, revision);
    }
    // A disk of one bank of 1024 blocks of 32 pages, lettered E, with blank flash.
    MemoryDisk& BlankDisk(Generation gen = Generation::K402, const char* revision = "2.10") {
        return AddDisk(DiskOf(gen, revision, "E"), false);
    }
    // Puts these blocks and markers (spare byte 4 of the marker page) on blank flash.
    static void Lay(MemoryDisk& disk, const std::map<int, BYTE>& markers,
                    const std::map<int, std::vector<BYTE>>& blocks) {
        disk.Flash().Clear();
        // The union of both key sets: a block with data and a marker is written once with both,
        // and a block named in one map only still gets written. A missing block passes an empty
        // vector, a missing marker passes -1.
        std::set<int> all;
        for (const auto& m : markers)
            all.insert(m.first);
        for (const auto& b : blocks)
            all.insert(b.first);
        for (int b : all) {
            const auto data = blocks.find(b);
            const auto marker = markers.find(b);
            WriteBlock(disk, b, data == blocks.end() ? std::vector<BYTE>() : data->second,
                       marker == markers.end() ? -1 : marker->second);
        }
        // Drops whatever the log held before, so the lists a test reads later begin with the
        // library's own commands.
        disk.ClearLog();
    }
};

// The search reads one spare per block from block 0 upwards. It takes block 3 (0xFD) as the system
// block and block 7 (0xFB) as the temporary one, then ends. The 0xFD on block 9 is there to show
// that nothing after block 7 is looked at.
TEST_F(OpenTest, FormattedSecondGenerationDiskLoadsItsSystemBlock) {
    DiskConfig config = DiskOf(Generation::K402, "2.10", "EFG");
    config.banks = 3;  // three banks; the reply's geometry reaches the caller as it is
    config.blocksPerBank = 2048;
    config.bankBlocks = {1024, 2048, 2048};
    config.pagesPerBlock = 64;  // 32 KB blocks
    MemoryDisk& disk = AddDisk(config, false);
    const std::vector<BYTE> block = SystemBlock(32768, 1);
    Lay(disk, {{3, 0xFD}, {7, 0xFB}, {9, 0xFD}}, {{3, block}});
    DeviceListEntry entry = Entry("EFG", "2.10");
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);

    MemoryStatus status;
    // Filled with a nonzero pattern so that the zeros expected in banks 3 to 7 must have been
    // written by the call.
    memset(&status, 0xAB, sizeof(status));
    ASSERT_EQ(1, Qv02_GetMemStatus(handle, &status));
    EXPECT_EQ(3, status.bankCount);
    EXPECT_EQ(0, status.flashType);
    const int blocks[] = {1024, 2048, 2048};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(512, status.banks[i].pageSize);
        EXPECT_EQ(64, status.banks[i].pagesPerBlock);
        EXPECT_EQ(blocks[i], status.banks[i].blocks);
    }
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(0, status.banks[i].blocks);

    const DeviceRecord* device = FindDevice(handle);
    EXPECT_EQ(3, device->systemBlock);
    EXPECT_EQ(7, device->tempSystemBlock);
    // 64 pages of 512 bytes give 32768.
    EXPECT_EQ(32768, device->blockSize);
    EXPECT_TRUE(device->IsFormatted());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), SparesRead(disk));  // stops at the 0xFB block
    EXPECT_TRUE(BytesEqual(block.data(), device->info.bytes, 8192));
    // Both blocks were found and the system block was intact, so the open had nothing to repair.
    EXPECT_TRUE(BlocksWritten(disk).empty());
}

// Each row lays out markers and block contents, then fixes which blocks become system and
// temporary block, whether their content was loaded, and the exact block traffic. A disk without a
// usable system block still opens with a valid handle; only IsFormatted tells the difference.
TEST_F(OpenTest, SystemBlockSearchCases) {
    MemoryDisk& disk = BlankDisk();
    const std::vector<BYTE> erased(16384, 0xFF);
    std::vector<BYTE> half = SystemBlock(16384, 2);
    // Only bytes 1024 to 1535, the third 512-byte page, are erased. The rest stays valid, so the
    // row using this block shows that this one area decides whether the block counts as erased.
    std::fill(half.begin() + 1024, half.begin() + 1536, 0xFF);  // validity area erased
    const std::vector<BYTE> good = SystemBlock(16384, 4);
    // reads and writes list the physical blocks read and written, in order.
    const struct {
        const char* what;
        std::map<int, BYTE> markers;
        std::map<int, std::vector<BYTE>> blocks;
        // -1 stands for no such block, and a row that ends not formatted expects -1 in both, even
        // where markers were found.
        int system, temp;
        bool loaded;  // the information block holds `good`
        std::vector<int> reads, writes;
    } cases[] = {
        {"no marker: open, not formatted", {}, {}, -1, -1, false, {}, {}},
        {"0xFB first becomes the system block", {{2, 0xFB}, {5, 0xFD}}, {{2, good}}, 2, -1, true, {2}, {}},
        {"erased system block restored from the temporary one",
         {{4, 0xFD}, {6, 0xFB}},
         {{4, half}, {6, good}},
         4,
         6,
         true,
         {4, 6},
         {4}},
        {"erased without a temporary block: not formatted", {{4, 0xFD}}, {{4, half}}, -1, -1, false, {4}, {}},
        {"erased with an erased temporary block: not formatted",
         {{4, 0xFD}, {6, 0xFB}},
         {{4, erased}, {6, erased}},
         -1,
         -1,
         false,
         {4, 6},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lay(disk, c.markers, c.blocks);
        DeviceListEntry entry = Entry();
        const int handle = Qv02_OpenDevice(&entry);
        ASSERT_NE(QV_INVALID_DEVICE, handle);
        const DeviceRecord* device = FindDevice(handle);
        EXPECT_EQ(c.system, device->systemBlock);
        EXPECT_EQ(c.temp, device->tempSystemBlock);
        EXPECT_EQ(c.system >= 0, device->IsFormatted());
        // Compared as a bool in both directions: a row with loaded false also demands that the
        // record does not hold the good block's first 8192 bytes.
        EXPECT_EQ(c.loaded, std::equal(good.begin(), good.begin() + 8192, device->info.bytes));
        EXPECT_EQ(c.reads, BlocksRead(disk));
        EXPECT_EQ(c.writes, BlocksWritten(disk));
        // The guard keeps writes[0] from being read on an empty list. The comparison covers all
        // 16384 bytes, twice what the record holds, so a repair that wrote only the 8192 bytes of
        // the information block would be caught.
        if (!c.writes.empty()) {
            EXPECT_TRUE(BytesEqual(good, ReadBlock(disk, c.writes[0])));  // written back whole
        }
        // Closed in each round, so the next row opens the same disk with a fresh record.
        EXPECT_EQ(1, Qv02_CloseDevice(handle));
    }
    // The not-formatted rows leave no error word either.
    EXPECT_EQ(0, Qv02_GetLastError());
}

// On flash type 2 the first 512 bytes of the information block live in the block's last page. With
// 16384-byte blocks that is offset 15872; bytes 512 to 8191 come from their usual place.
TEST_F(OpenTest, FlashType2TakesTheFirstPageFromTheLastPage) {
    DiskConfig config = DiskOf(Generation::K402, "2.10", "E");
    config.flashType = 2;
    MemoryDisk& disk = AddDisk(config, false);
    const std::vector<BYTE> block = SystemBlock(16384, 5);
    Lay(disk, {{1, 0xFD}}, {{1, block}});
    DeviceListEntry entry = Entry();
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    // Not const, because the test edits the information block in memory before it is written back.
    DeviceRecord* device = FindDevice(handle);
    EXPECT_TRUE(std::equal(block.end() - 512, block.end(), device->info.bytes));
    EXPECT_TRUE(std::equal(block.begin() + 512, block.begin() + 8192, device->info.bytes + 512));

    // Written back, the first page goes to both places.
    device->info.bytes[0] = 0x42;
    ASSERT_TRUE(SyncDeviceInfo(device, kSyncHostToDevice));
    const std::vector<BYTE> written = ReadBlock(disk, 1);
    EXPECT_EQ(0x42, written[0]);
    // Offset 15872, the place from which an open loads the first page.
    EXPECT_EQ(0x42, written[16384 - 512]);
}

TEST_F(OpenTest, WriteBackGoesToBothSystemBlocksAndReportsFailures) {
    MemoryDisk& disk = BlankDisk();
    // Block 3 gets only a marker and no content, so anything found there later came from the
    // write-back.
    Lay(disk, {{2, 0xFD}, {3, 0xFB}}, {{2, SystemBlock(16384, 6)}});
    DeviceListEntry entry = Entry();
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    DeviceRecord* device = FindDevice(handle);
    // Leaves out the open's own traffic, so that the write list shows this one sync.
    disk.ClearLog();
    ASSERT_TRUE(SyncDeviceInfo(device, kSyncHostToDevice));
    EXPECT_EQ((std::vector<int>{2, 3}), BlocksWritten(disk));
    EXPECT_TRUE(BytesEqual(device->info.bytes, ReadBlock(disk, 3).data(), 8192));
    // The count 2 selects the second write command. A 16 KB block takes one such command, so block
    // 2 is written normally and block 3 fails, which must make the whole sync return false.
    Arm(disk, "F1.03", FaultKind::Fail, 2);  // the write of block 3, after block 2's
    EXPECT_FALSE(SyncDeviceInfo(device, kSyncHostToDevice));
    // A read that fails leaves the copy in memory as it was.
    const DeviceInfoBlock before = device->info;
    disk.ClearLog();
    Arm(disk, "F1.04", FaultKind::Fail);
    EXPECT_FALSE(SyncDeviceInfo(device, kSyncDeviceToHost));
    // The failed read of block 2 ends the sync; the temporary block 3 is not tried in its place.
    EXPECT_EQ((std::vector<int>{2}), BlocksRead(disk));
    EXPECT_TRUE(BytesEqual(before.bytes, device->info.bytes, 8192));
}

// The first generation is searched by content: whole blocks are read until one begins with SBLK,
// and no spare is read. There is no temporary block, hence -1.
TEST_F(OpenTest, FirstGenerationFindsSblkAndReadsWholeLargeBlocks) {
    DiskConfig config = DiskOf(Generation::K401, "1.10", "E");
    config.pagesPerBlock = 64;  // 32 KB blocks: larger than the 16 KB the search used to assume
    MemoryDisk& disk = AddDisk(config, false);
    Lay(disk, {}, {{2, SystemBlock(32768, 8, "SBLK")}});
    DeviceListEntry entry = Entry("E", "1.10");
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    const DeviceRecord* device = FindDevice(handle);
    EXPECT_EQ(2, device->systemBlock);
    EXPECT_EQ(-1, device->tempSystemBlock);
    EXPECT_TRUE(device->IsFormatted());
    // Without this check the loop below would pass on an empty list.
    EXPECT_FALSE(BlockOps(disk, false).empty());
    for (const BlockOp& read : BlockOps(disk, false))
        EXPECT_EQ(32768u, read.bytes);
    EXPECT_TRUE(SparesRead(disk).empty());
    EXPECT_EQ(0, memcmp(device->info.bytes, "SBLK", 4));
    EXPECT_EQ(1, Qv02_CloseDevice(handle));

    // The same disk, now blank. Laying it also clears the log, so the reads counted below belong
    // to the second open alone.
    Lay(disk, {}, {});
    const int unformatted = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, unformatted);
    EXPECT_FALSE(FindDevice(unformatted)->IsFormatted());
    // The search is bounded: on blank flash it gives up after ten blocks and the open still
    // succeeds, not formatted.
    EXPECT_EQ(10u, BlocksRead(disk).size());
}

// Each row makes the open fail at a later or different stage once the volume is open. Whatever the
// stage, the caller must get the invalid handle, the stage's error word and message, and a volume
// closed exactly once.
TEST_F(OpenTest, FailuresAfterTheVolumeOpensCloseItAndFreeTheSlot) {
    const struct {
        const char* what;
        const char* revision;
        int bank1Blocks;  // nonzero: a second bank of this many blocks
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // disk before it is opened.
        void (*arrange)(MemoryDisk&);
        int word;
        const char* message;
    } cases[] = {
        {"geometry command fails", "2.10", 0, [](MemoryDisk& d) { Arm(d, "F1.01", FaultKind::Fail); }, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"bank count 0", "2.10", 0, [](MemoryDisk& d) { Arm(d, "F1.01", FaultKind::Banks0); }, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"bank count 9", "2.10", 0, [](MemoryDisk& d) { Arm(d, "F1.01", FaultKind::Banks9); }, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"pages code 0", "2.10", 0, [](MemoryDisk& d) { Arm(d, "F1.01", FaultKind::Pages0); }, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"shrinking bank at 2.23", "2.23", 768, [](MemoryDisk&) {}, 0x406, "Memory Arrangement Fail(K402)!"},
        {"spare read fails", "2.10", 0, [](MemoryDisk& d) { Arm(d, "F1.0D", FaultKind::Fail, 18); }, 0x407,
         "Communication Fail : Read Spare! FlashNo:0, BlockNo:17, PageNo:0"},
        {"first-generation block read fails", "1.10", 0, [](MemoryDisk& d) { Arm(d, "F4", FaultKind::Fail, 4); },
         0x408, "Communication Fail : Physical Memory Reading , FlashNo:0, BlockNo:3"},
        {"system block read fails", "2.10", 0,
         [](MemoryDisk& d) {
             // The marker and block have to be there first: without them the search would find
             // nothing, and the open would not get as far as the block read that is to fail. The
             // counted rows work alike: the 18th spare read is block 17's, as the search begins at
             // block 0.
             Lay(d, {{1, 0xFD}}, {{1, SystemBlock(16384, 7)}});
             Arm(d, "F1.04", FaultKind::Fail);
         },
         0x409, "Device Information Update Fail : Device to Host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Unplug();
        // The first character of the revision picks the controller generation, so the table needs
        // no column for it.
        DiskConfig config = DiskOf(c.revision[0] == '1' ? Generation::K401 : Generation::K402, c.revision, "E");
        if (c.bank1Blocks) {
            config.banks = 2;
            // Bank 0 keeps 1024 blocks and bank 1 gets 768, the shrinking order that is refused at
            // 2.23.
            config.bankBlocks = {1024, c.bank1Blocks};
        }
        c.arrange(AddDisk(config, false));
        // Reset for each row, so exactly one open and one close are expected below.
        volumes.opens = volumes.closes = 0;
        DeviceListEntry entry = Entry("E", c.revision);
        EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
        EXPECT_EQ(c.word, Qv02_GetLastError());
        EXPECT_EQ(c.message, LoggedMessage(c.word));
        EXPECT_TRUE(Exists(TempFile(c.word, "Bin")));  // logged with the device
        EXPECT_EQ(1, volumes.opens);
        EXPECT_EQ(1, volumes.closes);
    }
    // No slot was kept: sixteen opens still succeed.
    Unplug();
    BlankDisk();
    DeviceListEntry entry = Entry();
    // Had the eight failed opens above kept their slots, only eight of these sixteen could
    // succeed.
    for (int i = 0; i < QV_MAX_DEVICES; ++i)
        EXPECT_NE(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry)) << i;
}

// The same bank sizes that fail with 0x406 at revision 2.23 open here, which pins the upper end of
// the check.
TEST_F(OpenTest, BankOrderIsNotCheckedAbove223) {
    DiskConfig config = DiskOf(Generation::K402, "2.24", "E");
    config.banks = 2;
    config.bankBlocks = {1024, 768};  // bank 1 smaller than bank 0
    AddDisk(config, false);
    DeviceListEntry entry = Entry("E", "2.24");
    EXPECT_NE(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
}

TEST_F(OpenTest, TransportOpenFailureIsLoggedWithoutDevice) {
    BlankDisk();  // lettered E: G is no drive
    DeviceListEntry entry = Entry("G");
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ(0x405, Qv02_GetLastError());
    EXPECT_EQ("Device Open Fail DriveLetter : G", LoggedMessage(0x405));
    EXPECT_FALSE(Exists(TempFile(0x405, "Bin")));
    // No volume was opened, so there must be no close to match.
    EXPECT_EQ(0, volumes.closes);

    // On the 95 line the entry names the disk by host adapter and target.
    struct Line95 : CForwardingSeam {
        using CForwardingSeam::CForwardingSeam;
        // The inner call fills the structure first and the platform is overwritten afterwards; in
        // the other order the inner seam would replace it.
        BOOL GetVersionExA(LPOSVERSIONINFOA info) override {
            if (!CForwardingSeam::GetVersionExA(info)) return FALSE;
            info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
            return TRUE;
        }
    } line95(volumes);
    UseSeam(line95);
    // These two numbers, not the drive letter, appear in the message on this platform.
    entry.hostId = 2;
    entry.targetId = 5;
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ("Device Open Fail Host ID : 2, TargetID : 5", LoggedMessage(0x405));
    // line95 is local to this test, so the counter is put back before it goes out of scope.
    UseSeam(volumes);
}

TEST_F(OpenTest, SeventeenthOpenFailsUntilOneIsClosed) {
    BlankDisk();
    DeviceListEntry entry = Entry();
    std::vector<int> handles;
    for (int i = 0; i < QV_MAX_DEVICES; ++i)
        handles.push_back(Qv02_OpenDevice(&entry));
    // The set drops duplicates, so its size reaches the maximum only if the handles all differ.
    EXPECT_EQ(QV_MAX_DEVICES, static_cast<int>(std::set<int>(handles.begin(), handles.end()).size()));
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ(0x404, Qv02_GetLastError());
    EXPECT_EQ("Exceed Maximum Device Limit!", LoggedMessage(0x404));
    EXPECT_EQ(QV_MAX_DEVICES, volumes.opens);  // refused before the transport

    ASSERT_EQ(1, Qv02_CloseDevice(handles[6]));
    const int again = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, again);
    // The freed slot 6 is used again, but under a new handle value, so the closed handle does not
    // come to mean the new disk.
    EXPECT_EQ(6, FindDevice(again)->slot);
    EXPECT_NE(handles[6], again);
}

}  // namespace
