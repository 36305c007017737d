// The simulated library, other processes and the hostile device, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>

#include "CrashCounter.h"
#include "ImageStore.h"
#include "ProcessHelpers.h"
#include "QrvlLibX.h"
#include "SimDiskFixture.h"

namespace qvsim {
namespace {

// The path is built from the test program's own folder, so the tests find the library whatever the
// working directory is.
std::string SimLibrary() {
    return ProgramFolder() + "\\..\\sim\\QrvlLibX.dll";
}

// The simulated library loaded in this process, its exports by name.
class Library {
public:
    // A failed load leaves dll_ null and is not reported here, so callers check Loaded() before
    // they use Get or Open.
    Library() : dll_(LoadLibraryA(SimLibrary().c_str())) {}
    ~Library() {
        if (dll_) FreeLibrary(dll_);
    }
    // A copy would hold the same module handle and free it a second time in its destructor.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool Loaded() const { return dll_ != nullptr; }
    template <typename Fn>
    Fn Get(const char* name) {
        // The step through void* avoids a direct cast between unrelated function pointer types.
        // Nothing checks Fn against the export, so the caller must give the exact signature, with
        // QVAPI as the calling convention.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll_, name)));
    }
    // letters: the drive letter of each zone, in zone order.
    int Open(const char* letters, const char* revision) {
        // The library is initialised before the device is opened, and the handle that comes back
        // is the caller's to check and close.
        Get<void(QVAPI*)()>("Qv02_InitLibrary")();
        // The zeroed entry supplies the terminator: strncpy below copies at most one character
        // less than driveLetters holds.
        DeviceListEntry entry = {};
        std::strncpy(entry.driveLetters, letters, sizeof entry.driveLetters - 1);
        entry.hostId = entry.targetId = -1;
        // The three identification fields have the fixed lengths of a SCSI inquiry, 8, 16 and 4
        // bytes, and are copied without a terminator. The revision passed in must therefore have
        // at least four characters.
        std::memcpy(entry.vendor, "USB-DISK", 8);
        std::memcpy(entry.product, "QUARVEL_FLASHUSB", 16);
        std::memcpy(entry.revision, revision, 4);
        return Get<int(QVAPI*)(const DeviceListEntry*)>("Qv02_OpenDevice")(&entry);
    }

private:
    HMODULE dll_;
};

class EndToEnd : public ::testing::Test {
protected:
    ScratchDir dir{"e2e"};
    // This is initialised from dir, so it has to stay declared after it.
    std::string disk = dir / "disk";

