// A disk that qvprep prepares ([normal, security with a password, private with
// a pattern]) as the manager finds it, and a format that keeps its private
// zone: saved, formatted with a reset (or without), written back unchanged.
#include <windows.h>

#include <cstring>
#include <string>

#include "DeviceManager.h"
#include "device_fixture.h"

namespace {}  // namespace

// Takes a disk prepared by a separate program through the device manager: log-in, save of the
// private zone, format and restore. SetUp loads the library before a test adds its disk, so
// SelectDevice has to follow AddSimDisk. Prep starts a new process on every call and shares no
// memory with dm, so what it reports must have reached the simulated disk. PowerOns reads the
// disk's own counter, which a test compares around one Format call.
class PreparedDiskTest : public SimDeviceTest {
protected:
    void SetUp() override {
        SimDeviceTest::SetUp();
        ASSERT_TRUE(dm.LoadAndInit()) << dm.GetError();
    }
    // qvprep with the simulated library beside this program; its output, or "exit N: output".
    std::string Prep(const std::string& commands) {
        // A failure is folded into the returned text: success gives the bare output, exit code 2
        // gives "exit 2: " and the output. Callers test how the string starts, which checks code
        // and output at once.
        const std::string folder = qvsim::ProgramFolder();
        std::string output;
        const int code = qvsim::RunProgram(qvsim::Quote(folder + "\\qvprep.exe") + " " +
                                               qvsim::Quote(folder + "\\QrvlLibX.dll") + " " + commands,
                                           &output);
        return code == 0 ? output : "exit " + std::to_string(code) + ": " + output;
    }
    unsigned PowerOns() const {
        qvsim::DiskConfig config;
        qvsim::RamState ram;
        EXPECT_TRUE(Disk().Peek(&config, &ram));
        return ram.powerOns;
    }
    CDeviceManager dm;
};

TEST_F(PreparedDiskTest, ManagerLogsInAndAFormatKeepsThePrivateZone) {
    qvsim::DiskConfig config;
    config.letters = "MN------";
    AddSimDisk(config);
    const std::string crc = Prep(
        "layout normal:rest,security:2M,private:1M password 1 secret12 \"a hint\" "
        "fill 2 7 crc 2");
    // A failed run would start with "exit ", so this also stops the test when the layout or the
    // password could not be made. The whole text is kept for the comparison after each restore.
    ASSERT_EQ(0u, crc.find("crc=")) << crc;

    ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
    EXPECT_EQ(1, dm.FindSecurityZone());
    char hint[513] = {};
    ASSERT_TRUE(dm.GetHint(1, hint)) << dm.GetError();
    EXPECT_STREQ("a hint", hint);
    EXPECT_FALSE(dm.Login(1, "wrong"));
    ASSERT_TRUE(dm.Login(1, "secret12")) << dm.GetError();
    int unlocked = 0;
    ASSERT_TRUE(dm.GetLockMode(1, unlocked));
    EXPECT_EQ(1, unlocked);

    // The format job's order: save, format with new passwords and a reset, find the disk again, restore.
    SelectedDeviceInfo before;
    dm.GetDeviceInfo(before);
    const std::string image = scratch / "zones.img";
    ASSERT_TRUE(dm.SaveZoneImage(kVendor, kProduct, before.serial, before.zones, image.c_str()))
        << dm.GetError();
    // One image, saved before the loop, serves both passes, so the second restore writes over a
    // zone that the first pass has already formatted and filled.
    for (bool skipReset : {false, true}) {
        SCOPED_TRACE(skipReset ? "without reset" : "with reset");
        ZoneInfoTable plan = {};
        plan.count = 3;
        plan.zones[0] = {QV_ZONE_NORMAL, {}, 0, 4u << 20};
        plan.zones[1] = {QV_ZONE_SECURITY, {}, 0, 4u << 20};
        // The private zone keeps the 1 MB it had when the image was saved, while the security zone
        // grows from 2 MB to 4 MB.
        plan.zones[2] = {QV_ZONE_PRIVATE, {}, 0, 1u << 20};
        // Indexed like plan.zones: entry 1 belongs to the security zone and the two others stay
        // zero.
        ZonePasswordBlock passwords[3] = {};
        strcpy(passwords[1].newPassword, "newpass1");
        memset(passwords[1].hint, 'h', 512);
        // Read anew in each pass, so the first expects one power-on more than this and the second
        // none.
        const unsigned powerOns = PowerOns();
        bool layoutWritten = false;
        ASSERT_TRUE(dm.Format(MakeFsOptions(), plan, passwords, skipReset, 0, NoProgress, 0, &layoutWritten))
            << dm.GetError();
        EXPECT_TRUE(layoutWritten);
        EXPECT_EQ(powerOns + (skipReset ? 0 : 1), PowerOns()) << "a K402 reset is a power-on of the disk";
        EXPECT_FALSE(dm.IsOpen());

        // Format leaves the device closed. The disk is selected again and its serial and zones are
        // read afresh, so the restore is aimed at the new layout.
        ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        SelectedDeviceInfo after;
        dm.GetDeviceInfo(after);
        ASSERT_EQ(3, after.zones.count);
        ASSERT_TRUE(dm.RestoreZoneImage(kVendor, kProduct, after.serial, after.zones, image.c_str()))
            << dm.GetError();
        EXPECT_EQ(crc, Prep("crc 2"));
        // Another process logs in with the new password.
        const std::string probe = qvsim::Quote(qvsim::ProgramFolder() + "\\libprobe.exe") + " " +
                                  qvsim::Quote(qvsim::ProgramFolder() + "\\QrvlLibX.dll") +
                                  " MN 2.10 login 1 newpass1";
        std::string output;
        EXPECT_EQ(0, qvsim::RunProgram(probe, &output)) << output;
        EXPECT_EQ(0u, output.find("login=1 ")) << output;
    }
}

TEST_F(PreparedDiskTest, QvprepReportsWhatItCannotDo) {
    const struct Case {
        const char* commands;
        const char* exit;
    } cases[] = {
        {"crc 0", "exit 1"},  // no disk yet
        {"layout floppy:1M", "exit 2"},
        {"layout normal:rest,security:rest", "exit 2"},
        {"fill 5 1", "exit 1"},
        {"password 1 toolongpassword hint", "exit 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        // The first row needs a machine without a disk. The second row adds one, and since dirs is
        // then no longer empty, the later rows share it.
        if (dirs.empty() && std::string(c.commands) != "crc 0") AddSimDisk(qvsim::DiskConfig());
        EXPECT_EQ(0u, Prep(c.commands).find(c.exit));
    }
}
