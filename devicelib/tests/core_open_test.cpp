// Listing, opening and closing disks: identity checks, the geometry, the system-block
// search and the loading of the information block.
#include "core_fakes.h"
#include "byte_compare.h"

namespace {

using OpenTest = CoreTest;

// Opens a formatted disk of generation two and follows the data from the raw geometry reply and
// the spare markers to the public memory status and the internal record. Three banks of different
// sizes are used so that a mix-up between bank entries would show.
TEST_F(OpenTest, FormattedSecondGenerationDiskLoadsItsSystemBlock) {
    disk.geometry[0] = 3;  // three banks; the reply's geometry reaches the caller as it is
    disk.geometry[1] = 0;
    disk.geometry[2] = 4;  // 64 pages: 32 KB blocks
    // Codes 4, 8 and 8 must come back as 1024, 2048 and 2048 blocks, that is 256 blocks for each
    // unit of the code.
    disk.geometry[3] = 4;
    disk.geometry[4] = 8;
    disk.geometry[5] = 8;
    // Maps a block number to the marker in its spare area: 0xFD marks the system block, 0xFB the
    // temporary one. Block 9 carries a second 0xFD that the search must not reach, because it ends
    // once block 7 has given the temporary block.
    disk.markers = {{3, 0xFD}, {7, 0xFB}, {9, 0xFD}};
    disk.blocks[3] = SystemBlock(32768, 1);
    DeviceListEntry entry = Entry("EFG", "2.10");
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);

    MemoryStatus status;
    // Filled with a non-zero pattern so that the zeros expected in banks 3 to 7 below can only
    // come from the call itself.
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

    // The block numbers found by the search are not part of the public status, so they are read
    // from the library's own record of the handle.
    const DeviceRecord* device = FindDevice(handle);
    EXPECT_EQ(3, device->systemBlock);
    EXPECT_EQ(7, device->tempSystemBlock);
    EXPECT_EQ(32768, device->blockSize);
    EXPECT_TRUE(device->IsFormatted());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), disk.spareReads);  // stops at the 0xFB block
    // The information block is the first 8192 bytes of the system block, here a quarter of its
    // 32768 bytes.
    EXPECT_TRUE(std::equal(disk.blocks[3].begin(), disk.blocks[3].begin() + 8192, device->info.bytes));
    // A system block that is in order needs no restoring, so opening must leave the flash
    // unwritten.
    EXPECT_TRUE(disk.blockWrites.empty());
}

// Runs the search and load over each state the two marked blocks can be in here. In all of them
// the open succeeds: a disk without a usable system block gets a handle and counts as not
// formatted, so that it can still be worked on.
TEST_F(OpenTest, SystemBlockSearchCases) {
    const std::vector<BYTE> erased(16384, 0xFF);
    std::vector<BYTE> half = SystemBlock(16384, 2);
    // Only the third 512-byte page, bytes 1024 to 1535, reads as erased; the rest still holds
    // data. That page alone must make the block count as erased. The different seeds, 2 here and 4
    // in the good block, let the checks below tell which copy was loaded.
    std::fill(half.begin() + 1024, half.begin() + 1536, 0xFF);  // validity area erased
    const std::vector<BYTE> good = SystemBlock(16384, 4);
    // reads and writes list the physical blocks read and written, in order.
    const struct {
        const char* what;
        std::map<int, BYTE> markers;
        std::map<int, std::vector<BYTE>> blocks;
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
        disk.markers = c.markers;
        // Replaces the blocks as well as the markers, since the restoring case writes to block 4
        // and its result must not reach the next case.
        disk.blocks = c.blocks;
        disk.blockReads.clear();
        disk.blockWrites.clear();
        DeviceListEntry entry = Entry();
        const int handle = Qv02_OpenDevice(&entry);
        ASSERT_NE(QV_INVALID_DEVICE, handle);
        const DeviceRecord* device = FindDevice(handle);
        EXPECT_EQ(c.system, device->systemBlock);
        EXPECT_EQ(c.temp, device->tempSystemBlock);
        // Being formatted goes with having a system block number: where neither block is usable
        // the number falls back to -1, although a 0xFD marker was found.
        EXPECT_EQ(c.system >= 0, device->IsFormatted());
        EXPECT_EQ(c.loaded, std::equal(good.begin(), good.begin() + 8192, device->info.bytes));
        std::vector<int> reads;
        for (const auto& read : disk.blockReads)
            reads.push_back(read.first);
        EXPECT_EQ(c.reads, reads);
        EXPECT_EQ(c.writes, disk.blockWrites);
        if (!c.writes.empty()) {
            // All 16384 bytes are compared, not just the 8192 kept in memory: restoring copies the
            // temporary block entire.
            EXPECT_EQ(good, disk.blocks[c.writes[0]]);  // written back whole
        }
        EXPECT_EQ(1, Qv02_CloseDevice(handle));
    }
    // An unformatted disk is a normal outcome, so none of the cases may leave an error word
    // behind.
    EXPECT_EQ(0, Qv02_GetLastError());
}