    // ASSERT_TRUE needs a function that returns void. If the disk cannot be created, the test is
    // marked failed and the environment variable is left as it was.
    void Create(const DiskConfig& c) {
        std::string error;
        ASSERT_TRUE(ImageStore::Create(disk, c, true, &error)) << error;
        // Both the library in this process and the programs started later find the disk through
        // this variable, so it must be set before a device is opened or a probe is run.
        SetEnvironmentVariableA("QRVL_SIM_DISKS", disk.c_str());
    }
    // A second-generation disk on E whose next erase turns the block bad: the command rewrites
    // the configuration (its bad blocks) and the fault plan (the fault is spent).
    void CreateWithBadErase() {
        DiskConfig c = Config(Generation::K402, "2.10");
        c.letters = "E";
        Create(c);
        Fault bad;
        bad.selector = "erase";
        bad.kind = FaultKind::Bad;
        // The fault is stored with the disk, not in this object, so a temporary ImageStore is
        // enough and the process that later sends the erase meets it.
        ASSERT_TRUE(ImageStore(disk).ArmFault(bad));
    }
    // A second-generation disk on E, opened through `lib`.
    int CreateAndOpen(Library& lib) {
        // The disk is created before Open, because the library needs something to find on E. The
        // result may be QV_INVALID_DEVICE, which the tests check.
        DiskConfig c = Config(Generation::K402, "2.10");
        c.letters = "E";
        Create(c);
        return lib.Open("E", "2.10");
    }
    // Environment variables belong to the whole process and would carry over into the next test.
    // Google Test runs this even after a failed assertion, so a test that stops early is cleaned
    // up too.
    void TearDown() override {
        SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr);
        SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", nullptr);
    }
};

// This test resolves the exports by hand and checks that they exist before calling them, so a
// missing export shows as a failed assertion and not as a call through null.
TEST_F(EndToEnd, SimulatedLibraryOpensTheDisk) {
    DiskConfig c = Config(Generation::K402, "2.10", 64);
    c.banks = 2;
    c.letters = "E";
    Create(c);
    HMODULE dll = LoadLibraryA(SimLibrary().c_str());
    ASSERT_NE(nullptr, dll) << SimLibrary();
    auto init =
        reinterpret_cast<void(QVAPI*)()>(reinterpret_cast<void*>(GetProcAddress(dll, "Qv02_InitLibrary")));
    auto open = reinterpret_cast<int(QVAPI*)(const DeviceListEntry*)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "Qv02_OpenDevice")));
    auto mem = reinterpret_cast<int(QVAPI*)(int, MemoryStatus*)>(
        reinterpret_cast<void*>(GetProcAddress(dll, "Qv02_GetMemStatus")));
    auto close =
        reinterpret_cast<int(QVAPI*)(int)>(reinterpret_cast<void*>(GetProcAddress(dll, "Qv02_CloseDevice")));
    ASSERT_TRUE(init && open && mem && close);
    init();
    DeviceListEntry entry = {};
    entry.driveLetters[0] = 'E';
    entry.hostId = entry.targetId = -1;
    std::memcpy(entry.vendor, "USB-DISK", 8);
    std::memcpy(entry.product, "QUARVEL_FLASHUSB", 16);
    std::memcpy(entry.revision, "2.10", 4);
    int h = open(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, h);
    MemoryStatus status = {};
    ASSERT_EQ(1, mem(h, &status));
    // The bank count and the 64 pages come from the configuration above. Looking at banks[1] shows
    // that the second bank is filled in as well as the first.
    EXPECT_EQ(2, status.bankCount);
    EXPECT_EQ(64, status.banks[1].pagesPerBlock);
    EXPECT_EQ(1024, status.banks[1].blocks);
    EXPECT_EQ(1, close(h));
    FreeLibrary(dll);

    // The log is read from the disk's folder after the library is unloaded. Its first line is a
    // command of 16 bytes, written as 32 hex digits.
    std::vector<LogLine> log = ImageStore(disk).Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ("F157454E440100000000000000000000", log[0].cdb);
    for (const LogLine& l : log) {
        EXPECT_EQ("nt", l.front);
        EXPECT_EQ("ok", l.result) << l.cdb;
    }
}

// Each probe run is a process of its own, so the unlocked state can reach the next one only
// through what the simulation saved with the disk. The replug command must bring the lock back.
TEST_F(EndToEnd, AnUnlockIsSeenByTheNextProcessUntilReplug) {
    DiskConfig c = Config(Generation::K402, "2.10");
    c.letters = "G";
    Create(c);
    // The trailing space lets a command be appended directly. The 1 after lockMode asks for one
    // byte of data, which the probe prints after "data=".
    std::string probe = Quote(ProgramFolder() + "\\simprobe.exe") + " G ";
    const std::string unlock = "F157454E440800", lockMode = "F157454E441000";
    std::string out;
    ASSERT_EQ(0, RunProgram(probe + lockMode + " 1", &out));
    // "status=0 data=01" is exactly 16 characters, so the cut drops the line end and whatever
    // follows.
    EXPECT_EQ("status=0 data=01", out.substr(0, 16));
    ASSERT_EQ(0, RunProgram(probe + unlock, &out));
    ASSERT_EQ(0, RunProgram(probe + lockMode + " 1", &out));
    EXPECT_EQ("status=0 data=00", out.substr(0, 16)) << "unlocked in the second process";
    ASSERT_EQ(0, RunProgram(QvsimExe() + " replug " + Quote(disk)));
    ASSERT_EQ(0, RunProgram(probe + lockMode + " 1", &out));
    EXPECT_EQ("status=0 data=01", out.substr(0, 16)) << "locked again after the replug";
    std::vector<LogLine> log = ImageStore(disk).Log();
    // The four lines are the lock query, the unlock and two more queries; the replug adds none.
    // Entries 1 and 2 are the unlock and the query after it, and their process ids must differ for
    // the test to prove anything.
    ASSERT_EQ(4u, log.size());
    EXPECT_NE(log[1].pid, log[2].pid);
}

