// The simulated library, other processes and the hostile device, end to end.
#include <gtest/gtest.h>

#include <memory>

#include "ImageStore.h"
#include "ProcessHelpers.h"
#include "QrvlLibX.h"
#include "SimDiskFixture.h"

namespace qvsim {
namespace {

std::string SimLibrary() {
    return ProgramFolder() + "\\..\\sim\\QrvlLibX.dll";
}

// The simulated library loaded in this process, its exports by name.
class Library {
public:
    Library() : dll_(LoadLibraryA(SimLibrary().c_str())) {}
    ~Library() {
        if (dll_) FreeLibrary(dll_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool Loaded() const { return dll_ != nullptr; }
    template <typename Fn>
    Fn Get(const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll_, name)));
    }
    int Open(char letter, const char* revision) {
        Get<void(QVAPI*)()>("Qv02_InitLibrary")();
        DeviceListEntry entry = {};
        entry.driveLetters[0] = letter;
        entry.hostId = entry.targetId = -1;
        std::memcpy(entry.vendor, "USB-DISK", 8);
        std::memcpy(entry.product, "QUARVEL_FLASHUSB", 16);
        std::memcpy(entry.revision, revision, 4);
        return Get<int(QVAPI*)(const DeviceListEntry*)>("Qv02_OpenDevice")(&entry);
    }
    // True when the last failure was an export that does not do its work yet.
    bool NotImplemented() { return (Get<int(QVAPI*)()>("Qv02_GetLastError")() & 0xFF) == 0xFF; }

private:
    HMODULE dll_;
};

class EndToEnd : public ::testing::Test {
protected:
    ScratchDir dir{"e2e"};
    std::string disk = dir / "disk";

    std::unique_ptr<Library> lib;

    void Create(const DiskConfig& c) {
        std::string error;
        ASSERT_TRUE(ImageStore::Create(disk, c, true, &error)) << error;
        SetEnvironmentVariableA("QRVL_SIM_DISKS", disk.c_str());
    }
    // A second-generation disk on E, opened through the simulated library loaded in `lib`.
    void OpenNewDisk(int* handle) {
        DiskConfig c = Config(Generation::K402, "2.10");
        c.letters = "E";
        Create(c);
        lib.reset(new Library());
        ASSERT_TRUE(lib->Loaded());
        *handle = lib->Open('E', "2.10");
        ASSERT_NE(QV_INVALID_DEVICE, *handle);
    }
    void TearDown() override {
        lib.reset();
        SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr);
    }
};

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
    EXPECT_EQ(2, status.bankCount);
    EXPECT_EQ(64, status.banks[1].pagesPerBlock);
    EXPECT_EQ(1024, status.banks[1].blocks);
    EXPECT_EQ(1, close(h));
    FreeLibrary(dll);

    std::vector<LogLine> log = ImageStore(disk).Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ("F157454E440100000000000000000000", log[0].cdb);
    for (const LogLine& l : log) {
        EXPECT_EQ("nt", l.front);
        EXPECT_EQ("ok", l.result) << l.cdb;
    }
}

TEST_F(EndToEnd, AnUnlockIsSeenByTheNextProcessUntilReplug) {
    DiskConfig c = Config(Generation::K402, "2.10");
    c.letters = "G";
    Create(c);
    std::string probe = Quote(ProgramFolder() + "\\simprobe.exe") + " G ";
    const std::string unlock = "F157454E440800", lockMode = "F157454E441000";
    std::string out;
    ASSERT_EQ(0, RunProgram(probe + lockMode + " 1", &out));
    EXPECT_EQ("status=0 data=01", out.substr(0, 16));
    ASSERT_EQ(0, RunProgram(probe + unlock, &out));
    ASSERT_EQ(0, RunProgram(probe + lockMode + " 1", &out));
    EXPECT_EQ("status=0 data=00", out.substr(0, 16)) << "unlocked in the second process";
    ASSERT_EQ(0, RunProgram(QvsimExe() + " replug " + Quote(disk)));
    ASSERT_EQ(0, RunProgram(probe + lockMode + " 1", &out));
    EXPECT_EQ("status=0 data=01", out.substr(0, 16)) << "locked again after the replug";
    std::vector<LogLine> log = ImageStore(disk).Log();
    ASSERT_EQ(4u, log.size());
    EXPECT_NE(log[1].pid, log[2].pid);
}

