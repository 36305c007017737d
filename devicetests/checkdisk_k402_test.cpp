// Check disk on the second generation: the surface test, the device's own check disk with the
// progress thread beside it, and the new system block with what it carries over.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "byte_compare.h"
#include "checkdisk_fixture.h"

namespace {

using K402Test = CheckDiskTest;

// An information block as an earlier check disk left it, with what a user made of the disk.
std::vector<BYTE> OldInfo(const char* signature, uint32_t capacity) {
    std::vector<BYTE> info(8192, 0);
    memcpy(info.data(), signature, 4);
    qvsim::PutBe32(info.data() + 4, capacity);
    info[36] = 0xAB, info[37] = 0xCD, info[38] = 0xEF, info[39] = 0x01;  // USB ids
    info[50] = 1;                                                        // software write protection
    info[63] = 3;                                                        // zones: not carried over
    info[644] = 8, info[645] = 3, info[646] = 'S', info[648] = 'N', info[650] = '7';
    memcpy(info.data() + 768, "MY_PRODUCT_ID_16", 16);
    for (int i = 0; i < 512; ++i)
        info[1536 + i] = static_cast<BYTE>(i * 5 + 1);
    return info;
}

TEST_F(K402Test, TotalsAndTheTimeOutFollowTheBlockCount) {
    struct Case {
        int banks, blocks, mode;
        unsigned total;
        DWORD timeout;
    } const cases[] = {{1, 4096, 1, 532, 60}, {1, 4096, 0, 20, 60}, {2, 2048, 1, 532, 60}, {1, 512, 0, 0, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.banks) + " x " + std::to_string(c.blocks) + " blocks, mode " +
                     std::to_string(c.mode));
        Plug(Geometry("2.30", c.banks, c.blocks));
        progress.Clear();
        const int handle = Open();
        ASSERT_EQ(1, Qv02_CheckDisk(handle, c.mode, Record, 41)) << Hex(Qv02_GetLastError());
        EXPECT_EQ(41, lastUser_);

        const auto checks = Logged(0x09);
        ASSERT_EQ(1u, checks.size());
        EXPECT_EQ(c.timeout, checks[0].timeout);
        EXPECT_EQ(0, checks[0].cdb[6]);
        const auto calls = progress.Calls();
        ASSERT_FALSE(calls.empty());
        for (const ProgressCall& call : calls)
            EXPECT_EQ(c.total, call.total);
        EXPECT_EQ(c.total, calls.back().position);
        // Each bank is walked with its own block numbers.
        const auto blockChecks = Logged(0x15);
        EXPECT_EQ(c.mode == 1 ? 2u * c.banks * c.blocks : 0u, blockChecks.size());
        for (size_t i = 0; i < blockChecks.size(); ++i) {
            const int k = static_cast<int>(i) % (c.banks * c.blocks);
            ASSERT_EQ(k / c.blocks, blockChecks[i].bank) << "check " << i;
            ASSERT_EQ(k % c.blocks, blockChecks[i].block) << "check " << i;
        }
        Qv02_CloseDevice(handle);
    }
}

// The thread reports while the device works; the device here waits until it has.
TEST_F(K402Test, TheCallbackRunsOnAnotherThreadAndTheLastCallIsTheTotal) {
    Plug(Geometry("2.10", 1, 4096));
    Hooks().beforeCheckDisk = [&] {
        for (int i = 0; i < 500 && !progress.AnyFromAnotherThread(); ++i)
            Sleep(10);
    };
    const int handle = Open();
    ASSERT_EQ(1, Qv02_CheckDisk(handle, 0, Record, 5));
    EXPECT_TRUE(progress.AnyFromAnotherThread());
    const auto calls = progress.Calls();
    EXPECT_EQ(20u, calls.back().position);
    EXPECT_EQ(20u, calls.back().total);
    EXPECT_EQ(0, LiveCheckDiskProgressRecords());

    Hooks().beforeCheckDisk = nullptr;
    EXPECT_EQ(1, Qv02_CheckDisk(handle, 0, nullptr, 0));
    EXPECT_EQ(1, Qv02_CheckDisk(handle, 1, nullptr, 0));
}

