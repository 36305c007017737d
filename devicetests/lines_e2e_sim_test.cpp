// One user's session, end to end on both operating-system lines, against simulated disks of both
// generations: listed, opened, partitioned, given file systems, a password and its hint, logged
// in, sectors written and read, write protection asked, checked; and the write protection of a
// disk that is not open. The session runs in lines_probe.exe, once as a program of Wine's own
// version (the NT line, through the simulated pass-through) and once as a Windows 98 program
// (the 95 line, through the simulated WNASPI32.DLL); both must go the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_disk.h"
#include "sim_probe.h"

namespace {

using qvsim::DiskConfig;
using qvsim::Generation;

const char kProbe[] = "lines_probe.exe";

class LinesEndToEndTest : public SimDisksTest {
protected:
    CRegistryFixture user{HKEY_CURRENT_USER};

    LinesEndToEndTest() : SimDisksTest("lines") {}

    // Fresh, low-level formatted disks of both generations.
    void CreateDisks() {
        RemoveDisks();
        const struct {
            Generation gen;
            const char* revision;
            const char* letters;
        } disks[] = {{Generation::K402, "2.10", "EF"}, {Generation::K401, "1.50", "G"}};
        for (const auto& d : disks) {
            DiskConfig config;
            config.gen = d.gen;
            config.revision = d.revision;
            config.letters = d.letters;
            config.serial = "LINES" + std::to_string(dirs.size());
            ASSERT_NO_FATAL_FAILURE(AddSimDisk(config));
        }
    }

    // The session's lines, with the line's own host and target numbers left out.
    std::vector<std::string> RunSession(const char* version) {
        std::vector<std::string> lines;
        for (std::string line : OutputLines(RunSimProbe(user, kProbe, version, "", 300000))) {
            if (line.compare(0, 6, "entry ") == 0) line = "entry";
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }
};

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

TEST_F(LinesEndToEndTest, BothLinesRunTheSameSessionOnDisksOfBothGenerations) {
    // Both generations go through the same steps; the first generation has no software write
    // protection and keeps its one zone.
    const std::vector<std::string> session = {
        "list ok", "count 2", "entry",
        // second generation: one zone as it comes, a normal and a security zone after the format
        "disk E------- [USB-DISK] [QUARVEL_FLASHUSB] [2.10]", "iswp ok", "protected 0", "open ok",
        "memstatus ok", "capacity ok", "partition ok", "makefs ok", "makefs ok", "updateparam ok",
        "changepin ok", "lock ok", "wrong-password ok", "login ok", "hint ok", "lockmode ok", "locked 0",
        "write-sectors ok", "read-sectors ok", "wpmode ok", "mode 1", "setwp-on ok", "iswp ok", "protected 1",
        "setwp-off ok", "iswp ok", "protected 0", "relist ok", "letters EF------", "checkdisk ok", "close ok",
        "entry",
        // first generation
        "disk G------- [USB-DISK] [QUARVEL_FLASHUSB] [1.50]", "iswp ok", "protected 0", "open ok",
        "memstatus ok", "capacity ok", "partition ok", "makefs ok", "updateparam ok", "changepin ok",
        "lock ok", "wrong-password ok", "login ok", "hint ok", "lockmode ok", "locked 0", "write-sectors ok",
        "read-sectors ok", "wpmode FAIL 0x1D03", "setwp-on FAIL 0x1E05", "iswp ok", "protected 0",
        "setwp-off FAIL 0x1E05", "iswp ok", "protected 0", "relist ok", "letters G-------", "checkdisk ok",
        "close ok"};

    CreateDisks();
    const std::vector<std::string> nt = RunSession(nullptr);
    EXPECT_EQ(Join(session), Join(nt));

    CreateDisks();
    const std::vector<std::string> line95 = RunSession("win98");
    EXPECT_EQ(Join(session), Join(line95));
}

}  // namespace
