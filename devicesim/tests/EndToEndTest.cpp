// The simulated library, other processes and the hostile device, end to end.
#include <gtest/gtest.h>

#include "ImageStore.h"
#include "ProcessHelpers.h"
#include "QrvlLibX.h"
#include "SimDiskFixture.h"

namespace qvsim {
namespace {

std::string SimLibrary() {
    return ProgramFolder() + "\\..\\sim\\QrvlLibX.dll";
}

class EndToEnd : public ::testing::Test {
protected:
    ScratchDir dir{"e2e"};
    std::string disk = dir / "disk";

    void Create(const DiskConfig& c) {
        std::string error;
        ASSERT_TRUE(ImageStore::Create(disk, c, true, &error)) << error;
        SetEnvironmentVariableA("QRVL_SIM_DISKS", disk.c_str());
    }
    void TearDown() override { SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr); }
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

TEST_F(EndToEnd, HostileDeviceCrashesNothingAndOverrunsNoBuffer) {
    DiskConfig c = Config(Generation::K402, "2.10");
    c.letters = "E";
    Create(c);
    std::string out;
    int code = RunProgram(Quote(ProgramFolder() + "\\hostile_probe.exe") + " " + Quote(SimLibrary()) + " " +
                              Quote(disk) + " 1 40",
                          &out, 240000);
    size_t last = out.rfind("seed ");
    EXPECT_EQ(0, code) << "ended in " << (last == std::string::npos ? out : out.substr(last));
    EXPECT_NE(std::string::npos, out.find("done"));
}

}  // namespace
}  // namespace qvsim
