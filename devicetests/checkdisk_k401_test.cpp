// Low-level format on the first generation: the bad-block survey, the system area, the
// replacement tables and the capacity the host works out itself.
#include <gtest/gtest.h>

#include <functional>

#include "byte_compare.h"
#include "checkdisk_fixture.h"

namespace {

// Formats simulated first-generation disks through Qv02_CheckDisk and checks the flash, the device
// record, the command log and the reported errors. A test describes the disk and its bad blocks,
// plugs it in, opens it, and clears the log before the run so that the commands of the open are
// not counted. Some tests then close and open the disk again, so that the information is read back
// from flash. The written blocks are checked in order, because the tables must go out before the
// system block.
class K401Test : public CheckDiskTest {
protected:
    // The revision starts with a digit below 2, which is what makes Geometry choose the first
    // generation.
    static qvsim::DiskConfig Disk(int banks = 1, int blocksPerBank = 1024, int pagesPerBlock = 32) {
        return Geometry("1.10", banks, blocksPerBank, pagesPerBlock);
    }
    // Both ends are included and the blocks are in bank 0: from 1 to 250 marks 250 blocks. It
    // changes the configuration, so call it before the disk is plugged in.
    static void MarkBad(qvsim::DiskConfig& config, int from, int to) {
        for (int b = from; b <= to; ++b)
            config.factoryBad.insert({0, b});
    }
    // Entry i of a replacement table (big-endian, one per block of the bank).
    int Entry(int tableBlock, int i) {
        const std::vector<BYTE> table = Data(tableBlock);
        // Entry 100 is in bytes 200 and 201; the bytes 0x01 0xFF there give 511. 0xFFFF means that
        // the block has no replacement.
        return table[2 * i] << 8 | table[2 * i + 1];
    }
};

// A system block as an earlier format left it, with what a user made of the disk.
std::vector<BYTE> OldInfo(uint32_t capacity) {
    std::vector<BYTE> info(8192, 0);
    memcpy(info.data(), "SBLK", 4);
    // The five reserved block numbers. Byte 8 is skipped and stays 0, as in a system block the
    // format writes itself.
    info[4] = 1, info[5] = 2, info[6] = 3, info[7] = 4, info[9] = 5;
    // Big-endian: 1000 is stored as 00 00 03 E8. Only this copy is set, while a format writes the
    // capacity at byte 10 as well.
    qvsim::PutBe32(info.data() + 40, capacity);
    memcpy(info.data() + 16, "OLDVENDR", 8);
    info[44] = 0x12, info[45] = 0x34, info[46] = 0x56, info[47] = 0x78;
    // Fills bytes 52 to 67 with nonzero values, so that the test can see the format clear them.
    memcpy(info.data() + 52, "\x01\x02\x03\x04\x05\x06\x07\x08PASSWORD", 16);
    info[644] = 6, info[645] = 3, info[646] = 'K', info[648] = '1';
    memcpy(info.data() + 768, "OLD_PRODUCT_ID16", 16);
    for (int i = 0; i < 512; ++i)
        info[1536 + i] = static_cast<BYTE>(i * 3 + 2);
    return info;
}

TEST_F(K401Test, AQuickCheckWritesOnlyTheTablesAndTheSystemBlock) {
    Plug(Disk());
    const int handle = Open();
    disk->ClearLog();
    ASSERT_EQ(1, Qv02_CheckDisk(handle, 0, Record, 3)) << Hex(Qv02_GetLastError());
    // The table goes to block 1 first and the system block to block 0 last. If the table write
    // fails, no system block has been written and the disk still counts as blank.
    EXPECT_EQ((std::vector<int>{1, 0}), WrittenBlocks());
    // One mark is read for each of the 1024 blocks.
    EXPECT_EQ(1024u, Logged(0xF2).size());

    const DeviceInfoBlock& info = Device(handle)->info;
    EXPECT_TRUE(info.Matches(0, "SBLK", 4));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 0, 5}),
              (std::vector<int>{info.Byte(4), info.Byte(5), info.Byte(6), info.Byte(7), info.Byte(8),
                                info.Byte(9)}));
    // Eight blocks are kept out of the capacity: 1024 - 8 = 1016 blocks of 32 pages give 32512.
    // The same number must be at byte 10.
    EXPECT_EQ(32u * (1024 - 8), info.Be32(40));
    EXPECT_EQ(32u * (1024 - 8), info.Be32(10));
    EXPECT_EQ(2, info.Byte(14));
    EXPECT_TRUE(info.Matches(16, "USB-DISKQUARVEL_FLASHUSB", 24));
    EXPECT_EQ(0x3A51, info.Be16(44));
    EXPECT_EQ(0x0401, info.Be16(46));
    EXPECT_EQ((std::vector<int>{8, 5, 0x50}),
              (std::vector<int>{info.Byte(48), info.Byte(49), info.Byte(50)}));
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(0xFFFF, Entry(1, i)) << "entry " << i;

    // Reported from the caller's thread, every 64 blocks, then the end.
    const auto calls = progress.Calls();
    // 1024 / 64 gives 16 reports, at positions 0 to 960, and the final one at 1024 makes 17.
    ASSERT_EQ(17u, calls.size());
    EXPECT_FALSE(progress.AnyFromAnotherThread());
    EXPECT_EQ(960u, calls[15].position);
    EXPECT_EQ(1024u, calls[16].position);
    EXPECT_EQ(1024u, calls[16].total);
    Qv02_CloseDevice(handle);

    const int again = Open();
    EXPECT_EQ(0, Device(again)->systemBlock);
    EXPECT_TRUE(BytesEqual(info.bytes, Device(again)->info.bytes, 8192));
}