// With flash type 2 the first 512 bytes of the information come from the last page of the block,
// offset 15872 in a block of 16384 bytes, while bytes 512 to 8191 come from their usual place.
// Reading and writing must agree on this, or a change to the first page would be lost at the next
// load.
TEST_F(OpenTest, FlashType2TakesTheFirstPageFromTheLastPage) {
    disk.geometry[1] = 2;
    disk.markers[1] = 0xFD;
    disk.blocks[1] = SystemBlock(16384, 5);
    DeviceListEntry entry = Entry();
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    DeviceRecord* device = FindDevice(handle);
    const std::vector<BYTE>& block = disk.blocks[1];
    EXPECT_TRUE(std::equal(block.end() - 512, block.end(), device->info.bytes));
    EXPECT_TRUE(std::equal(block.begin() + 512, block.begin() + 8192, device->info.bytes + 512));

    // Written back, the first page goes to both places.
    device->info.bytes[0] = 0x42;
    ASSERT_TRUE(SyncDeviceInfo(device, kSyncHostToDevice));
    EXPECT_EQ(0x42, disk.blocks[1][0]);
    EXPECT_EQ(0x42, disk.blocks[1][16384 - 512]);
}

// The block pair is kept as two copies of the same information, so a write-back has to reach both
// and counts as failed if either write fails.
TEST_F(OpenTest, WriteBackGoesToBothSystemBlocksAndReportsFailures) {
    disk.markers = {{2, 0xFD}, {3, 0xFB}};
    disk.blocks[2] = SystemBlock(16384, 6);
    DeviceListEntry entry = Entry();
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    DeviceRecord* device = FindDevice(handle);
    ASSERT_TRUE(SyncDeviceInfo(device, kSyncHostToDevice));
    // The order matters as well as the set: system block 2 first, then temporary block 3. The list
    // holds only these two writes, so the open before it wrote nothing.
    EXPECT_EQ((std::vector<int>{2, 3}), disk.blockWrites);
    EXPECT_TRUE(std::equal(device->info.bytes, device->info.bytes + 8192, disk.blocks[3].begin()));
    // Only the temporary block refuses the write; success on block 2 must not hide that.
    disk.failBlockWrite = {3};
    EXPECT_FALSE(SyncDeviceInfo(device, kSyncHostToDevice));
    // A read that fails leaves the copy in memory as it was.
    const DeviceInfoBlock before = device->info;
    disk.failBlockRead = {2};
    EXPECT_FALSE(SyncDeviceInfo(device, kSyncDeviceToHost));
    EXPECT_TRUE(BytesEqual(before.bytes, device->info.bytes, 8192));
}

// First-generation disks are recognised by the text SBLK at the start of a block, not by spare
// markers. The search therefore reads block contents, touches no spare area and never yields a
// temporary block.
TEST_F(OpenTest, FirstGenerationFindsSblkAndReadsWholeLargeBlocks) {
    disk.geometry[2] = 4;  // 32 KB blocks: larger than the 16 KB the search used to assume
    disk.blocks[2] = SystemBlock(32768, 8, "SBLK");
    DeviceListEntry entry = Entry("E", "1.10");
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    const DeviceRecord* device = FindDevice(handle);
    EXPECT_EQ(2, device->systemBlock);
    EXPECT_EQ(-1, device->tempSystemBlock);
    EXPECT_TRUE(device->IsFormatted());
    // A read shorter than the block would be wrong here, so each one must ask for the full 64
    // pages of 512 bytes, 32768 bytes.
    for (const auto& read : disk.blockReads)
        EXPECT_EQ(32768u, read.second);
    EXPECT_TRUE(disk.spareReads.empty());
    EXPECT_EQ(0, memcmp(device->info.bytes, "SBLK", 4));
    EXPECT_EQ(1, Qv02_CloseDevice(handle));

    disk.blocks.clear();
    disk.blockReads.clear();
    const int unformatted = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, unformatted);
    EXPECT_FALSE(FindDevice(unformatted)->IsFormatted());
    // With no SBLK to find, the search gives up after ten blocks and the open still succeeds.
    EXPECT_EQ(10u, disk.blockReads.size());
}