// Slow on the progress thread, so that a report the thread is making when the device fails
// would land after the final one if the run did not wait for the thread.
DWORD g_callerThread = 0;
void __stdcall SlowRecord(int user, unsigned position, unsigned total) {
    if (GetCurrentThreadId() != g_callerThread) Sleep(200);
    CheckDiskTest::Record(user, position, total);
}

TEST_F(K402Test, AFailedCheckDiskCommandEndsTheThreadAndReportsTheTotal) {
    g_callerThread = GetCurrentThreadId();
    Plug(Geometry("2.10", 1, 4096));
    Hooks().beforeCheckDisk = [&] {
        for (int i = 0; i < 500 && !progress.AnyFromAnotherThread(); ++i)
            Sleep(10);
    };
    const int handle = Open();
    Arm("check-disk");
    EXPECT_EQ(0, Qv02_CheckDisk(handle, 0, SlowRecord, 0));
    EXPECT_EQ(0, LiveCheckDiskProgressRecords()) << "the thread outlived the export";
    const int word = Qv02_GetLastError();
    EXPECT_EQ(0x703, word);
    EXPECT_EQ("Communication Fail : Check Disk TimeOut Value : 60SEC,  (K402)", LoggedMessage(word));
    const auto calls = progress.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(20u, calls.back().position);
    EXPECT_EQ(20u, calls.back().total);
    EXPECT_TRUE(Seam().messageBoxes.empty());
}

// A callback that does not come back in time: the run says so, and the thread cleans up after
// itself whenever the callback returns.
HANDLE g_entered = nullptr;
HANDLE g_release = nullptr;
std::atomic<int> g_blockingCalls(0);

void __stdcall Blocking(int, unsigned, unsigned) {
    ++g_blockingCalls;
    SetEvent(g_entered);
    WaitForSingleObject(g_release, 20000);
}

TEST_F(K402Test, ACallbackThatBlocksGivesWaitTimeOutAndNothingBreaksAfterwards) {
    g_entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_blockingCalls = 0;
    SetCheckDiskTiming({1, 50});
    Plug(Geometry("2.10", 1, 4096));
    Hooks().beforeCheckDisk = [] { WaitForSingleObject(g_entered, 5000); };
    PutSystemBlock(5, OldInfo("SB23", 0xFFFFFFFF), 0xFD);
    const int handle = Open();
    // The box waits for the user; the disk must not depend on what happens while it is up.
    std::string productIdAtTheBox;
    Hooks().onMessageBox = [&] {
        const std::vector<BYTE> block = Data(0);
        productIdAtTheBox.assign(block.begin() + 768, block.begin() + 784);
    };

    EXPECT_EQ(0, Qv02_CheckDisk(handle, 0, Blocking, 0));
    EXPECT_EQ(0, Qv02_GetLastError());
    EXPECT_EQ(std::vector<std::string>{"Wait Time Out"}, Seam().messageBoxes);
    EXPECT_EQ("MY_PRODUCT_ID_16", productIdAtTheBox);
    // The device did its work; the new system block still got what the old one knew.
    DeviceRecord* device = Device(handle);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(0, device->systemBlock);
    EXPECT_TRUE(device->info.Matches(768, "MY_PRODUCT_ID_16", 16));
    EXPECT_EQ(1, LiveCheckDiskProgressRecords());

    SetEvent(g_release);
    for (int i = 0; i < 500 && LiveCheckDiskProgressRecords() != 0; ++i)
        Sleep(10);
    EXPECT_EQ(0, LiveCheckDiskProgressRecords()) << "the thread did not let go of its record";
    EXPECT_EQ(1, g_blockingCalls.load()) << "the thread went on reporting after the stop";
    Qv02_CloseDevice(handle);
    CloseHandle(g_entered);
    CloseHandle(g_release);
}