TEST_F(EndToEnd, ExportReturnsWhatTheLibraryWroteToTheZone) {
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    const int h = CreateAndOpen(lib);
    ASSERT_NE(QV_INVALID_DEVICE, h);
    auto write = lib.Get<int(QVAPI*)(int, int, unsigned, unsigned, const void*)>("Qv02_WriteSecByZone");
    // 65536 bytes are 128 sectors. The term i * 7 alone repeats after 256 bytes and would make all
    // sectors alike; adding i / 512 makes them differ, so a swapped or misplaced sector is
    // noticed. Sector 0 starts with 0, sector 1 with 1.
    std::vector<uint8_t> data(65536);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + i / 512);
    const unsigned lba = 1000;
    // The length is given in bytes while the position is a sector number.
    ASSERT_EQ(1, write(h, 0, lba, unsigned(data.size()), data.data())) << "Qv02_WriteSecByZone failed";
    // The device is closed before another process exports the zone, so the export works from what
    // was saved.
    lib.Get<int(QVAPI*)(int)>("Qv02_CloseDevice")(h);
    std::string image = dir / "zone0.img", bytes;
    ASSERT_EQ(0, RunProgram(QvsimExe() + " export " + Quote(disk) + " 0 " + Quote(image)));
    ASSERT_TRUE(ReadTextFile(image, &bytes));
    // The image starts at the zone's sector 0, so the data lies at byte 1000 * 512 = 512000 and
    // ends at 1128 * 512 = 577536.
    ASSERT_GE(bytes.size(), (lba + 128) * 512);
    EXPECT_EQ(0, std::memcmp(bytes.data() + lba * 512, data.data(), data.size()));
    // Sector 999 must still be zero, which catches a write that starts too early.
    EXPECT_EQ(std::string(512, '\0'), bytes.substr((lba - 1) * 512, 512)) << "nothing written before";
}

TEST_F(EndToEnd, ALogInIsSeenByTheNextProcessThroughTheLibrary) {
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    const int h = CreateAndOpen(lib);
    ASSERT_NE(QV_INVALID_DEVICE, h);
    // One security zone over the whole capacity, empty password.
    ZoneInfoTable table = {};
    int capacity = 0;
    auto totalCap = lib.Get<int(QVAPI*)(int, int*)>("Qv02_GetTotalCap");
    ASSERT_EQ(1, totalCap(h, &capacity)) << "Qv02_GetTotalCap failed";
    table.count = 1;
    table.zones[0].type = QV_ZONE_SECURITY;
    table.zones[0].size = unsigned(capacity);
    auto setZones = lib.Get<int(QVAPI*)(int, const ZoneInfoTable*)>("Qv02_SetZoneInfo");
    auto update = lib.Get<int(QVAPI*)(int)>("Qv02_UpdateParam");
    auto login = lib.Get<int(QVAPI*)(int, int, const char*)>("Qv02_Login");
    // The order matters: the layout is set, then the parameters are updated, then the log-in runs
    // against the new zone. The && operators keep that order and stop at the first call that
    // returns 0.
    ASSERT_TRUE(setZones(h, &table) && update(h) && login(h, 0, "")) << "setting up the security zone failed";
    lib.Get<int(QVAPI*)(int)>("Qv02_CloseDevice")(h);
    // The same command line runs twice, before and after the replug, so the change from 00 to 01
    // comes from the replug alone.
    std::string probe = Quote(ProgramFolder() + "\\simprobe.exe") + " E F157454E441000 1", out;
    ASSERT_EQ(0, RunProgram(probe, &out));
    EXPECT_EQ("status=0 data=00", out.substr(0, 16)) << "unlocked for the second process";
    ASSERT_EQ(0, RunProgram(QvsimExe() + " replug " + Quote(disk)));
    ASSERT_EQ(0, RunProgram(probe, &out));
    EXPECT_EQ("status=0 data=01", out.substr(0, 16));
}

// The callback receives nothing but integers, so it passes its numbers to the test through these
// variables. They start unequal, so the later comparison fails if the callback never runs.
std::atomic<unsigned> g_position{0}, g_total{1};

// The calling convention must match CheckDiskProgressProc, since the library calls this function
// directly.
void __stdcall Progress(int, unsigned position, unsigned total) {
    g_position = position;
    g_total = total;
}