// Each case breaks one step of the open after the transport has opened the volume: the geometry,
// the marker search or the loading. Whichever step fails, the volume must be closed exactly once
// and the slot given back. Error 0x406 covers both an unreadable geometry and a refused bank
// arrangement; the message tells them apart.
TEST_F(OpenTest, FailuresAfterTheVolumeOpensCloseItAndFreeTheSlot) {
    const struct {
        const char* what;
        const char* revision;
        void (*arrange)(FakeDisk&);
        int word;
        const char* message;
    } cases[] = {
        {"geometry command fails", "2.10", [](FakeDisk& d) { d.geometryFails = true; }, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"bank count 0", "2.10", [](FakeDisk& d) { d.geometry[0] = 0; }, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"bank count 9", "2.10", [](FakeDisk& d) { d.geometry[0] = 9; }, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"pages code 0", "2.10", [](FakeDisk& d) { d.geometry[2] = 0; }, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"blocks code 0 of bank 1", "2.30", [](FakeDisk& d) { d.geometry[0] = 2, d.geometry[4] = 0; }, 0x406,
         "Memory Status Reading Fail(Communication)!"},
        {"shrinking bank at 2.23", "2.23", [](FakeDisk& d) { d.geometry[0] = 2, d.geometry[4] = 3; }, 0x406,
         "Memory Arrangement Fail(K402)!"},
        {"spare read fails", "2.10", [](FakeDisk& d) { d.failSpareRead = {17}; }, 0x407,
         "Communication Fail : Read Spare! FlashNo:0, BlockNo:17, PageNo:0"},
        {"first-generation block read fails", "1.10", [](FakeDisk& d) { d.failBlockRead = {3}; }, 0x408,
         "Communication Fail : Physical Memory Reading , FlashNo:0, BlockNo:3"},
        {"system block read fails", "2.10",
         [](FakeDisk& d) {
             // The marker lets the search succeed on the spare area, so the failing read of block
             // 1 is met while loading and gives 0x409. In the first-generation case above, the
             // block read is the search itself and gives 0x408.
             d.markers = {{1, 0xFD}}, d.failBlockRead = {1};
         },
         0x409, "Device Information Update Fail : Device to Host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh disk clears the faults of the previous case and sets the open and close counts
        // back to zero, which the checks for exactly one of each rely on.
        disk = FakeDisk();
        c.arrange(disk);
        DeviceListEntry entry = Entry("E", c.revision);
        EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
        EXPECT_EQ(c.word, Qv02_GetLastError());
        EXPECT_EQ(c.message, LoggedMessage(c.word));
        EXPECT_TRUE(Exists(TempFile(c.word, "Bin")));  // logged with the device
        EXPECT_EQ(1, disk.opens);
        EXPECT_EQ(1, disk.closes);
    }
    // No slot was kept: sixteen opens still succeed.
    disk = FakeDisk();
    DeviceListEntry entry = Entry();
    // A single slot kept by one of the failed opens would make the last of these fail.
    for (int i = 0; i < QV_MAX_DEVICES; ++i)
        EXPECT_NE(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry)) << i;
}

