/*
 * Checks that a simulated disk kept as files in a directory gives the same answers whichever
 * object or process opens it. The ImageStore tests create a disk, send command blocks through Send
 * and compare replies, sectors and the command log; reopening the directory with another object
 * shows what the files carry. The Qvsim tests run the command-line program on such a directory and
 * check its exit codes, its output and its effect as seen through ImageStore. A disk has to be
 * created before commands can succeed: without one they time out.
 */
#include <gtest/gtest.h>

#include "ImageStore.h"
#include "ProcessHelpers.h"
#include "SimDiskFixture.h"

namespace qvsim {
namespace {

// The log tests read Origin{"api", 3} back as front and disk. The claimed cdbLength is independent
// of how many bytes cdb holds, so a test can send a shorter or longer block than it spells out.
Reply Send(ImageStore& s, const std::vector<uint8_t>& cdb, Dir dir = Dir::None, void* data = nullptr,
           uint32_t length = 0, int unit = 0, int cdbLength = 16) {
    Command c;
    std::memcpy(c.cdb, cdb.data(), std::min<size_t>(cdb.size(), 16));
    c.cdbLength = cdbLength;
    c.dir = dir;
    c.data = static_cast<uint8_t*>(data);
    c.length = length;
    c.unit = unit;
    return s.Execute(c, Origin{"api", 3});
}

TEST(ImageStore, StateSurvivesAndEveryCommandIsLogged) {
    ScratchDir dir("store");
    std::string error;
    DiskConfig c = Config(Generation::K402, "2.10");
    ASSERT_TRUE(ImageStore::Create(dir.Path(), c, true, &error)) << error;
    {
        ImageStore s(dir.Path());
        std::vector<uint8_t> data(1024, 0x3C);
        // Two sectors of 512 bytes from sector 100, exactly the 1024 bytes of the buffer.
        ASSERT_TRUE(Send(s, ZoneIo(0x0C, 100, 2), Dir::Out, data.data(), 1024).Ok());
        ASSERT_TRUE(Send(s, V(0x08, {0})).Ok());
        uint8_t mark[4];
        // BlockCmd builds 12 bytes and the claimed length is 13, so the log must show those 12
        // plus one zero. Two bytes are requested although mark has room for four.
        ASSERT_TRUE(Send(s, BlockCmd(0x02, 0, 5, 0, 4), Dir::In, mark, 2, 0, 13).Ok());
    }
    // The first object is gone by now, so this one has nothing but the files to work from.
    ImageStore s(dir.Path());
    std::vector<uint8_t> back(1024);
    ASSERT_TRUE(Send(s, ZoneIo(0x0B, 100, 2), Dir::In, back.data(), 1024).Ok());
    EXPECT_EQ(std::vector<uint8_t>(1024, 0x3C), back);
    // 0xEE is neither lock state, so a reply that leaves the byte untouched fails the check below.
    uint8_t lock = 0xEE;
    ASSERT_TRUE(Send(s, V(0x10, {0}), Dir::In, &lock, 1).Ok());
    EXPECT_EQ(0, lock) << "the unlock outlives the process's objects";

    std::vector<LogLine> log = s.Log();
    // Three commands went through the first object and two through this one; they share one log.
    ASSERT_EQ(5u, log.size());
    // Sector 100 is 0x64 in bytes 6 to 9 and the count 2 fills bytes 10 and 11; zeros pad the
    // block to 16 bytes.
    EXPECT_EQ("F157454E440C00000064000200000000", log[0].cdb);
    EXPECT_EQ(GetCurrentProcessId(), log[0].pid);
    EXPECT_EQ("api", log[0].front);
    EXPECT_EQ(3, log[0].disk);
    EXPECT_EQ("out", log[0].dir);
    EXPECT_EQ(1024u, log[0].requested);
    EXPECT_EQ("ok", log[0].result);
    EXPECT_EQ(
        "F157454E4402000005000004"
        "00",
        log[2].cdb)
        << "only the bytes received";
    EXPECT_EQ(13, log[2].length);
    EXPECT_EQ(2u, log[2].requested);
    EXPECT_EQ(2u, log[2].delivered);
    ASSERT_TRUE(s.ClearLog());
    EXPECT_TRUE(s.Log().empty());
}

TEST(ImageStore, FaultsFireOnceAcrossProcessesAndAreLogged) {
    ScratchDir dir("faults");
    std::string error;
    ASSERT_TRUE(ImageStore::Create(dir.Path(), Config(Generation::K402, "2.10"), true, &error)) << error;
    ImageStore s(dir.Path());
    // Arms the second matching command, once: the first passes, the second times out and the third
    // passes again.
    ASSERT_TRUE(s.ArmFault({"is-wp", FaultKind::Timeout, 2, 1, 0}));
    uint8_t b = 0;
    EXPECT_TRUE(Send(s, V(0x07), Dir::In, &b, 1).Ok());
    // The count goes on through another object: s used up the first match, so this object's first
    // command is the second match and takes the fault.
    ImageStore other(dir.Path());
    // Outcomes are compared as int so that a failure prints readable numbers.
    EXPECT_EQ(int(Outcome::Timeout), int(Send(other, V(0x07), Dir::In, &b, 1).outcome));
    EXPECT_TRUE(Send(s, V(0x07), Dir::In, &b, 1).Ok());
    std::vector<LogLine> log = s.Log();
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ("timeout", log[1].result);
    EXPECT_EQ("timeout", log[1].fault);
    EXPECT_EQ("", log[2].fault);
}

// A process keeps a held disk's state and files open between commands; what other processes do
// to the disk meanwhile (arm a fault, clear the log, make the disk anew, delete it and make it
// again in the same place) reaches it, and a disk made anew outlives the old files held open.
TEST(ImageStore, AHeldDiskSeesWhatOtherProcessesDo) {
    ScratchDir dir("held");
    const std::string d = dir / "disk", q = QvsimExe() + " ";
    std::string error;
    ASSERT_TRUE(ImageStore::Create(d, Config(Generation::K402, "2.10"), true, &error)) << error;
    // Hold and Release go by directory, not by object, so s is covered although it is made
    // afterwards.
    ImageStore::Hold(d);
    ImageStore s(d);
    std::vector<uint8_t> data(1024, 0x5A), back(1024);
    ASSERT_TRUE(Send(s, ZoneIo(0x0C, 100, 2), Dir::Out, data.data(), 1024).Ok());
    uint8_t b = 0;
    ASSERT_TRUE(Send(s, V(0x07), Dir::In, &b, 1).Ok());

    // Runs as a separate process, so the change reaches s through the disk's files and not through
    // shared memory.
    ASSERT_EQ(0, RunProgram(q + "fault " + Quote(d) + " is-wp timeout"));
    EXPECT_EQ(int(Outcome::Timeout), int(Send(s, V(0x07), Dir::In, &b, 1).outcome)) << "the armed fault";
    ASSERT_EQ(0, RunProgram(q + "log " + Quote(d) + " --clear"));
    ASSERT_TRUE(Send(s, V(0x07), Dir::In, &b, 1).Ok());
    // The clearing removed the lines of the earlier commands, so just the command sent after it is
    // left.
    EXPECT_EQ(1u, s.Log().size()) << s.LogText();

    ASSERT_EQ(0, RunProgram(q + "create " + Quote(d) + " --gen K402 --revision 2.10 --formatted"));
    ASSERT_TRUE(Send(s, ZoneIo(0x0B, 100, 2), Dir::In, back.data(), 1024).Ok());
    // The same sectors held 0x5A before; zeros prove that s reads the new files and not the ones
    // it had open.
    EXPECT_EQ(std::vector<uint8_t>(1024, 0), back) << "the new disk's sectors";
    EXPECT_EQ(1u, s.Log().size()) << s.LogText();

    // A test's clean-up deletes the files while they are held (Wine keeps the names of files
    // deleted while open until they close), and the next test makes a disk in the same place.
    ASSERT_TRUE(s.Replug());  // reads the flash
    // Puts 0x5A back into the sectors, so stale data would show after the delete and create below.
    ASSERT_TRUE(Send(s, ZoneIo(0x0C, 100, 2), Dir::Out, data.data(), 1024).Ok());
    for (const char* f : {"config.ini", "flash.bin", "sectors.bin", "ram.ini", "commands.log"})
        DeleteFileA((d + "\\" + f).c_str());
    ASSERT_EQ(0, RunProgram(q + "create " + Quote(d) + " --gen K402 --revision 2.10 --formatted"));
    ASSERT_TRUE(Send(s, ZoneIo(0x0B, 100, 2), Dir::In, back.data(), 1024).Ok());
    EXPECT_EQ(std::vector<uint8_t>(1024, 0), back) << "the disk made in the deleted one's place";
    ImageStore::Release(d);
    // Plugged in again, the disk finds its system block on the flash.
    ImageStore fresh(d);
    ASSERT_TRUE(fresh.Replug());
    EXPECT_TRUE(Send(fresh, ZoneIo(0x0B, 100, 2), Dir::In, back.data(), 1024).Ok())
        << "the new disk lost its flash with the old files";

    ImageStore::Hold(d);
    // Losing config.ini alone is enough to make the disk count as deleted, even while it is held.
    ASSERT_TRUE(DeleteFileA((d + "\\config.ini").c_str()));
    EXPECT_EQ(int(Outcome::Timeout), int(Send(s, V(0x07), Dir::In, &b, 1).outcome)) << "a deleted disk";
    ImageStore::Release(d);
}

TEST(ImageStore, MissingDiskAnswersNothing) {
    ScratchDir dir("missing");
    ImageStore s(dir / "nothing");
    std::string error;
    EXPECT_FALSE(s.Exists(&error));
    uint8_t b = 0;
    EXPECT_EQ(int(Outcome::Timeout), int(Send(s, V(0x07), Dir::In, &b, 1).outcome));
}

// ---- qvsim.exe ---------------------------------------------------------------------------

struct CliCase {
    // A D after a space stands for the quoted disk path, which is filled in when the case runs.
    const char* args;
    int exitCode;
};

// The order of the cases matters: the one create that succeeds makes the disk that the later
// fault, log, replug and info cases work on.
TEST(Qvsim, UsageErrorsExitWithTwo) {
    ScratchDir dir("usage");
    std::string d = Quote(dir / "disk");
    const CliCase cases[] = {
        {"", 2},
        {"frobnicate X", 2},
        {"create D", 2},
        {"create D --gen K403", 2},
        {"create D --gen K402 --banks nine", 2},
        {"create D --gen K402 --banks 9", 2},
        {"create D --gen K402 --revision 1.50", 2},
        {"create D --gen K402 --pages-per-block 40", 2},
        {"create D --gen K402 --wobble 1", 2},
        {"create D --gen K402 --letters E:", 2},
        {"create D --gen K402 --revision 3.10 --formatted", 0},
        {"fault D read-spare melt", 2},
        {"fault D nosuchcommand fail", 2},
        {"fault D read-spare fail --nth 0", 2},
        {"fault D F1.0D fail --count 3", 0},
        {"fault D --clear", 0},
        {"export D x", 2},
        {"log D --wipe", 2},
        {"replug D", 0},
        {"info D", 0},
    };
    for (const auto& t : cases) {
        std::string args = t.args;
        // Replaces just the D and keeps the space: in "create D --gen K403" the match is at 6 and
        // the character at 7 is swapped. Arguments without " D" run as they stand.
        size_t at = args.find(" D");
        if (at != std::string::npos) args.replace(at + 1, 1, d);
        SCOPED_TRACE(args);
        std::string out;
        EXPECT_EQ(t.exitCode, RunProgram(QvsimExe() + " " + args, &out));
        if (t.exitCode == 2) {
            // Empty output fails here. It would pass the next check, because size() - 1 then wraps
            // to npos, which is also what find returns.
            EXPECT_EQ(0u, out.find("qvsim: ")) << out;
            EXPECT_EQ(out.size() - 1, out.find('\n')) << "one line";
        }
    }
}

TEST(Qvsim, CreateFaultLogReplugInfoExport) {
    ScratchDir dir("cli");
    std::string d = dir / "disk", q = QvsimExe() + " ";
    ASSERT_EQ(0, RunProgram(q + "create " + Quote(d) +
                            " --gen K402 --revision 2.23 --banks 2 --blocks-per-bank 512 --pages-per-block 64"
                            " --flash-type 2 --serial ABC --letters XY --formatted"));
    ImageStore s(d);
    std::string info;
    ASSERT_EQ(0, RunProgram(q + "info " + Quote(d), &info));
    // Accepts either line ending. If neither is found, npos + npos + 1 wraps to npos and the check
    // fails; if one is found at p, npos + p + 1 wraps to p.
    EXPECT_NE(std::string::npos, info.find("banks=2\r\n") + info.find("banks=2\n") + 1);
    EXPECT_NE(std::string::npos, info.find("zone 0: type=0 start=0"));
    EXPECT_NE(std::string::npos, info.find("locked=1"));

    ASSERT_EQ(0, RunProgram(q + "fault " + Quote(d) + " mem-status banks9 --nth 2"));
    uint8_t mem[11];
    // With --nth 2 the first status still reports the real 2 banks and the second one reports 9.
    ASSERT_TRUE(Send(s, V(0x01), Dir::In, mem, 11).Ok());
    EXPECT_EQ(2, mem[0]);
    ASSERT_TRUE(Send(s, V(0x01), Dir::In, mem, 11).Ok());
    EXPECT_EQ(9, mem[0]);

    // Unlocks first, so the 1 read after the replug shows that plugging in again locks the disk.
    ASSERT_TRUE(Send(s, V(0x08, {0})).Ok());
    ASSERT_EQ(0, RunProgram(q + "replug " + Quote(d)));
    uint8_t lock = 0;
    ASSERT_TRUE(Send(s, V(0x10, {0}), Dir::In, &lock, 1).Ok());
    EXPECT_EQ(1, lock);

    std::string log;
    ASSERT_EQ(0, RunProgram(q + "log " + Quote(d), &log));
    EXPECT_NE(std::string::npos, log.find("cdb=F157454E440100000000000000000000 len=16 dir=in req=11 got=11 "
                                          "result=ok fault=banks9"));
    ASSERT_EQ(0, RunProgram(q + "log " + Quote(d) + " --clear"));
    ASSERT_EQ(0, RunProgram(q + "log " + Quote(d), &log));
    EXPECT_EQ("", log);

    // Export returns the zone's sectors byte for byte; the zone runs to the capacity.
    uint32_t capacity = 0;
    // The capacity counts sectors, as the size check on the exported image shows.
    s.With([&](DeviceModel&, DiskConfig&, RamState& ram, FaultPlan&) { capacity = ram.capacity; });
    std::vector<uint8_t> data(2048);
    // Neighbouring bytes differ, so data shifted by a few bytes would be noticed.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13 + 1);
    ASSERT_TRUE(Send(s, ZoneIo(0x0C, 0, 2), Dir::Out, data.data(), 1024).Ok());
    // The last two sectors of the zone; an export that stops early would miss them.
    ASSERT_TRUE(Send(s, ZoneIo(0x0C, capacity - 2, 2), Dir::Out, data.data() + 1024, 1024).Ok());
    std::string image = dir / "zone0.img";
    ASSERT_EQ(0, RunProgram(q + "export " + Quote(d) + " 0 " + Quote(image)));
    std::string bytes;
    ASSERT_TRUE(ReadTextFile(image, &bytes));
    ASSERT_EQ(size_t(capacity) * 512, bytes.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), data.data(), 1024));
    EXPECT_EQ(0, std::memcmp(bytes.data() + bytes.size() - 1024, data.data() + 1024, 1024));
    // Exit code 1 is for well-formed commands that cannot be carried out, 2 for wrong usage.
    EXPECT_EQ(1, RunProgram(q + "export " + Quote(d) + " 1 " + Quote(image))) << "no zone 1";
    EXPECT_EQ(1, RunProgram(q + "info " + Quote(dir / "none"))) << "not a disk";
}

}  // namespace
}  // namespace qvsim