// Two digits make one byte, and an odd digit at the end is dropped: "55AA0" gives 55 AA. A pair
// that does not start with a hex digit makes std::stoul throw.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The 512 bytes of the probe's line "name=HEX"; empty when there is none.
std::vector<uint8_t> SectorLine(const std::string& out, const std::string& name) {
    // The leading line break ties the name to the start of a line, so it cannot match inside
    // another one. It also means that the very first line of the output is never found.
    size_t at = out.find("\n" + name + "=");
    if (at == std::string::npos) return {};
    // The 2 stands for the line break and the equals sign.
    at += name.size() + 2;
    // If no line end follows, find_first_of returns npos and the count becomes huge, so substr
    // takes the rest of the text.
    std::vector<uint8_t> bytes = FromHex(out.substr(at, out.find_first_of("\r\n", at) - at));
    // A line of any other length gives the same empty result as a missing one, so callers check
    // for empty before they index into the sector.
    return bytes.size() == 512 ? bytes : std::vector<uint8_t>();
}

// The caller must make sure that at + 3 is inside the vector. The last byte is widened before the
// shift because a value of 0x80 or more would not fit a signed int. The bytes 80 00 00 00 give
// 128.
uint32_t Le32(const std::vector<uint8_t>& s, size_t at) {
    return s[at] | s[at + 1] << 8 | s[at + 2] << 16 | uint32_t(s[at + 3]) << 24;
}

