// What stays true of the information block when things go wrong around it: a write the disk
// did not take, another process rewriting the same disk, a caller that tears the library down
// from inside a check disk.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CheckDisk.h"
#include "DiskLock.h"
#include "Library.h"
#include "byte_compare.h"
#include "flash_units.h"
#include "sim_disk.h"
#include "sim_probe.h"

namespace {

using qvsim::FaultKind;
using qvsim::Generation;
using qvsim::ImageStore;

class SimInfoBlockTest : public SimDiskTest {
protected:
    SimInfoBlockTest() : SimDiskTest("infoblock", kLibrary | kNoWait) {}

    int Open(const char* letters, const char* revision) { return OpenDisk(letters, revision); }
    // Normal, security and normal zones of 64, 32 and 32 blocks, taken by the device.
    void LayOut(int h) {
        ZoneInfoTable table = {};
        table.count = 3;
        table.zones[0].size = 64 * kBlock;
        table.zones[1].type = QV_ZONE_SECURITY;
        table.zones[1].size = 32 * kBlock;
        table.zones[2].size = 32 * kBlock;
        ASSERT_EQ(1, Qv02_SetZoneInfo(h, &table)) << std::hex << Qv02_GetLastError();
        ASSERT_EQ(1, Qv02_UpdateParam(h)) << std::hex << Qv02_GetLastError();
    }
};

std::string Describe(const ZoneInfoTable& t) {
    std::ostringstream out;
    out << t.count << ":";
    for (int i = 0; i < t.count && i < QV_MAX_ZONES; ++i)
        out << " " << int(t.zones[i].type) << "/" << t.zones[i].start << "/" << t.zones[i].size;
    return out.str();
}

// A block write the disk refuses (its erase fails) after each export that changes the block: the
// handle goes on with what the disk holds, and a sector written next lands in the zone the
// disk knows.
TEST_F(SimInfoBlockTest, AFailedBlockWriteLeavesTheHandleWithTheDisksBlock) {
    ZoneInfoTable moved = {};
    moved.count = 3;
    moved.zones[0].size = 32 * kBlock;  // the zones after it would start 32 blocks earlier
    moved.zones[1].type = QV_ZONE_SECURITY;
    moved.zones[1].size = 32 * kBlock;
    moved.zones[2].size = 64 * kBlock;
    const std::vector<BYTE> userData(QV_USER_DATA_LEN, 0x5A);
    const struct {
        const char* name;
        int word;
        std::function<int(int)> call;
    } cases[] = {
        {"SetZoneInfo", 0x1504, [&](int h) { return Qv02_SetZoneInfo(h, &moved); }},
        {"ChangePin", 0x1905, [](int h) { return Qv02_ChangePin(h, 1, "", "new", "hint"); }},
        {"WriteUserData", 0x1203, [&](int h) { return Qv02_WriteUserData(h, userData.data()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveSimDisk(dir);
        CreateDisk(Generation::K402, "2.10", "EFG");
        const int h = Open("EFG", "2.10");
        LayOut(h);
        ZoneInfoTable before = {};
        ASSERT_EQ(1, Qv02_GetZoneInfo(h, &before));
        BYTE dataBefore[QV_USER_DATA_LEN];
        ASSERT_EQ(1, Qv02_ReadUserData(h, dataBefore));

        Arm("erase", FaultKind::Fail);
        EXPECT_EQ(0, c.call(h));
        EXPECT_EQ(c.word, Qv02_GetLastError());

        ZoneInfoTable after = {};
        ASSERT_EQ(1, Qv02_GetZoneInfo(h, &after));
        EXPECT_EQ(Describe(before), Describe(after));
        BYTE dataAfter[QV_USER_DATA_LEN];
        ASSERT_EQ(1, Qv02_ReadUserData(h, dataAfter));
        EXPECT_TRUE(BytesEqual(dataBefore, dataAfter, sizeof dataAfter));
        EXPECT_EQ(0, Qv02_Login(h, 1, "new"));
        EXPECT_EQ(0x1604, Qv02_GetLastError());

        std::vector<BYTE> sector(512);
        for (size_t i = 0; i < sector.size(); ++i)
            sector[i] = static_cast<BYTE>(i * 7 + 3);
        ASSERT_EQ(1, Qv02_WriteSecByZone(h, 2, 0, 512, sector.data())) << std::hex << Qv02_GetLastError();
        ASSERT_EQ(1, Qv02_CloseDevice(h));

        const std::string image = scratch / "zone2.img";
        std::string error;
        ASSERT_TRUE(ImageStore(dir).ExportZone(2, image, &error)) << error;
        std::vector<BYTE> exported(512);
        FILE* f = fopen(image.c_str(), "rb");
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(512u, fread(exported.data(), 1, 512, f));
        fclose(f);
        DeleteFileA(image.c_str());
        EXPECT_TRUE(BytesEqual(sector, exported));
    }
}

// A password change whose block write fails at one of its writes: the main block, its backup
// copy, a later piece of a block written in pieces, on both generations. Whatever the change
// reported is what the disk does: after a replug the password (and hint) the result promised
// open the zone, and still do once the main block is lost and the backup takes its place.
TEST_F(SimInfoBlockTest, APasswordChangeReportsWhatTheDiskHoldsWhicheverWriteFails) {
    const struct {
        const char* name;
        Generation gen;
        int pagesPerBlock;
        const char* selector;
        std::vector<int> failing;  // the occurrences of the selector that fail
        int result, word;          // of the change
        bool backupHoldsNew;       // the password that opens once the main block is lost
    } cases[] = {
        {"K402 main block", Generation::K402, 32, "erase", {1}, 0, 0x1905, false},
        {"K402 backup block", Generation::K402, 32, "erase", {2}, 1, 0, true},
        {"K402 32 KB, later piece of the main block", Generation::K402, 64, "write-block", {2}, 1, 0, true},
        {"K402 32 KB, later piece of the backup", Generation::K402, 64, "write-block", {4}, 1, 0, true},
        {"K402 128 KB, later piece of the main block", Generation::K402, 256, "write-block", {5}, 1, 0, true},
        // The backup refuses its write and the write again: the change stands, with a warning,
        // and the backup still holds the old password, which is what the warning is about.
        {"K402 backup block twice",
         Generation::K402,
         32,
         "erase",
         {2, 3},
         1,
         QV_CHANGEPIN_BACKUP_STALE,
         false},
        {"K401 main block", Generation::K401, 32, "write-block", {1}, 0, 0x1905, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveSimDisk(dir);
        qvsim::DiskConfig config;
        config.gen = c.gen;
        config.revision = c.gen == Generation::K402 ? "2.10" : "1.10";
        config.letters = c.gen == Generation::K402 ? "EFG" : "E";
        config.pagesPerBlock = c.pagesPerBlock;
        std::string error;
        ASSERT_TRUE(ImageStore::Create(dir, config, true, &error)) << error;
        const int zone = c.gen == Generation::K402 ? 1 : 0;
        const auto open = [&] { return OpenDisk(config.letters.c_str(), config.revision.c_str()); };
        {
            const int h = open();
            if (c.gen == Generation::K402) {
                LayOutSimZones(h, {{QV_ZONE_NORMAL, 16}, {QV_ZONE_SECURITY, 16}, {QV_ZONE_NORMAL, 0}});
            } else {
                LayOutSimZones(h, {{QV_ZONE_SECURITY, 0}});
            }
            ASSERT_EQ(1, Qv02_ChangePin(h, zone, "", "old", "old hint")) << std::hex << Qv02_GetLastError();
            ASSERT_EQ(1, Qv02_CloseDevice(h));
        }
        const int h = open();
        Qv02_GetLastError();
        for (int nth : c.failing) {
            qvsim::Fault fault;
            fault.selector = c.selector;
            fault.nth = nth;
            ASSERT_TRUE(ImageStore(dir).ArmFault(fault));
        }
        EXPECT_EQ(c.result, Qv02_ChangePin(h, zone, "old", "new", "new hint"));
        EXPECT_EQ(c.word, Qv02_GetLastError());
        const char* promised = c.result ? "new" : "old";
        const char* other = c.result ? "old" : "new";
        // The handle goes on with what the disk holds.
        EXPECT_EQ(1, Qv02_Login(h, zone, promised)) << std::hex << Qv02_GetLastError();
        EXPECT_EQ(0, Qv02_Login(h, zone, other));
        Qv02_GetLastError();
        ASSERT_EQ(1, Qv02_CloseDevice(h));
        ImageStore(dir).ClearFaults();

        const auto opens = [&](const char* when, const char* expected, const char* hint) {
            SCOPED_TRACE(when);
            ASSERT_TRUE(ImageStore(dir).Replug());
            const int again = open();
            EXPECT_EQ(1, Qv02_Login(again, zone, expected)) << std::hex << Qv02_GetLastError();
            EXPECT_EQ(0, Qv02_Login(again, zone, std::strcmp(expected, "new") == 0 ? "old" : "new"));
            char stored[QV_HINT_LEN + 1] = {};
            EXPECT_EQ(1, Qv02_GetHint(again, zone, stored));
            EXPECT_STREQ(hint, stored);
            Qv02_GetLastError();
            Qv02_CloseDevice(again);
        };
        opens("after a replug", promised, c.result ? "new hint" : "old hint");
        if (c.gen == Generation::K401) continue;  // one block, no backup copy
        Arm("mem-status", FaultKind::EraseSystem);
        const bool newer = c.backupHoldsNew;
        opens("after the main block is lost", newer ? "new" : "old", newer ? "new hint" : "old hint");
    }
}

// A password change during which the disk stops answering, as one pulled out does: the write
// fails, and so may the read-back of what it left and the write back of the old block. On a
// K402 whose 32 KB block goes in two pieces, zone 1 a security zone, or on a K401, whose one
// zone is, holding "old".
class SimUnansweredChangeTest : public SimInfoBlockTest {
public:
    // A fault from the nth occurrence of the selector on, count times.
    struct Failing {
        const char* selector;
        int nth, count;
    };

protected:
    bool k402 = true;
    int zone() const { return k402 ? 1 : 0; }
    int OpenPrepared() { return k402 ? Open("EFG", "2.10") : Open("E", "1.10"); }

    // The disk prepared and opened, its log cleared.
    int PrepareOld() {
        RemoveSimDisk(dir);
        qvsim::DiskConfig config;
        config.gen = k402 ? Generation::K402 : Generation::K401;
        config.revision = k402 ? "2.10" : "1.10";
        config.letters = k402 ? "EFG" : "E";
        config.pagesPerBlock = 64;
        std::string error;
        EXPECT_TRUE(ImageStore::Create(dir, config, true, &error)) << error;
        int h = OpenPrepared();
        if (k402)
            LayOutSimZones(h, {{QV_ZONE_NORMAL, 16}, {QV_ZONE_SECURITY, 16}, {QV_ZONE_NORMAL, 0}});
        else
            LayOutSimZones(h, {{QV_ZONE_SECURITY, 0}});
        EXPECT_EQ(1, Qv02_ChangePin(h, zone(), "", "old", "old hint")) << std::hex << Qv02_GetLastError();
        Qv02_CloseDevice(h);
        h = OpenPrepared();
        Qv02_GetLastError();
        ClearLog();
        return h;
    }
    void ArmAll(const std::vector<Failing>& failing) {
        for (const Failing& f : failing) {
            qvsim::Fault fault;
            fault.selector = f.selector;
            fault.nth = f.nth;
            fault.count = f.count;
            ASSERT_TRUE(ImageStore(dir).ArmFault(fault));
        }
    }
    // The password that opens the zone after the faults went and the disk was plugged in again:
    // "new", "old", or "none".
    std::string OpensAfterReplug() {
        ImageStore(dir).ClearFaults();
        EXPECT_TRUE(ImageStore(dir).Replug());
        const int h = OpenPrepared();
        const bool fresh = Qv02_Login(h, zone(), "new") == 1;
        const bool old = Qv02_Login(h, zone(), "old") == 1;
        Qv02_GetLastError();
        Qv02_CloseDevice(h);
        return fresh ? "new" : old ? "old" : "none";
    }
    // What the change reported holds after a replug, or it said that it cannot tell; either
    // way one of the two passwords opens the zone.
    void ExpectTrueOrUnknown(int result, int word) {
        const std::string opens = OpensAfterReplug();
        if (word == QV_CHANGEPIN_UNKNOWN) {
            EXPECT_EQ(0, result);
            EXPECT_NE("none", opens);
        } else if (result == 1) {
            EXPECT_EQ("new", opens) << "reported changed, word 0x" << std::hex << word;
        } else {
            EXPECT_EQ(QV_CHANGEPIN_NOT_WRITTEN, word);
            EXPECT_EQ("old", opens) << "reported not written";
        }
    }
};

// The second piece of the main block fails (its sixth command, after the bad-block mark, the
// read of the page with its spare, the vendor data, the erase and the first piece), then the
// read-back of what it left (the first piece, which carries the whole information block; read
// in two pieces after the write's own page read), then the write back of the old block (its
// first command is the second bad-block mark).
struct UnansweredRow {
    const char* name;
    std::vector<SimUnansweredChangeTest::Failing> failing;
    int result, word;
};
void PrintTo(const UnansweredRow& row, std::ostream* out) {
    *out << row.name;
}

class SimUnansweredRowTest : public SimUnansweredChangeTest,
                             public ::testing::WithParamInterface<UnansweredRow> {};

TEST_P(SimUnansweredRowTest, TheChangeReportsWhatTheDiskDoesOrThatItCannotTell) {
    const UnansweredRow& row = GetParam();
    const int h = PrepareOld();
    ArmAll(row.failing);
    const int result = Qv02_ChangePin(h, zone(), "old", "new", "new hint");
    const int word = Qv02_GetLastError();
    Qv02_CloseDevice(h);
    EXPECT_EQ(row.result, result);
    EXPECT_EQ(row.word, word) << std::hex << word;
    ExpectTrueOrUnknown(result, word);
}

INSTANTIATE_TEST_SUITE_P(
    ReadBackAndUndo, SimUnansweredRowTest,
    ::testing::Values(
        // A read-back that fails once is tried again, and finds the new block.
        UnansweredRow{"ReadBackFailsOnce", {{"write-block", 2, 1}, {"read-block", 2, 1}}, 1, 0},
        // A read-back that keeps failing: the old block goes back, and holds.
        UnansweredRow{"ReadBackKeepsFailing", {{"write-block", 2, 1}, {"read-block", 2, 3}}, 0, 0x1905},
        // The write back fails as well, and the disk answers again: the read-back after it
        // finds the first piece of the new block, which stands.
        UnansweredRow{"UndoFailsThenTheDiskAnswers",
                      {{"write-block", 2, 1}, {"read-block", 2, 3}, {"bad-mark", 2, 1}},
                      1,
                      0},
        // Every command from the second piece on fails: nothing tells which block loads.
        UnansweredRow{"TheDiskStopsAnswering",
                      {{"write-block", 2, 1000}, {"read-block", 2, 1000}, {"bad-mark", 2, 1000}},
                      0,
                      QV_CHANGEPIN_UNKNOWN}),
    [](const ::testing::TestParamInfo<UnansweredRow>& info) { return std::string(info.param.name); });

// The commands a password change sends to each disk when nothing fails: the main block's and
// the backup's bad-block mark, page read, vendor data, erase and two pieces on the K402; the
// one block written whole on the K401.
constexpr int kCommandsK402 = 12;
constexpr int kCommandsK401 = 1;

struct PulledOutRow {
    bool k402;
    int pulledAt;
};
void PrintTo(const PulledOutRow& row, std::ostream* out) {
    *out << (row.k402 ? "K402" : "K401") << " command " << row.pulledAt;
}
// Every command of a change, and the row after the last one.
std::vector<PulledOutRow> PulledOutRows() {
    std::vector<PulledOutRow> rows;
    for (int at = 1; at <= kCommandsK402 + 1; ++at)
        rows.push_back({true, at});
    for (int at = 1; at <= kCommandsK401 + 1; ++at)
        rows.push_back({false, at});
    return rows;
}

class SimPulledOutTest : public SimUnansweredChangeTest,
                         public ::testing::WithParamInterface<PulledOutRow> {};

// The disk pulled out at one command of a change: that command and every one after it fail.
// The row after the last command is the change that completes.
TEST_P(SimPulledOutTest, AtEveryCommandOfAChange) {
    k402 = GetParam().k402;
    const int pulledAt = GetParam().pulledAt;
    const int commands = k402 ? kCommandsK402 : kCommandsK401;
    const int h = PrepareOld();
    ArmAll({{"any", pulledAt, 100000}});
    const int result = Qv02_ChangePin(h, zone(), "old", "new", "new hint");
    const int word = Qv02_GetLastError();
    const std::vector<qvsim::LogLine> log = Log();
    Qv02_CloseDevice(h);
    if (pulledAt > commands) {
        EXPECT_EQ(1, result) << std::hex << word;
        EXPECT_EQ(static_cast<size_t>(commands), log.size()) << "the rows cover another change";
    } else {
        ASSERT_GE(log.size(), static_cast<size_t>(pulledAt));
        EXPECT_EQ("check", log[pulledAt - 1].result) << "command " << pulledAt << " was not refused";
    }
    ExpectTrueOrUnknown(result, word);
}

INSTANTIATE_TEST_SUITE_P(Command, SimPulledOutTest, ::testing::ValuesIn(PulledOutRows()),
                         [](const ::testing::TestParamInfo<PulledOutRow>& info) {
                             return std::string(info.param.k402 ? "K402_" : "K401_") +
                                    std::to_string(info.param.pulledAt);
                         });

struct Holder {
    std::string name;
    HANDLE held, release;
};

// Holds the named mutex until told to let go, as another process inside its chain would.
DWORD WINAPI HoldMutex(LPVOID p) {
    Holder* h = static_cast<Holder*>(p);
    // The mutex may exist already (the library or an earlier test opened it), and then
    // CreateMutex's initial ownership is ignored: take it by waiting.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, h->name.c_str());
    WaitForSingleObject(mutex, INFINITE);
    SetEvent(h->held);
    WaitForSingleObject(h->release, INFINITE);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
}

struct ProbeRun {
    std::string command, output;
    int code = -1;
};

DWORD WINAPI RunProbe(LPVOID p) {
    ProbeRun* run = static_cast<ProbeRun*>(p);
    run->code = qvsim::RunProgram(run->command, &run->output, 300000);
    return 0;
}

// Another process in the middle of a block update holds the disk; an export that would change
// the block waits for it, bounded, and then fails with its cause and changes nothing.
TEST_F(SimInfoBlockTest, ABusyDiskFailsTheUpdateAndChangesNothing) {
    CreateDisk(Generation::K402, "2.10", "E");
    const int h = Open("E", "2.10");
    BYTE dataBefore[QV_USER_DATA_LEN];
    ASSERT_EQ(1, Qv02_ReadUserData(h, dataBefore));

    // A mutex held by another thread stands for the other process.
    const std::string name = DiskLockName(*FindDevice(h));
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Holder holder = {name, held, release};
    HANDLE thread = CreateThread(nullptr, 0, HoldMutex, &holder, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(held, 10000));
    const DWORD wait = SetDiskLockWait(50);
    ClearLog();

    const std::vector<BYTE> data(QV_USER_DATA_LEN, 0xA5);
    EXPECT_EQ(0, Qv02_WriteUserData(h, data.data()));
    EXPECT_EQ(0x1203, Qv02_GetLastError());
    const DeviceListEntry e = DiskEntry("E", "2.10");
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&e));
    EXPECT_EQ(0x409, Qv02_GetLastError());
    EXPECT_TRUE(Log().empty()) << "a command reached the disk while another process held it";
    BYTE dataAfter[QV_USER_DATA_LEN];
    ASSERT_EQ(1, Qv02_ReadUserData(h, dataAfter));
    EXPECT_TRUE(BytesEqual(dataBefore, dataAfter, sizeof dataAfter));

    SetEvent(release);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    CloseHandle(held);
    CloseHandle(release);
    SetDiskLockWait(wait);
    EXPECT_EQ(1, Qv02_WriteUserData(h, data.data())) << std::hex << Qv02_GetLastError();
}

std::atomic<int> g_handle(0);
std::atomic<int> g_reports(0);
std::atomic<int> g_closeResult(-1);
std::atomic<int> g_closeWord(-1);

void __stdcall TearDownFromCallback(int, unsigned, unsigned) {
    if (g_reports++ != 0) return;
    Qv02_UninitLibrary();
    Qv02_InitLibrary();
    g_closeResult = Qv02_CloseDevice(g_handle);
    g_closeWord = Qv02_GetLastError();
}

// The caller's progress callback may call the library; what would take the transport or the
// running handle from under the engine is refused, and the check disk finishes.
TEST_F(SimInfoBlockTest, TearingDownFromTheCheckDiskCallbackIsRefused) {
    const CheckDiskTiming timing = SetCheckDiskTiming({1, 10000});
    const struct {
        Generation gen;
        const char* revision;
    } cases[] = {{Generation::K402, "2.10"}, {Generation::K401, "1.10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        RemoveSimDisk(dir);
        CreateDisk(c.gen, c.revision, "E");
        const int h = Open("E", c.revision);
        g_handle = h;
        g_reports = 0;
        g_closeResult = -1;
        g_closeWord = -1;
        EXPECT_EQ(1, Qv02_CheckDisk(h, 0, TearDownFromCallback, 0)) << std::hex << Qv02_GetLastError();
        EXPECT_LT(0, g_reports.load());
        EXPECT_EQ(0, g_closeResult.load());
        EXPECT_EQ(0x501, g_closeWord.load());
        ZoneInfoTable table = {};
        EXPECT_EQ(1, Qv02_GetZoneInfo(h, &table)) << "the handle did not survive";
        EXPECT_EQ(1, Qv02_CloseDevice(h));
    }
    SetCheckDiskTiming(timing);
}

// Two processes that keep changing the block of one disk, on the same handle each, on either
// line: every call succeeds or fails with a cause, and the disk keeps its system and temporary
// blocks.
TEST_F(SimInfoBlockTest, TwoProcessesChangingTheBlockLeaveTheDiskFormatted) {
    const std::string folder = qvsim::ProgramFolder() + "\\..\\sim\\";
    const std::string probe = qvsim::Quote(folder + "libprobe.exe");
    const std::string library = qvsim::Quote(folder + "QrvlLibX.dll");
    const std::string commands[] = {" repeat 20 userdata", " repeat 20 pin 1"};
    for (const char* version : {"", "win98"}) {
        SCOPED_TRACE(*version ? version : "NT line");
        RemoveSimDisk(dir);
        CreateDisk(Generation::K402, "2.10", "EFG");
        int h = Open("EFG", "2.10");
        LayOut(h);
        ASSERT_EQ(1, Qv02_CloseDevice(h));

        // Wine's settings for the probe: the simulated ASPI layer, and the 95 line when asked.
        CRegistryFixture user(HKEY_CURRENT_USER);
        const std::string app = "Software\\Wine\\AppDefaults\\libprobe.exe";
        user.Key("", app + "\\DllOverrides");
        user.String(app + "\\DllOverrides", "wnaspi32", "native");
        if (*version) user.String(app, "Version", version);

        ProbeRun runs[2];
        HANDLE threads[2];
        for (int i = 0; i < 2; ++i) {
            runs[i].command = probe + " " + library + " EFG 2.10" + commands[i];
            threads[i] = CreateThread(nullptr, 0, RunProbe, &runs[i], 0, nullptr);
            ASSERT_NE(nullptr, threads[i]);
        }
        WaitForMultipleObjects(2, threads, TRUE, INFINITE);
        for (int i = 0; i < 2; ++i) {
            CloseHandle(threads[i]);
            SCOPED_TRACE(runs[i].command);
            EXPECT_EQ(0, runs[i].code) << runs[i].output;
            EXPECT_NE(std::string::npos, runs[i].output.find("repeat ok=")) << runs[i].output;
            EXPECT_NE(std::string::npos, runs[i].output.find("uncaused=0")) << runs[i].output;
            EXPECT_EQ(std::string::npos, runs[i].output.find("ok=0 ")) << runs[i].output;
        }

        // The probes reached the disk through the line's own front.
        int fromFront = 0;
        for (const qvsim::LogLine& line : Log())
            fromFront += line.front == (*version ? "aspi" : "nt") && line.pid != GetCurrentProcessId();
        EXPECT_LT(0, fromFront);

        h = Open("EFG", "2.10");
        const DeviceRecord* device = FindDevice(h);
        ASSERT_NE(nullptr, device);
        EXPECT_TRUE(device->IsFormatted());
        EXPECT_LE(0, device->systemBlock);
        EXPECT_LE(0, device->tempSystemBlock);
        ZoneInfoTable table = {};
        ASSERT_EQ(1, Qv02_GetZoneInfo(h, &table)) << std::hex << Qv02_GetLastError();
        EXPECT_EQ(3, table.count);
        ASSERT_EQ(1, Qv02_CloseDevice(h));
    }
}

}  // namespace