TEST_F(K402Test, TheNewSystemBlockKeepsWhatTheOldOneKnew) {
    struct Case {
        const char* revision;
        const char* signature;
        uint32_t oldCapacity;
        bool carried;
        uint32_t capacity;  // 0: the device's
        int flashType;
    } const cases[] = {
        {"2.30", "SB03", 0xFFFFFFFF, true, 0, 0}, {"2.30", "SB23", 0, true, 0, 0},
        {"2.30", "SB02", 1000, true, 1000, 0},    {"2.30", "XB23", 1000, false, 0, 0},
        {"3.10", "XB23", 1000, false, 0, 0},      {"2.30", "SB23", 1000, true, 1000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.revision) + " " + c.signature + " " + std::to_string(c.oldCapacity) +
                     " type " + std::to_string(c.flashType));
        qvsim::DiskConfig config = Geometry(c.revision, 1, 1024, 32, c.flashType);
        // The fresh identity the device's check disk writes.
        config.product = "FACTORY PRODUCT";
        config.usbVid = 0x1111;
        Plug(config);
        PutSystemBlock(5, OldInfo(c.signature, c.oldCapacity), 0xFD);
        PutSystemBlock(6, OldInfo(c.signature, c.oldCapacity), 0xFB);
        // Flash type 2 keeps the first page of the information in the block's last page; what
        // the first page holds then is not the information.
        if (c.flashType == 2) {
            std::vector<BYTE> page(512, 0x5A);
            ASSERT_TRUE(disk->Model().WritePage(0, 5, 0, page.data(), nullptr));
        }
        int handle = Open();
        ASSERT_EQ(1, Qv02_CheckDisk(handle, 0, nullptr, 0)) << Hex(Qv02_GetLastError());
        EXPECT_EQ(0, Device(handle)->systemBlock);
        EXPECT_EQ(1, Device(handle)->tempSystemBlock);
        Qv02_CloseDevice(handle);

        // What the next open reads is what the run left.
        handle = Open();
        const DeviceInfoBlock& info = Device(handle)->info;
        const std::vector<BYTE> old = OldInfo(c.signature, c.oldCapacity);
        const uint32_t deviceCapacity = static_cast<uint32_t>((1024 - 2 - 32) * 32);
        EXPECT_EQ(c.capacity ? c.capacity : deviceCapacity, info.Be32(4));
        EXPECT_EQ(1, info.ZoneCount()) << "the zone table is the device's";
        if (c.carried) {
            EXPECT_TRUE(std::equal(old.begin() + 8, old.begin() + 63, info.bytes + 8));
            EXPECT_TRUE(std::equal(old.begin() + 512, old.begin() + 1024, info.bytes + 512));
            EXPECT_TRUE(std::equal(old.begin() + 1536, old.begin() + 2048, info.bytes + 1536));
        } else {
            EXPECT_TRUE(info.Matches(768, "FACTORY PRODUCT ", 16));
            EXPECT_EQ(0x1111, info.Be16(36));
            const bool third = std::string(c.revision) >= "3.0";
            EXPECT_EQ(third ? 0 : 1, info.Byte(48));
            EXPECT_EQ(third ? 0 : 1, info.Byte(49));
            EXPECT_EQ(third ? 1 : 0, info.Byte(56));
        }
        Qv02_CloseDevice(handle);
    }
}

// The device may leave only a temporary block; the open takes it as the system block, and so
// must the run, or the two would disagree about where the information lives.
TEST_F(K402Test, ADiskWhoseFirstMarkerIs0xFBReopensAfterCheckDisk) {
    Plug(Geometry("2.30"));
    // The device's check disk leaves its first block marked 0xFB and the next 0xFD.
    Hooks().afterCheckDisk = [this] {
        RemarkBlock(0, qvsim::kTempMarker);
        RemarkBlock(1, qvsim::kSystemMarker);
    };
    PutSystemBlock(9, OldInfo("SB23", 0xFFFFFFFF), 0xFD);
    int handle = Open();
    ASSERT_EQ(1, Qv02_CheckDisk(handle, 0, nullptr, 0)) << Hex(Qv02_GetLastError());
    EXPECT_EQ(0, Device(handle)->systemBlock);
    EXPECT_EQ(-1, Device(handle)->tempSystemBlock);
    const DeviceInfoBlock written = Device(handle)->info;
    Qv02_CloseDevice(handle);

    handle = Open();
    EXPECT_EQ(0, Device(handle)->systemBlock);
    EXPECT_TRUE(BytesEqual(written.bytes, Device(handle)->info.bytes, sizeof written.bytes));
    EXPECT_TRUE(Device(handle)->info.Matches(768, "MY_PRODUCT_ID_16", 16));
}