// The manager prepares a disk: check disk, the zone layout, a file system in each zone with
// the log-in files in the security zone's front area, the new password and hint, the end of
// format and the device restart. Then the log-in program, another process, opens the disk:
// the old and a wrong password are refused, the new one opens the zone, the hint comes back,
// and the zone's main volume lies behind the front area.
TEST_F(EndToEnd, APreparedDiskOpensToItsNewPasswordInTheNextProcess) {
    struct Zone {
        unsigned char type;
        unsigned blocks;  // 0: what is left
    };
    const struct Case {
        Generation gen;
        const char* revision;
        const char* letters;
        std::vector<Zone> zones;
        // This is the index of the security zone in zones, and so also the zone number passed to
        // the library and to the probe.
        int secure;
    } cases[] = {
        {Generation::K402,
         "2.10",
         "EFG",
         {{QV_ZONE_NORMAL, 64}, {QV_ZONE_SECURITY, 256}, {QV_ZONE_PRIVATE, 0}},
         1},
        {Generation::K401, "1.50", "E", {{QV_ZONE_SECURITY, 0}}, 0},  // the first generation has one zone
    };
    const char* password = "Tern2026";
    const char* hint = "the boat on the wall";
    SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", "1");
    const std::string files[] = {dir / "LOGIN.EXE", dir / "readme.txt"};
    // 40000 bytes are 78 full sectors and 64 bytes more, so the file does not end on a sector
    // boundary.
    ASSERT_TRUE(WriteTextFile(files[0], std::string(40000, 'x')));
    ASSERT_TRUE(WriteTextFile(files[1], "Run LOGIN.EXE to open the zone.\r\n"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        DiskConfig config = Config(c.gen, c.revision);
        config.letters = c.letters;
        // Both cases use the same folder, so the second disk takes the place of the first.
        Create(config);
        const unsigned blockSize = unsigned(config.BlockSize());
        // This is declared outside the block below because the expected output of the log-in
        // program is built from it after the library has been unloaded.
        ZoneInfoTable laid = {};
        {
            Library lib;
            ASSERT_TRUE(lib.Loaded());
            // Google Test evaluates the streamed message only when the assertion fails, so this
            // asks for the last error right after the call that failed.
            auto error = [&] {
                std::ostringstream s;
                s << "error 0x" << std::hex << lib.Get<int(QVAPI*)()>("Qv02_GetLastError")();
                return s.str();
            };
            const int h = lib.Open(c.letters, c.revision);
            ASSERT_NE(QV_INVALID_DEVICE, h) << error();

            // Only the position is reset. In the second case g_total still holds the total of the
            // first, so a check that reports nothing leaves 0 against that total and fails.
            g_position = 0;
            ASSERT_EQ(1, lib.Get<int(QVAPI*)(int, int, CheckDiskProgressProc, int)>("Qv02_CheckDisk")(
                             h, 0, Progress, 7))
                << error();
            EXPECT_EQ(g_total, g_position) << "the last progress report";

            int capacity = 0;
            ASSERT_EQ(1, lib.Get<int(QVAPI*)(int, int*)>("Qv02_GetTotalCap")(h, &capacity)) << error();
            ZoneInfoTable table = {};
            table.count = int(c.zones.size());
            // The capacity is in bytes and is turned into blocks here. Three zones of 64, 256 and
            // 0 blocks leave capacity - 320 blocks for the last one; the zone marked 0 subtracts
            // nothing. The value is unsigned, so the fixed zones must fit the disk.
            unsigned rest = unsigned(capacity) / blockSize;
            for (const Zone& z : c.zones)
                rest -= z.blocks;
            for (size_t i = 0; i < c.zones.size(); ++i) {
                table.zones[i].type = c.zones[i].type;
                table.zones[i].size = (c.zones[i].blocks ? c.zones[i].blocks : rest) * blockSize;
            }
            ASSERT_EQ(1, lib.Get<int(QVAPI*)(int, const ZoneInfoTable*)>("Qv02_SetZoneInfo")(h, &table))
                << error();

            for (int zone = 0; zone < table.count; ++zone) {
                // The options are zeroed again for each zone, so the log-in files given to the
                // security zone do not carry over to the zone after it.
                MakeFsOptions options = {};
                options.clusterFlag = 1;  // as the manager passes it
                if (zone == c.secure) {
                    options.securityFileCount = 2;
                    options.securityFiles[0] = files[0].c_str();
                    options.securityFiles[1] = files[1].c_str();
                }
                ASSERT_EQ(
                    1, lib.Get<int(QVAPI*)(int, int, const MakeFsOptions*)>("Qv02_MakeFS")(h, zone, &options))
                    << "zone " << zone << ", " << error();
            }
            // The new layout's password is still the empty one, so that is passed as the old
            // password. The hint is stored in the same call.
            ASSERT_EQ(1, lib.Get<int(QVAPI*)(int, int, const char*, const char*, const char*)>(
                             "Qv02_ChangePin")(h, c.secure, "", password, hint))
                << error();
            ASSERT_EQ(1, lib.Get<int(QVAPI*)(int)>("Qv02_UpdateParam")(h)) << error();
            // Lit before the reset, so that the restart shows: a device comes up dark.
            const bool leds = c.gen == Generation::K402;
            if (leds) {
                ASSERT_EQ(1, lib.Get<int(QVAPI*)(int, int, int)>("Qv02_SetLED")(h, 1, 1)) << error();
            }
            ASSERT_EQ(1, lib.Get<int(QVAPI*)(int)>("Qv02_ResetDevice")(h)) << error();
            if (leds) {
                // Peek reads the saved state from the disk's folder, apart from the library, which
                // still has the device open.
                DiskConfig saved;
                RamState ram;
                ASSERT_TRUE(ImageStore(disk).Peek(&saved, &ram));
                EXPECT_EQ(0, ram.led[0]) << "the reset did not restart the device";
            }
            // The layout is read back through the same handle after the reset, so the handle has
            // to outlive the restart.
            ASSERT_EQ(1, lib.Get<int(QVAPI*)(int, ZoneInfoTable*)>("Qv02_GetZoneInfo")(h, &laid)) << error();
            EXPECT_EQ(1, lib.Get<int(QVAPI*)(int)>("Qv02_CloseDevice")(h));

            // The layout as set; the security zone's front area holds the log-in files.
            ASSERT_EQ(table.count, laid.count);
            for (int i = 0; i < table.count; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(table.zones[i].type, laid.zones[i].type);
                // The front area is taken out of the zone's own size and not added to it: start
                // and size read back must add up to the size that was set. For the other zones
                // start is 0, so the size is unchanged.
                EXPECT_EQ(table.zones[i].size, laid.zones[i].start + laid.zones[i].size);
                EXPECT_EQ(i == c.secure, laid.zones[i].start > 0) << laid.zones[i].start;
            }
        }

        // The log-in program's process, its commands and the lines they print. The sector export
        // reaches the main volume at the front area's end on the second generation; on the first,
        // the unlocked drive begins there.
        const std::string z = std::to_string(c.secure);
        // Each command is paired with the line it must print. They run in one process and in this
        // order, so the zone is still locked after the two refused log-ins and open after the
        // third, which also has to report error 0.
        const struct {
            std::string command, line;
        } steps[] = {
            {"login " + z + " \"\"", "login=0 error=0x1604"},  // the new layout's empty password
            {"login " + z + " Tern2025", "login=0 error=0x1604"},
            {"locked " + z, "locked=1"},
            {"login " + z + " " + password, "login=1 error=0x0000"},
            {"locked " + z, "locked=0"},
            {"hint " + z, std::string("hint=") + hint},
        };
        // The whole session is one command line, and the expected text grows beside it in the same
        // order, starting with the zone list that "zones" prints.
        std::ostringstream command, expected;
        command << Quote(ProgramFolder() + "\\..\\sim\\libprobe.exe") << " " << Quote(SimLibrary()) << " "
                << c.letters << " " << c.revision << " zones";
        expected << "zones=" << laid.count << "\n";
        for (int i = 0; i < laid.count; ++i)
            expected << "zone=" << i << " type=" << int(laid.zones[i].type)
                     << " start=" << laid.zones[i].start << " size=" << laid.zones[i].size << "\n";
        for (const auto& step : steps) {
            command << " " << step.command;
            expected << step.line << "\n";
        }
        const unsigned mainLba = c.gen == Generation::K402 ? laid.zones[c.secure].start / 512 : 0;
        command << " volume " << z << " " << mainLba;
        std::string out;
        ASSERT_EQ(0, RunProgram(command.str(), &out)) << out;
        // The probe's lines may end in a carriage return and a line feed, while the expected text
        // has line feeds only.
        out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
        // The text is compared up to the sector dumps, which are checked field by field below. If
        // "mbr=" is missing, the whole output is compared and the assertions below fail on the
        // empty sector.
        EXPECT_EQ(expected.str(), out.substr(0, out.find("mbr=")));

        // The main volume: a partition of the zone's size less 128 sectors behind its boot record.
        const uint32_t volumeSectors = laid.zones[c.secure].size / 512 - 128;
        const std::vector<uint8_t> mbr = SectorLine(out, "mbr"), boot = SectorLine(out, "boot");
        ASSERT_FALSE(mbr.empty()) << out;
        ASSERT_FALSE(boot.empty()) << out;
        // In a master boot record the first partition entry starts at byte 446. Its type is at
        // 450, its first sector at 454 and its sector count at 458.
        EXPECT_EQ(0x55AA, mbr[510] << 8 | mbr[511]);
        EXPECT_EQ(0x04, mbr[450]);
        EXPECT_EQ(volumeSectors, Le32(mbr, 458));
        EXPECT_EQ(0xEB, boot[0]);
        EXPECT_EQ(0x55AA, boot[510] << 8 | boot[511]);
        // A FAT boot record keeps a sector count below 65536 in the 16-bit field at 19. A larger
        // one leaves that field 0 and uses the 32-bit field at 32, so 65408 may be read from the
        // first and 70000 from the second.
        const uint32_t small = boot[19] | boot[20] << 8, total = small ? small : Le32(boot, 32);
        EXPECT_EQ(volumeSectors, total);
        // The boot record repeats the number of sectors before the partition, which must agree
        // with the partition's first sector in the master boot record.
        EXPECT_EQ(Le32(mbr, 454), Le32(boot, 28)) << "hidden sectors";
    }
}

// A process killed while it saves the disk's state (here: half-way through writing one state
// file) leaves a disk that the next process opens, with each file old or new, never cut off.
TEST_F(EndToEnd, AProcessKilledWhileSavingLeavesTheDiskReadable) {
    // An erase of block 300 that turns the block bad.
    for (const char* file : {"config.ini", "faults.txt"}) {
        SCOPED_TRACE(file);
        // Each round needs a new disk with the fault armed again, because the round before may
        // have spent it.
        CreateWithBadErase();

        // The variable names the file during whose writing the process is to die. It is cleared
        // right after the run, so the later probe does not inherit it.
        SetEnvironmentVariableA("QRVL_SIM_DIE_WRITING", file);
        std::string out;
        const int code =
            RunProgram(Quote(ProgramFolder() + "\\simprobe.exe") + " E F157454E440600012C", &out);
        SetEnvironmentVariableA("QRVL_SIM_DIE_WRITING", nullptr);
        // The checks below mean something only if the save was interrupted, so any other exit code
        // stops the test here.
        ASSERT_EQ(3, code) << "the probe did not die while writing: " << out;

        std::string error;
        EXPECT_TRUE(ImageStore(disk).Exists(&error)) << error;
        DiskConfig saved;
        RamState ram;
        ASSERT_TRUE(ImageStore(disk).Peek(&saved, &ram));
        EXPECT_EQ("2.10", saved.revision);
        std::string faults;
        ASSERT_TRUE(ReadTextFile(disk + "\\faults.txt", &faults));
        FaultPlan plan;
        // The plan may be the old one with the fault or the new one without it. Both must parse,
        // and the test does not settle which is there.
        EXPECT_TRUE(plan.Parse(faults)) << faults;
        // The next process reaches the disk.
        out.clear();
        // This is a SCSI inquiry for 0x24 = 36 bytes. It does not erase anything, so it shows that
        // the disk can be reached without changing it further.
        ASSERT_EQ(0, RunProgram(Quote(ProgramFolder() + "\\simprobe.exe") + " E 12000000240000 36", &out))
            << out;
        EXPECT_NE(std::string::npos, out.find("status=0")) << out;
    }
}

// The crash sweep's counter ends a process before the armed command reaches the device (no log
// line, the fault it would spend still armed) or after its state is saved (both written), and
// counts without ending anything where the armed step never comes.
TEST_F(EndToEnd, TheCrashCounterEndsTheProcessBeforeOrAfterTheArmedCommand) {
    struct Row {
        // The number of the step at which the process ends, counted from 1. The probe's erase is
        // step 1, so 2 is never reached and 0 never matches; both rows let the probe finish with
        // exit code 0.
        int end;
        CrashSide side;
        int exitCode;
        bool reachedDevice;
    };
    const Row rows[] = {
        {1, CrashSide::Before, static_cast<int>(kCrashExitCode), false},
        {1, CrashSide::After, static_cast<int>(kCrashExitCode), true},
        {2, CrashSide::Before, 0, true},
        {0, CrashSide::After, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.end) + (row.side == CrashSide::Before ? " before" : " after"));
        CreateWithBadErase();
        const std::string counter = disk + "\\crash.counter";
        // The counter file must exist before its path is put in the environment for the probe.
        ASSERT_TRUE(ArmCrashCounter(counter, row.end, row.side));

        SetEnvironmentVariableA("QRVL_SIM_CRASH_COUNTER", counter.c_str());
        std::string out;
        const int code =
            RunProgram(Quote(ProgramFolder() + "\\simprobe.exe") + " E F157454E440600012C", &out);
        SetEnvironmentVariableA("QRVL_SIM_CRASH_COUNTER", nullptr);
        EXPECT_EQ(row.exitCode, code) << out;

        CrashCounter after;
        ASSERT_TRUE(ReadCrashCounter(counter, &after));
        // The step is counted before the process ends, so the count is 1 and the trace has one
        // line in all four rows, even where the command never reached the device.
        EXPECT_EQ(1, after.count);
        const std::vector<CrashStepLine> trace = ReadCrashTrace(counter);
        ASSERT_EQ(1u, trace.size());
        EXPECT_EQ("erase", trace[0].what);
        int erases = 0;
        // Only commands whose first byte is F1 are counted, so any other logged command would not
        // disturb the result. The comparison adds 1 or 0.
        for (const LogLine& line : ImageStore(disk).Log())
            erases += line.cdb.compare(0, 2, "F1") == 0;
        EXPECT_EQ(row.reachedDevice ? 1 : 0, erases) << ImageStore(disk).LogText();
        std::string faults;
        ReadTextFile(disk + "\\faults.txt", &faults);
        // An erase that reached the device has spent the fault and left faults.txt empty; one that
        // was stopped before it leaves the fault in the file.
        EXPECT_EQ(row.reachedDevice, faults.empty()) << "the fault the command spends: " << faults;
    }
}

TEST_F(EndToEnd, HostileDeviceCrashesNothingAndOverrunsNoBuffer) {
    DiskConfig c = Config(Generation::K402, "2.10");
    c.letters = "E";
    Create(c);
    std::string out;
    // The hostile device runs against the library in a separate process, so a crash there becomes
    // an exit code this test can report and does not end the test program.
    int code = RunProgram(Quote(ProgramFolder() + "\\..\\sim\\hostile_probe.exe") + " " +
                              Quote(SimLibrary()) + " " + Quote(disk) + " 1 40",
                          &out, 240000);
    // The probe's output is cut to its last "seed " entry, so a failure message shows the run that
    // was under way and not all those before it.
    size_t last = out.rfind("seed ");
    EXPECT_EQ(0, code) << "ended in " << (last == std::string::npos ? out : out.substr(last));
    // Exit code 0 alone does not show that the probe got through its runs, so its closing word is
    // required as well.
    EXPECT_NE(std::string::npos, out.find("done"));
}

}  // namespace
}  // namespace qvsim