// The cases sit on both sides of each limit. With 250 bad blocks in a bank the format succeeds,
// with 251 it refuses. Nine good blocks leave 9 - 8 = 1 block, a capacity of 32, while eight would
// leave none. A bank of 4352 blocks needs a table of 8704 bytes, but a block of 16 pages holds
// only 8192.
TEST_F(K401Test, BadBlocksDecideTheLayoutOrRefuseTheDisk) {
    struct Case {
        const char* name;
        int banks, blocks, pages;
        std::function<void(qvsim::DiskConfig&)> bad;
        int word;  // 0: success
        const char* message;
        // With 250 of 1024 blocks bad, 774 are good and 774 - 8 = 766 are counted, which gives
        // 24512.
        uint32_t capacity;
        // The first five good blocks after block 0. When blocks 1 to 250 are bad they are 251 to
        // 255.
        std::vector<int> reserved;  // bytes 4 to 7, 9
    } const cases[] = {
        {"block 0",
         1,
         1024,
         32,
         [](qvsim::DiskConfig& d) { MarkBad(d, 0, 0); },
         0x704,
         "Bad First Block (K401)",
         0,
         {}},
        {"250 of 256",
         1,
         1024,
         32,
         [](qvsim::DiskConfig& d) { MarkBad(d, 1, 250); },
         0,
         "",
         32 * (774 - 8),
         {251, 252, 253, 254, 255}},
        {"251 of 256",
         1,
         1024,
         32,
         [](qvsim::DiskConfig& d) { MarkBad(d, 1, 251); },
         0x704,
         "Too Many Bad Block : 251 (K401)",
         0,
         {}},
        {"eight usable",
         1,
         256,
         32,
         [](qvsim::DiskConfig& d) { MarkBad(d, 8, 255); },
         0x704,
         "Too Many Bad Block : 248 (K401)",
         0,
         {}},
        {"six usable",
         1,
         256,
         32,
         [](qvsim::DiskConfig& d) { MarkBad(d, 6, 255); },
         0x704,
         "Too Many Bad Block : 250 (K401)",
         0,
         {}},
        {"nine usable", 1, 256, 32, [](qvsim::DiskConfig& d) { MarkBad(d, 9, 255); }, 0, "", 32, {1, 2, 3, 4, 5}},
        {"five banks", 5, 256, 32, nullptr, 0x704, "Too Many Flash Banks : 5 (K401)", 0, {}},
        {"table too long", 1, 4352, 16, nullptr, 0x704, "Too Many Blocks In A Bank : 4352 (K401)", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvsim::DiskConfig config = Disk(c.banks, c.blocks, c.pages);
        // Two cases have no bad blocks and leave the function empty; calling an empty
        // std::function throws.
        if (c.bad) c.bad(config);
        Plug(config);
        const int handle = Open();
        disk->ClearLog();
        const int result = Qv02_CheckDisk(handle, 0, nullptr, 0);
        // Read once and kept, so that the word and its message are checked for the same failure.
        const int word = Qv02_GetLastError();
        if (c.word) {
            EXPECT_EQ(0, result);
            EXPECT_EQ(Hex(c.word), Hex(word));
            EXPECT_EQ(c.message, LoggedMessage(word));
            // A refusal must come before the first write, so that the disk keeps what it held.
            EXPECT_TRUE(WrittenBlocks().empty()) << "a refused disk was written to";
        } else {
            ASSERT_EQ(1, result) << Hex(word);
            const DeviceInfoBlock& info = Device(handle)->info;
            EXPECT_EQ(c.capacity, info.Be32(40));
            EXPECT_EQ(c.reserved, (std::vector<int>{info.Byte(4), info.Byte(5), info.Byte(6), info.Byte(7),
                                                    info.Byte(9)}));
        }
        Qv02_CloseDevice(handle);
    }
}

// A bad block past the system area is replaced by the highest free block; the walk stops where
// the replacements begin. Each bank has its own table.
TEST_F(K401Test, BadBlocksGetReplacementsFromTheTopInTheTableOfTheirBank) {
    qvsim::DiskConfig config = Disk(2, 256);
    config.factoryBad = {{0, 100}, {1, 10}, {1, 20}};
    Plug(config);
    const int handle = Open();
    disk->ClearLog();
    ASSERT_EQ(1, Qv02_CheckDisk(handle, 0, nullptr, 0)) << Hex(Qv02_GetLastError());
    // Both tables are in bank 0, block 1 for bank 0 and block 2 for bank 1, and the system block
    // again comes last.
    EXPECT_EQ((std::vector<int>{1, 2, 0}), WrittenBlocks());
    // A replacement is numbered across the whole disk: 511 is block 255 of bank 1, so a bad block
    // in bank 0 can be replaced from another bank.
    EXPECT_EQ(511, Entry(1, 100));
    EXPECT_EQ(0xFFFF, Entry(1, 99));
    // The index is the block's number within its bank, but the value is not: block 10 of bank 1
    // gets 510, the next free block from the top.
    EXPECT_EQ(510, Entry(2, 10));
    EXPECT_EQ(509, Entry(2, 20));
    // This is block 511, already used as a replacement. It is good itself, so its own entry stays
    // empty.
    EXPECT_EQ(0xFFFF, Entry(2, 255));
    // 512 blocks, three bad, three taken as replacements; the walk stopped at block 509.
    EXPECT_EQ(32u * (509 - 3 + 3 - 8), Device(handle)->info.Be32(40));
}

// The full format tests each block with two patterns that fill the whole block, and writes
// back what the first five good blocks held; the sixth is saved but not restored.
TEST_F(K401Test, TheFullFormatFindsWeakBlocksAcrossTheWholeBlockAndRestoresFiveBlocks) {
    qvsim::DiskConfig config = Disk(1, 256, 64);  // 32 KB blocks, twice the pattern
    config.weakTail = {{0, 20}};  // only its last byte fails
    Plug(config);
    // Each block gets its own fill byte, 0x10 to 0x17, so a block restored to the wrong place
    // would be noticed.
    for (int b = 0; b < 8; ++b)
        WriteBlock(*disk, b, std::vector<BYTE>(32768, static_cast<BYTE>(0x10 + b)));
    const int handle = Open();
    disk->ClearLog();
    ASSERT_EQ(1, Qv02_CheckDisk(handle, 1, Record, 0)) << Hex(Qv02_GetLastError());
    const auto marked = Logged(0xF6);
    ASSERT_EQ(1u, marked.size());
    EXPECT_EQ(20, marked[0].block);
    EXPECT_TRUE(disk->Model().IsBad(0, 20));
    EXPECT_EQ(255, Entry(1, 20));

    // Blocks 0 and 1 are among the five as well, but by now they hold the system block and the
    // table, so only these three can show the old data.
    for (int b : {2, 3, 4})
        EXPECT_EQ(std::vector<BYTE>(32768, static_cast<BYTE>(0x10 + b)), Data(b)) << "block " << b;
    EXPECT_EQ(std::vector<BYTE>(32768, 0), Data(5)) << "the sixth block";
    const auto calls = progress.Calls();
    // With 256 blocks the reports come every 16 blocks: 16 of them up to 240, then the final one.
    ASSERT_EQ(17u, calls.size());
    EXPECT_EQ(240u, calls[15].position);
    EXPECT_EQ(256u, calls[16].position);
    Qv02_CloseDevice(handle);

    const int again = Open();
    EXPECT_TRUE(Device(again)->IsFormatted());
}

TEST_F(K401Test, AFormattedDiskKeepsItsIdentityAndUserData) {
    struct Case {
        const char* name;
        std::function<void(std::vector<BYTE>&)> edit;
        uint32_t capacity;
    } const cases[] = {
        {"capacity caps", [](std::vector<BYTE>&) {}, 1000},
        {"no cap from 0.", [](std::vector<BYTE>& info) { memcpy(info.data() + 40, "0.90", 4); },
         32 * (1024 - 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> old = OldInfo(1000);
        c.edit(old);
        Plug(Disk());
        // Written after Plug, which gives a blank disk, and before Open, which has to find it to
        // take the disk as formatted.
        PutSystemBlock(0, old, 0xFF);
        disk->Ram().locks[0] = 1;
        int handle = Open();
        disk->ClearLog();
        ASSERT_EQ(1, Qv02_CheckDisk(handle, 0, nullptr, 0)) << Hex(Qv02_GetLastError());
        // The log was cleared just before the run, so index 1 is its second command. The call to
        // at throws if fewer than two were sent.
        EXPECT_EQ(0xF8, Sent().at(1).op) << "a locked zone is unlocked first";
        Qv02_CloseDevice(handle);

        handle = Open();
        const DeviceInfoBlock& info = Device(handle)->info;
        // The disk could give 32512, but the old value of 1000 is lower and is kept. In the second
        // case bytes 40 to 43 hold text starting with "0.", so the full 32512 is expected.
        EXPECT_EQ(c.capacity, info.Be32(40));
        EXPECT_EQ(c.capacity, info.Be32(10));
        EXPECT_TRUE(std::equal(old.begin() + 16, old.begin() + 40, info.bytes + 16)) << "identity";
        EXPECT_TRUE(std::equal(old.begin() + 44, old.begin() + 48, info.bytes + 44)) << "USB ids";
        EXPECT_TRUE(std::equal(old.begin() + 512, old.begin() + 2048, info.bytes + 512))
            << "serial, product, data";
        // Covers bytes 51 to 68, since the end is exclusive. The old block had nonzero values in
        // 52 to 67, so these zeros come from the format.
        EXPECT_TRUE(std::all_of(info.bytes + 51, info.bytes + 69, [](BYTE b) { return b == 0; }))
            << "password and zone kind";
        Qv02_CloseDevice(handle);
    }
}

// Each failure is an armed fault on the nth command of its kind; the log shows which command
// it hit.
TEST_F(K401Test, FailuresHaveTheirWordAndMessage) {
    struct Case {
        const char* name;
        const char* selector;
        // Counted from 1, while blocks count from 0: the 301st mark read is the one for block 300.
        int nth;
        // A command that addresses no block shows -1:-1.
        const char* hit;  // op bank:block
        int word;
        const char* message;
        // Defaults to the quick check, so only the full-format row has to give a mode.
        int mode = 0;
    } const cases[] = {
        {"lock mode", "lock-mode", 1, "FE -1:-1", 0x70A, "Communication Fail : Get Protect Mode (K401)"},
        {"table", "write-block", 1, "F3 0:1", 0x707, "Communication Fail : Write Flash (K401)"},
        {"system block", "write-block", 2, "F3 0:0", 0x707, "Communication Fail : Write Flash (K401)"},
        {"bad-block mark", "bad-mark", 301, "F2 0:300", 0x706,
         "Communication Fail : Get Bad Block Mark(0, 300) (K401)"},
        {"bad-block mark, full format", "bad-mark", 4, "F2 0:3", 0x706,
         "Communication Fail : Get Bad Block Mark(0, 3) (K401)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plug(Disk());
        const int handle = Open();
        // The fault is armed after the open, so the count starts with the commands of the run
        // itself.
        EXPECT_EQ(0, CheckDiskFailing(handle, c.mode, nullptr, c.selector, c.nth, c.hit));
        const int word = Qv02_GetLastError();
        EXPECT_EQ(Hex(c.word), Hex(word));
        EXPECT_EQ(c.message, LoggedMessage(word));
        // The blank disk is still blank, and the record says so: nothing half-built is left
        // for the next export to write out.
        EXPECT_EQ(-1, Device(handle)->systemBlock);
        EXPECT_FALSE(Device(handle)->IsFormatted());
        // Only the surface test writes before the marks are all known.
        if (c.mode == 0 && c.word == 0x706) {
            // The quick check reads all the marks before its first write, so a failure at block
            // 300 must leave the flash untouched.
            EXPECT_EQ(std::vector<int>{}, WrittenBlocks());
        }
        Qv02_CloseDevice(handle);
    }
}

}  // namespace