// Each failure is an armed fault on the nth command of its kind after the open; the log shows
// which command it hit.
TEST_F(K402Test, EveryFailureHasItsWordAndMessageAndEndsTheThread) {
    struct Case {
        const char* name;
        const char* revision;
        int blocks, mode;
        const char* selector;  // null: no fault
        int nth, times;        // fails from the nth command of its kind on, this many times
        const char* hit;       // op bank:block
        bool unmarked;         // the device's check disk leaves no marker
        int word;
        const char* message;
    } const cases[] = {
        {"old block", "2.10", 1024, 0, "read-block", 1, 1, "04 0:5", false, 0x702,
         "Communication Fail : Read Flash (K402)"},
        {"spare", "2.10", 1024, 0, "read-spare", 2, 1, "0D 0:1", false, 0x705,
         "Communication Fail : Read Spare, Block No-1, (K402)"},
        {"no marker", "2.10", 1024, 0, nullptr, 0, 0, "none", true, 0x704,
         "Check Disk Finished, But i can't find system block (K402)"},
        {"new block read", "2.10", 1024, 0, "read-block", 2, 1, "04 0:0", false, 0x702,
         "Communication Fail : Read Flash (K402)"},
        {"new block write", "2.10", 1024, 0, "write-block", 1, 1, "03 0:0", false, 0x707,
         "Communication Fail : Write Flash (K402)"},
        {"set bad block", "2.10", 256, 1, "erase", 13, 2, "06 0:10", false, 0x708,
         "(FULL FORMAT)Communication Fail : Set Bad Block(0, 10) (K402)"},
        {"block full check", "2.30", 256, 1, "full-check", 8, 1, "15 0:7", false, 0x709,
         "(FULL FORMAT)Communication Fail : Block Full Check(0, 7) (K402)"},
        {"bad-block mark", "2.10", 256, 1, "bad-mark", 17, 2, "02 0:7", false, 0x706,
         "(FULL FORMAT)Communication Fail : Get Bad Block Mark(0, 7) (K402)"},
        {"restore", "2.30", 256, 1, "write-block", 2, 1, "03 0:6", false, 0x707,
         "(FULL FORMAT , SAVE SYS BLK)Communication Fail : Write Flash(0, 6) (K402)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plug(Geometry(c.revision, 1, c.blocks));
        Hooks().afterCheckDisk = nullptr;
        if (c.unmarked) {
            Hooks().afterCheckDisk = [this] {
                RemarkBlock(0, 0xFF);
                RemarkBlock(1, 0xFF);
            };
        }
        PutSystemBlock(5, OldInfo("SB23", 0xFFFFFFFF), 0xFD);
        PutSystemBlock(6, OldInfo("SB23", 0xFFFFFFFF), 0xFB);
        progress.Clear();
        const int handle = Open();
        Qv02_GetLastError();
        EXPECT_EQ(0, CheckDiskFailing(handle, c.mode, Record, c.selector, c.nth, c.hit, c.times));
        EXPECT_EQ(0, LiveCheckDiskProgressRecords());
        const int word = Qv02_GetLastError();
        EXPECT_EQ(Hex(c.word), Hex(word));
        EXPECT_EQ(c.message, LoggedMessage(word));
        Qv02_CloseDevice(handle);
    }
}

// After the device has rebuilt the disk, a run that fails leaves the record not formatted: a
// later export must not write the old information over the device's new system block.
TEST_F(K402Test, AFailureAfterTheDevicesCheckDiskLeavesNoStaleRecord) {
    struct Case {
        const char* name;
        const char* selector;
        int nth;
        const char* hit;  // op bank:block
        int word;
    } const cases[] = {
        {"spare", "read-spare", 2, "0D 0:1", 0x705},
        {"new block read", "read-block", 2, "04 0:0", 0x702},
        {"new block write", "write-block", 1, "03 0:0", 0x707},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plug(Geometry("2.10"));
        PutSystemBlock(5, OldInfo("SB23", 0xFFFFFFFF), 0xFD);
        PutSystemBlock(6, OldInfo("SB23", 0xFFFFFFFF), 0xFB);
        const int handle = Open();
        EXPECT_EQ(0, CheckDiskFailing(handle, 0, nullptr, c.selector, c.nth, c.hit));
        EXPECT_EQ(Hex(c.word), Hex(Qv02_GetLastError()));
        EXPECT_EQ(-1, Device(handle)->systemBlock);
        EXPECT_EQ(-1, Device(handle)->tempSystemBlock);

        const std::vector<BYTE> left = Data(0);
        ZoneInfoTable table = {};
        table.count = 1;
        table.zones[0].size = static_cast<unsigned>(disk->Config().BlockSize());
        EXPECT_EQ(0, Qv02_SetZoneInfo(handle, &table));
        EXPECT_TRUE(BytesEqual(left, Data(0))) << "the device's new block was written over";
        Qv02_CloseDevice(handle);
    }
}

// A system block that cannot be saved before its test is not written back afterwards: the
// buffer holds nothing of it. The run goes on and finishes.
TEST_F(K402Test, AnUnsavedSystemBlockIsNotWrittenBack) {
    Plug(Geometry("2.30", 1, 256));
    PutSystemBlock(5, OldInfo("SB23", 0xFFFFFFFF), 0xFD);
    PutSystemBlock(6, OldInfo("SB23", 0xFFFFFFFF), 0xFB);
    const int handle = Open();
    // The second whole-block read of block 5: the save before pass 1.
    ASSERT_EQ(1, CheckDiskFailing(handle, 1, nullptr, "read-block", 2, "04 0:5"));
    const int word = Qv02_GetLastError();
    EXPECT_EQ(0x702, word);
    EXPECT_EQ("(FULL FORMAT, SAVE SYS BLK)Communication Fail : Read Flash(0, 5) (K402)", LoggedMessage(word));
    EXPECT_EQ(1, Writes(5)) << "pass 0 wrote back what it never read";
    EXPECT_EQ(2, Writes(6));
}

// However a full format ends, the disk opens again with what it knew: the system and temporary
// blocks saved before their test go back with their markers, even when the run fails later;
// one the test found weak is left marked bad, and the device's new blocks get its identity.
TEST_F(K402Test, AFullFormatLeavesTheDiskOpenableWithItsIdentity) {
    struct Case {
        const char* name;
        const char* revision;
        std::set<qvsim::BlockAddr> weak;  // in the block's last byte
        const char* selector;             // null: no fault
        int nth;
        bool erases;      // the device erases the block before it fails
        const char* hit;  // op bank:block
        int result, word;
        int systemBlock, tempSystemBlock;  // on the next open
    } const cases[] = {
        {"check disk fails after the device's block checks", "2.30", {}, "check-disk", 1, false, "09 -1:-1", 0,
         0x703, 5, 6},
        {"weak system block, host test", "2.10", {{0, 5}}, nullptr, 0, false, "none", 1, 0, 0, 1},
        {"weak system block, device check", "2.30", {{0, 5}}, nullptr, 0, false, "none", 1, 0, 0, 1},
        {"weak temporary block, device check", "2.30", {{0, 6}}, nullptr, 0, false, "none", 1, 0, 0, 1},
        {"bad mark fails after the erase", "2.10", {{0, 5}}, "write-spare", 1, false, "0E 0:5", 0, 0x708, 5, 6},
        {"block check fails after the erase", "2.30", {}, "full-check", 6, true, "15 0:5", 0, 0x709, 5, 6},
        // The second pass's check of the system block, after the first pass put it back.
        {"second block check of the system block fails", "2.30", {}, "full-check", 256 + 6, false, "15 0:5", 0,
         0x709, 5, 6},
    };
    const std::vector<BYTE> old = OldInfo("SB23", 0xFFFFFFFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvsim::DiskConfig config = Geometry(c.revision, 1, 256);
        config.weakTail = c.weak;
        Plug(config);
        PutSystemBlock(5, old, 0xFD);
        PutSystemBlock(6, old, 0xFB);
        int handle = Open();
        Qv02_GetLastError();
        if (c.erases) Arm(c.selector, qvsim::FaultKind::EraseBlock, c.nth);
        EXPECT_EQ(c.result, CheckDiskFailing(handle, 1, nullptr, c.selector, c.nth, c.hit));
        EXPECT_EQ(Hex(c.word), Hex(Qv02_GetLastError()));
        Qv02_CloseDevice(handle);

        // Unplugged and plugged in again: the device loads what the flash holds.
        ASSERT_TRUE(disk->Replug());
        handle = Open();
        const DeviceRecord* device = Device(handle);
        ASSERT_NE(nullptr, device);
        EXPECT_TRUE(device->IsFormatted());
        EXPECT_EQ(c.systemBlock, device->systemBlock);
        EXPECT_EQ(c.tempSystemBlock, device->tempSystemBlock);
        const DeviceInfoBlock& info = device->info;
        EXPECT_TRUE(std::equal(old.begin() + 36, old.begin() + 40, info.bytes + 36)) << "USB ids";
        EXPECT_TRUE(std::equal(old.begin() + 512, old.begin() + 1024, info.bytes + 512))
            << "serial, product id";
        EXPECT_TRUE(std::equal(old.begin() + 1536, old.begin() + 2048, info.bytes + 1536)) << "user data";
        Qv02_CloseDevice(handle);
    }
}

// Weak blocks become bad: by the host's pattern test below 2.23, by the device's own block
// check from 2.23 on.
TEST_F(K402Test, TheFullFormatMarksWeakBlocksBad) {
    for (const char* revision : {"2.10", "2.30"}) {
        SCOPED_TRACE(revision);
        qvsim::DiskConfig config = Geometry(revision, 1, 256);
        config.weakTail = {{0, 9}, {0, 200}};
        Plug(config);
        const int handle = Open();
        disk->ClearLog();
        // Found before the device's own check disk, which marks every weak block itself.
        Hooks().beforeCheckDisk = [&] { EXPECT_EQ((std::set<qvsim::BlockAddr>{{0, 9}, {0, 200}}), BadBlocks()); };
        ASSERT_EQ(1, Qv02_CheckDisk(handle, 1, nullptr, 0)) << Hex(Qv02_GetLastError());
        if (std::string(revision) == "2.30") {
            const auto checks = Logged(0x15);
            ASSERT_EQ(512u, checks.size());
            EXPECT_EQ(0x55, checks[0].cdb[9]);
            EXPECT_EQ(0xAA, checks[0].cdb[10]);
            EXPECT_EQ(0xAA, checks[256].cdb[9]);
            EXPECT_EQ(0x55, checks[256].cdb[10]);
            EXPECT_EQ(0u, Logged(0x0E).size()) << "the host marked blocks itself";
        } else {
            EXPECT_EQ(0u, Logged(0x15).size());
            std::vector<int> marked;
            for (const SentCommand& c : Logged(0x0E))
                marked.push_back(c.block);
            EXPECT_EQ((std::vector<int>{9, 200}), marked);
        }
        Hooks().beforeCheckDisk = nullptr;
        Qv02_CloseDevice(handle);
        const int again = Open();
        EXPECT_TRUE(Device(again)->IsFormatted());
        EXPECT_EQ(1, Qv02_CloseDevice(again));
    }
}

TEST_F(K402Test, AnInvalidHandleIsRefused) {
    EXPECT_EQ(0, Qv02_CheckDisk(static_cast<int>(0xCCCCCCCCu), 0, nullptr, 0));
    const int word = Qv02_GetLastError();
    EXPECT_EQ(0x701, word);
    EXPECT_EQ("Invalid Handle : 0xCCCCCCCC", LoggedMessage(word));
}

}  // namespace