TEST_F(EndToEnd, ExportReturnsWhatTheLibraryWroteToTheZone) {
    int h = QV_INVALID_DEVICE;
    ASSERT_NO_FATAL_FAILURE(OpenNewDisk(&h));
    auto write = lib->Get<int(QVAPI*)(int, int, unsigned, unsigned, const void*)>("Qv02_WriteSecByZone");
    std::vector<uint8_t> data(65536);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + i / 512);
    const unsigned lba = 1000;
    if (!write(h, 0, lba, unsigned(data.size()), data.data())) {
        if (lib->NotImplemented()) GTEST_SKIP() << "Qv02_WriteSecByZone is not there yet";
        FAIL() << "Qv02_WriteSecByZone failed";
    }
    lib->Get<int(QVAPI*)(int)>("Qv02_CloseDevice")(h);
    std::string image = dir / "zone0.img", bytes;
    ASSERT_EQ(0, RunProgram(QvsimExe() + " export " + Quote(disk) + " 0 " + Quote(image)));
    ASSERT_TRUE(ReadTextFile(image, &bytes));
    ASSERT_GE(bytes.size(), (lba + 128) * 512);
    EXPECT_EQ(0, std::memcmp(bytes.data() + lba * 512, data.data(), data.size()));
    EXPECT_EQ(std::string(512, '\0'), bytes.substr((lba - 1) * 512, 512)) << "nothing written before";
}

TEST_F(EndToEnd, ALogInIsSeenByTheNextProcessThroughTheLibrary) {
    int h = QV_INVALID_DEVICE;
    ASSERT_NO_FATAL_FAILURE(OpenNewDisk(&h));
    // One security zone over the whole capacity, empty password.
    ZoneInfoTable table = {};
    int capacity = 0;
    auto totalCap = lib->Get<int(QVAPI*)(int, int*)>("Qv02_GetTotalCap");
    if (!totalCap(h, &capacity)) {
        if (lib->NotImplemented()) GTEST_SKIP() << "Qv02_GetTotalCap is not there yet";
        FAIL() << "Qv02_GetTotalCap failed";
    }
    table.count = 1;
    table.zones[0].type = QV_ZONE_SECURITY;
    table.zones[0].size = unsigned(capacity);
    auto setZones = lib->Get<int(QVAPI*)(int, const ZoneInfoTable*)>("Qv02_SetZoneInfo");
    auto update = lib->Get<int(QVAPI*)(int)>("Qv02_UpdateParam");
    auto login = lib->Get<int(QVAPI*)(int, int, const char*)>("Qv02_Login");
    if (!setZones(h, &table) || !update(h) || !login(h, 0, "")) {
        if (lib->NotImplemented()) GTEST_SKIP() << "zone or log-in exports are not there yet";
        FAIL() << "setting up the security zone failed";
    }
    lib->Get<int(QVAPI*)(int)>("Qv02_CloseDevice")(h);
    std::string probe = Quote(ProgramFolder() + "\\simprobe.exe") + " E F157454E441000 1", out;
    ASSERT_EQ(0, RunProgram(probe, &out));
    EXPECT_EQ("status=0 data=00", out.substr(0, 16)) << "unlocked for the second process";
    ASSERT_EQ(0, RunProgram(QvsimExe() + " replug " + Quote(disk)));
    ASSERT_EQ(0, RunProgram(probe, &out));
    EXPECT_EQ("status=0 data=01", out.substr(0, 16));
}

TEST_F(EndToEnd, HostileDeviceCrashesNothingAndOverrunsNoBuffer) {
    DiskConfig c = Config(Generation::K402, "2.10");
    c.letters = "E";
    Create(c);
    std::string out;
    int code = RunProgram(Quote(ProgramFolder() + "\\..\\sim\\hostile_probe.exe") + " " +
                              Quote(SimLibrary()) + " " + Quote(disk) + " 1 40",
                          &out, 240000);
    size_t last = out.rfind("seed ");
    EXPECT_EQ(0, code) << "ended in " << (last == std::string::npos ? out : out.substr(last));
    EXPECT_NE(std::string::npos, out.find("done"));
}

}  // namespace
}  // namespace qvsim
