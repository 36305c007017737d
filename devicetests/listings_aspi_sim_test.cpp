// The 95 line as it ships, under Wine's Windows 98 and Windows ME versions: the ASPI transport
// asks the simulator's WNASPI32.DLL, the drive letters come from the SCSI enumeration data written
// into the registry, and SetupAPI lists the device keys. The listing runs in a probe program of its
// own (listings_probe.exe, beside the simulated layer) because the version is fixed per program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim_disk.h"
#include "sim_probe.h"

namespace {

using qvsim::DiskConfig;
using qvsim::Fault;
using qvsim::FaultKind;
using qvsim::Generation;
using qvsim::ImageStore;
using qvsim::ScratchDir;

const char kListingsProbe[] = "listings_probe.exe";

class AspiSimListingTest : public SimDisksTest {
protected:
    CRegistryFixture machine;
    CRegistryFixture user{HKEY_CURRENT_USER};

    AspiSimListingTest() : SimDisksTest("listings95") {}

    // A formatted disk at the next target of adapter 0.
    void AddDisk(Generation gen, const char* revision, const char* letters, const char* serial) {
        DiskConfig config;
        config.gen = gen;
        config.revision = revision;
        config.letters = letters;
        config.serial = serial;
        AddSimDisk(config);
    }

    // One logical unit in the SCSI enumeration: the device key where SetupAPI finds it, the
    // values where the 95 line keeps them.
    void AddUnit(const std::string& id, int unit, char letter, const char* product = "QUARVEL_FLASHUSB") {
        machine.Key(kEnum, id);
        machine.String(kEnum + id, "ClassGUID", kDiskDriveClass);
        machine.Key("", "Enum\\" + id);
        const std::string values = "Enum\\" + id;
        machine.String(values, "SCSILUN", std::to_string(unit));
        machine.String(values, "CurrentDriveLetterAssignment", std::string(1, letter));
        machine.String(values, "Manufacturer", "USB-DISK");
        machine.String(values, "ProductId", product);
    }

    // Runs the probe as a program of the given Windows version with the native ASPI layer, from
    // the simulated layer's folder or from another.
    std::string RunProbe(const char* version,
                         const std::string& folder = qvsim::ProgramFolder() + "\\..\\sim") {
        return RunSimProbe(user, kListingsProbe, version, " USB-DISK QUARVEL_FLASHUSB", 120000, folder);
    }

    static std::vector<std::string> Lines(const std::string& output, const char* start) {
        std::vector<std::string> lines;
        for (const std::string& line : OutputLines(output))
            if (line.compare(0, std::strlen(start), start) == 0) lines.push_back(line);
        return lines;
    }
};

TEST_F(AspiSimListingTest, Windows98ListsTheDisksOfBothGenerationsWithTheirLetters) {
    AddDisk(Generation::K402, "2.10", "EF", "SIM402SERIAL");
    AddDisk(Generation::K401, "1.50", "G", "SIM401SERIAL");
    // Windows 98 names a unit's key by its unit and the disk's serial.
    AddUnit("SCSI\\QVSIMUSB-DISKQUARVEL_FLASHUSB\\USB&LUN0&SIM402SERIAL", 0, 'E');
    AddUnit("SCSI\\QVSIMUSB-DISKQUARVEL_FLASHUSB\\USB&LUN1&SIM402SERIAL", 1, 'F');
    AddUnit("SCSI\\QVSIMUSB-DISKQUARVEL_FLASHUSB\\USB&LUN0&SIM401SERIAL", 0, 'G');

    const std::string output = RunProbe("win98");
    EXPECT_EQ(std::vector<std::string>{"line me=0"}, Lines(output, "line")) << output;
    EXPECT_EQ(std::vector<std::string>{"enum result=1 error=0x0 count=2"}, Lines(output, "enum")) << output;
    EXPECT_EQ((std::vector<std::string>{
                  "entry EF------ 0 0 [USB-DISK] [QUARVEL_FLASHUSB] [2.10] open=1",
                  "entry G------- 0 1 [USB-DISK] [QUARVEL_FLASHUSB] [1.50] open=1",
              }),
              Lines(output, "entry"))
        << output;
}

TEST_F(AspiSimListingTest, WindowsMeTakesTheUnitFromTheKeyName) {
    AddDisk(Generation::K402, "3.10", "HI", "SIMMESERIAL");
    // Windows ME puts the unit behind one more ampersand; its SCSILUN is not what counts.
    AddUnit("SCSI\\QVSIMUSB-DISKQUARVEL_FLASHUSB\\USB&SIMMESERIAL&0", 7, 'H');
    AddUnit("SCSI\\QVSIMUSB-DISKQUARVEL_FLASHUSB\\USB&SIMMESERIAL&1", 7, 'I');

    const std::string output = RunProbe("winme");
    EXPECT_EQ(std::vector<std::string>{"line me=1"}, Lines(output, "line")) << output;
    EXPECT_EQ(std::vector<std::string>{"entry HI------ 0 0 [USB-DISK] [QUARVEL_FLASHUSB] [3.10] open=1"},
              Lines(output, "entry"))
        << output;
}

TEST_F(AspiSimListingTest, ADiskThatNeverAnswersIsLeftOutAndTheListingEnds) {
    AddDisk(Generation::K402, "2.10", "E", "SILENTSERIAL");
    AddDisk(Generation::K402, "2.10", "F", "GOODSERIAL");
    AddUnit("SCSI\\QVSIMUSB-DISKQUARVEL_FLASHUSB\\USB&LUN0&SILENTSERIAL", 0, 'E');
    AddUnit("SCSI\\QVSIMUSB-DISKQUARVEL_FLASHUSB\\USB&LUN0&GOODSERIAL", 0, 'F');
    Fault silent;
    silent.selector = "any";
    silent.kind = FaultKind::Timeout;
    silent.count = 1000;
    ASSERT_TRUE(ImageStore(dirs[0]).ArmFault(silent));

    const std::string output = RunProbe("win98");
    EXPECT_EQ(std::vector<std::string>{"enum result=1 error=0x0 count=1"}, Lines(output, "enum")) << output;
    EXPECT_EQ(std::vector<std::string>{"entry F------- 0 1 [USB-DISK] [QUARVEL_FLASHUSB] [2.10] open=1"},
              Lines(output, "entry"))
        << output;
}

TEST_F(AspiSimListingTest, WithoutWnaspi32TheListingSaysSo) {
    AddDisk(Generation::K402, "2.10", "E", "SIM402SERIAL");
    AddUnit("SCSI\\QVSIMUSB-DISKQUARVEL_FLASHUSB\\USB&LUN0&SIM402SERIAL", 0, 'E');
    // The probe alone, in a folder without the layer: the native WNASPI32.DLL cannot be loaded.
    ScratchDir alone("probe-alone");
    ASSERT_TRUE(CopyFileA((qvsim::ProgramFolder() + "\\..\\sim\\" + kListingsProbe).c_str(),
                          (alone / kListingsProbe).c_str(), FALSE));
    const std::string output = RunProbe("win98", alone.Path());
    DeleteFileA((alone / kListingsProbe).c_str());
    EXPECT_EQ(std::vector<std::string>{"enum result=0 error=0x302 count=0"}, Lines(output, "enum")) << output;
}

}  // namespace