TEST_F(OpenTest, BankOrderIsCheckedUpTo223Only) {
    disk.geometry[0] = 2;
    disk.geometry[4] = 3;  // bank 1 smaller than bank 0
    DeviceListEntry entry = Entry("E", "2.24");
    EXPECT_NE(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    entry = Entry("E", "1.50");  // first generation is checked too
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ(0x406, Qv02_GetLastError());
}

// The platform decides which identity counts. On NT the drive letter must lie in the single range
// 'A' to 'z', codes 65 to 122, which lets '[' (91) through, and the ids of -1 are ignored. On the
// 95 line host and target must each lie in 0 to 15, and the letter of 0 is ignored.
TEST_F(OpenTest, IdentityChecksOfBothLines) {
    const struct {
        const char* what;
        DWORD platform;
        char letter;
        int host, target;
        int word;  // 0: reaches the transport's open
        const char* message;
    } cases[] = {
        {"'A' passes", VER_PLATFORM_WIN32_NT, 'A', -1, -1, 0, nullptr},
        {"'[' lies between 'A' and 'z'", VER_PLATFORM_WIN32_NT, '[', -1, -1, 0, nullptr},
        {"'z' passes", VER_PLATFORM_WIN32_NT, 'z', -1, -1, 0, nullptr},
        {"'@' below 'A'", VER_PLATFORM_WIN32_NT, '@', -1, -1, 0x401, "Invalid Drive Letter : @ "},
        {"'{' above 'z'", VER_PLATFORM_WIN32_NT, '{', -1, -1, 0x401, "Invalid Drive Letter : { "},
        {"95 line: 15/15", VER_PLATFORM_WIN32_WINDOWS, 0, 15, 15, 0, nullptr},
        {"95 line: host 16", VER_PLATFORM_WIN32_WINDOWS, 0, 16, 0, 0x402, "Invalid Host ID : 16 "},
        {"95 line: target -1", VER_PLATFORM_WIN32_WINDOWS, 0, 0, -1, 0x402, "Invalid Target ID : -1 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seam.platform = c.platform;
        disk.opens = 0;
        DeviceListEntry entry = Entry();
        entry.driveLetters[0] = c.letter;
        entry.hostId = c.host;
        entry.targetId = c.target;
        const int handle = Qv02_OpenDevice(&entry);
        if (c.word == 0) {
            EXPECT_NE(QV_INVALID_DEVICE, handle);
            EXPECT_EQ(1, disk.opens);
            Qv02_CloseDevice(handle);
        } else {
            EXPECT_EQ(QV_INVALID_DEVICE, handle);
            EXPECT_EQ(c.word, Qv02_GetLastError());
            EXPECT_EQ(c.message, LoggedMessage(c.word));
            // A refused identity must never get as far as the transport.
            EXPECT_EQ(0, disk.opens);
        }
    }
}

// When the transport cannot open the volume there is no device to dump or close, so the log has
// its message but no binary file, unlike the failures after opening.
TEST_F(OpenTest, TransportOpenFailureIsLoggedWithoutDevice) {
    disk.openFails = true;
    DeviceListEntry entry = Entry("G");
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ(0x405, Qv02_GetLastError());
    EXPECT_EQ("Device Open Fail DriveLetter : G", LoggedMessage(0x405));
    EXPECT_FALSE(Exists(TempFile(0x405, "Bin")));
    EXPECT_EQ(0, disk.closes);

    // The disk still refuses to open; only the platform changes. The message now names host and
    // target, although the entry still has the letter G.
    seam.platform = VER_PLATFORM_WIN32_WINDOWS;
    entry.hostId = 2;
    entry.targetId = 5;
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ("Device Open Fail Host ID : 2, TargetID : 5", LoggedMessage(0x405));
}

TEST_F(OpenTest, SeventeenthOpenFailsUntilOneIsClosed) {
    DeviceListEntry entry = Entry();
    std::vector<int> handles;
    for (int i = 0; i < QV_MAX_DEVICES; ++i)
        handles.push_back(Qv02_OpenDevice(&entry));
    // Putting the handles in a set drops duplicates, so the full count shows that sixteen opens of
    // the same entry gave sixteen different handles.
    EXPECT_EQ(QV_MAX_DEVICES, static_cast<int>(std::set<int>(handles.begin(), handles.end()).size()));
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ(0x404, Qv02_GetLastError());
    EXPECT_EQ("Exceed Maximum Device Limit!", LoggedMessage(0x404));
    EXPECT_EQ(QV_MAX_DEVICES, disk.opens);  // refused before the transport

    ASSERT_EQ(1, Qv02_CloseDevice(handles[6]));
    const int again = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, again);
    // The freed slot is used again, but under a new handle value, so a caller still holding the
    // old handle does not hold that of the new device.
    EXPECT_EQ(6, FindDevice(again)->slot);
    EXPECT_NE(handles[6], again);
}

// The vendor DEV__OEM, in capitals only, selects the listing of supported devices, which takes
// just the product. Other vendors go to the ordinary listing with two pairs of ids: the first
// padded with blanks to 8 and 16 characters, the second unpadded. Longer ids are cut to those
// widths, so USB-DISK-LONGER becomes USB-DISK.
TEST_F(OpenTest, EnumDevicePassesTheIdsAsEachListingWantsThem) {
    DeviceList list = {};
    EXPECT_EQ(1, Qv02_EnumDevice("DEV__OEM", "QUARVEL", &list));
    EXPECT_EQ(1, Qv02_EnumDevice("dev__oem", "QUARVEL", &list));
    EXPECT_EQ(1, Qv02_EnumDevice("USB-DISK-LONGER", "QUARVEL_FLASHUSB_AND_MORE", &list));
    EXPECT_EQ((std::vector<std::string>{
                  "EnumSupportedDevices[QUARVEL]",
                  "EnumDevices[dev__oem][QUARVEL         ][dev__oem][QUARVEL]",
                  "EnumDevices[USB-DISK][QUARVEL_FLASHUSB][USB-DISK][QUARVEL_FLASHUSB]",
              }),
              disk.enumCalls);

    // An empty result is reported as 0x302 on both platforms, with the text naming the interface
    // in use: SPTI on NT, ASPI on the 95 line.
    disk.enumResult = 0;
    EXPECT_EQ(0, Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list));
    EXPECT_EQ(0x302, Qv02_GetLastError());
    EXPECT_EQ("SPTI Error(Invalid Previledge Level)!", LoggedMessage(0x302));
    seam.platform = VER_PLATFORM_WIN32_WINDOWS;
    EXPECT_EQ(0, Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list));
    EXPECT_EQ("ASPI Error!", LoggedMessage(0x302));
    // A null product has its own error word, 0x303, which keeps a bad argument apart from a
    // listing that found nothing.
    EXPECT_EQ(0, Qv02_EnumDevice("USB-DISK", nullptr, &list));
    EXPECT_EQ(0x303, Qv02_GetLastError());
}

}  // namespace
