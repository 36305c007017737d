// The crash sweep of the format job, through the real program on the simulated disk. One
// counter runs over the job's disk commands and the writes of its copy and record
// (CrashCounter.h; the program is build/crash/Tollvane.exe, whose journal binding counts its
// file side). For every step N the program is ended before and after N, started again, and
// Format is answered as its question proposes; rows also answer No to the offer, accept a
// copy left by an earlier crash, and retry a failed restore. A power-loss row takes back
// the record's writes that were not flushed. Each step is one test: the private zone ends
// byte-identical to before (untouched where the disk was never changed), the first words at
// the restart are the ones the disk's log calls for, and Temp\ holds nothing but what the
// user set aside.
//
// The steps come from one clean run of each row (the entry manager_crash_steps writes them
// for the test run; a program run by hand counts them itself). QV_CRASH_SWEEP=all runs every
// step of every row (`make crash-sweep`), =stride the first and last step of each phase of the
// job and a stride over the rest, =ends the first and last step of the job alone;
// QV_CRASH_SWEEP_DEFAULT names the test run's choice when QV_CRASH_SWEEP is not set.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CommandIds.h"
#include "CrashCounter.h"
#include "Crc32.h"
#include "ZoneImage.h"
#include "device_fixture.h"
#include "resource.h"
#include "tollvane_fixture.h"

namespace {

using qvsim::CrashSide;

const DWORD kPatience = 30000;
// A whole job, restore included, on a machine that runs the other tests beside it: a guard
// against a hang only.
const DWORD kJobPatience = 240000;
// The words owed at once at a restart.
const DWORD kWordsPatience = 15000;

// The words the program owes at a restart when the disk lost its private zone's data to an
// ended job, and the offer of a copy at Format.
const char kPartOfItsData[] = "only part of its data";
const char kOffer[] = "A saved copy of the private zone of this disk was found";
const char kCompleted[] = "The format is complete.";

enum class Row { Yes, No, Accepted, Retry, PowerLoss };
const Row kRows[] = {Row::Yes, Row::No, Row::Accepted, Row::Retry, Row::PowerLoss};

const char* RowName(Row row) {
    switch (row) {
        case Row::Yes:
            return "Proposed";
        case Row::No:
            return "OfferDeclined";
        case Row::Accepted:
            return "AcceptedCopy";
        case Row::Retry:
            return "Retry";
        case Row::PowerLoss:
            return "PowerLoss";
    }
    return "?";
}

// The commands that change what the disk holds.
bool ChangesTheDisk(const std::string& what) {
    static const char* const kWrites[] = {"write10",    "write-block", "erase",   "check-disk",
                                          "write-zone", "write-spare", "set-bad", "full-check"};
    for (const char* w : kWrites)
        if (what == w) return true;
    return false;
}

bool ChangesTheDisk(const qvsim::LogLine& line) {
    if (line.cdb.compare(0, 2, "2A") == 0) return true;  // WRITE(10)
    if (line.cdb.size() < 12 || line.cdb.compare(0, 2, "F1") != 0) return false;
    const std::string code = line.cdb.substr(10, 2);
    return code == "03" || code == "06" || code == "09" || code == "0C" || code == "0E" || code == "15";
}

// What one clean run of a row counted.
struct RowSteps {
    std::string error;                        // empty when the run went as it should
    std::vector<qvsim::CrashStepLine> steps;  // every counted step of the run, in order
    int first = 1;                            // the row's own steps: first .. steps.size()
    int firstChange = 0;                      // the first command that changes the disk
    int restoreReads = 0;                     // zone reads of a whole job (the Retry row's fault)
};

struct Point {
    Row row;
    CrashSide side;
    int step;
    std::string what;
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts)
        all += "[" + t + "] ";
    return all;
}

// The files under a folder, with their paths below it ("aside\\x" for a file in a subfolder).
void FilesBelow(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA((folder + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            FilesBelow(folder + name + "\\", prefix + name + "\\", out);
        else
            out.push_back(prefix + name);
    } while (::FindNextFileA(h, &found));
    ::FindClose(h);
}

// The program of one run of the sweep: the crash variant in a copy of the laid-out program,
// a disk with a filled private zone, the counter file beside them.
class CrashSweepRun : public TollvaneTest {
public:
    static const int kPrivate = 2;  // of Layout::NormalNormalPrivate

    void SetUp() override {
        TollvaneTest::SetUp();
        ASSERT_TRUE(::CopyFileA(QV_TOLLVANE_CRASH, Program("Tollvane.exe").c_str(), FALSE))
            << "no " << QV_TOLLVANE_CRASH << " (build the Tollvane_crash target)";
        counter = scratch / "crash.counter";
        AddDisk(Layout::NormalNormalPrivate);
        WriteIdentity("0000");
        before = FillZone(kPrivate, 7);
        tableBefore = ZoneTable();
        ASSERT_TRUE(Disk().ClearLog());
    }
    void TearDown() override {
        program.reset();
        TollvaneTest::TearDown();
    }
    void TestBody() override {}

    // What one program run showed.
    struct Run {
        std::vector<std::string> startTexts;  // boxes before the main window took a command
        std::vector<std::string> texts;       // boxes of the Format command and the job
        bool ended = false;                   // the process ended (by the counter, or else)
        DWORD exitCode = 0;
        bool completed = false;  // the completion box was shown
    };
    // The answer to a box, from its text and the button it proposes.
    using Answer = std::function<int(const std::string& text, int proposed)>;
    // Called with each box's text before it is answered.
    using Watch = std::function<void(const std::string& text)>;

    static int AsProposed(const std::string&, int proposed) { return proposed; }

    // Starts the program (with the counter armed for it when `armed`); its start boxes are
    // answered as proposed. False when no main window came up.
    bool Start(bool armed, Run& run) {
        program.reset(new Child);
        main = nullptr;
        if (armed) ::SetEnvironmentVariableA("QRVL_SIM_CRASH_COUNTER", counter.c_str());
        const bool started = program->Start(Program("Tollvane.exe"));
        ::SetEnvironmentVariableA("QRVL_SIM_CRASH_COUNTER", nullptr);
        if (!started) return false;
        for (const DWORD start = ::GetTickCount(); !main && ::GetTickCount() - start < kPatience;) {
            if (program->Wait(0)) return false;
            HWND w = WaitForProcessWindow(program->pi.dwProcessId, "Tollvane", 100);
            if (w && ::GetDlgItem(w, IDC_MAIN_TOTAL)) {
                main = w;
            } else if (w && ::GetDlgItem(w, 0xFFFF)) {
                Reply(w, run.startTexts, AsProposed, nullptr);
            }
        }
        return main != nullptr;
    }

    // The boxes of a start that come at once: waited for when words are owed, else those open now.
    void StartWords(bool owed, Run& run) {
        if (!run.startTexts.empty()) return;
        HWND found = FindFormatWindow(program->pi.dwProcessId, main);
        for (const DWORD start = ::GetTickCount();
             !found && owed && ::GetTickCount() - start < kWordsPatience;) {
            ::Sleep(50);
            found = FindFormatWindow(program->pi.dwProcessId, main);
        }
        if (found && ::GetDlgItem(found, 0xFFFF)) Reply(found, run.startTexts, AsProposed, nullptr);
    }

    // Format chosen in the main window, the format dialog started with the layout it shows,
    // its erase warning confirmed, every other box answered by `answer`, until the program
    // ends or the job's completion was shown and the window has the disk back.
    void Format(Run& run, const Answer& answer, const Watch& watch = nullptr) {
        if (!WaitForCommands(run)) return;
        ::PostMessageA(main, WM_COMMAND, ID_FORMAT, 0);
        HWND started = nullptr;
        for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < kJobPatience;) {
            if (program->Wait(0)) {
                run.ended = true;
                ::GetExitCodeProcess(program->pi.hProcess, &run.exitCode);
                return;
            }
            // The format dialog stays up under its erase warning: once started, it is looked past.
            // (The main window has neither a box's text nor the dialog's Start.)
            const HWND found = FindFormatWindow(program->pi.dwProcessId, started);
            if (!found) {
                if (run.completed && ::IsWindowEnabled(::GetDlgItem(main, IDC_MAIN_FORMAT))) return;
                ::Sleep(50);
                continue;
            }
            if (::GetDlgItem(found, IDC_FORMAT_START)) {
                ::PostMessageA(found, WM_COMMAND, MAKEWPARAM(IDC_FORMAT_START, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(found, IDC_FORMAT_START)));
                started = found;
                continue;
            }
            const std::string text = WholeBoxText(found);
            if (text.empty()) {
                ::Sleep(50);
                continue;
            }
            if (text.compare(0, 8, "WARNING:") == 0) {
                ::PostMessageA(found, WM_COMMAND, IDOK, 0);
                WaitGone(found);
                continue;
            }
            if (Has(text, kCompleted)) run.completed = true;
            Reply(found, run.texts, answer, watch);
            // A box of the start (a copy the disk needs) that came up before the command took
            // the Format command as one met while a box waits: it is chosen again. Within the
            // command's own boxes a second Format only brings them to the front.
            if (Has(text, kPartOfItsData) && !started) ::PostMessageA(main, WM_COMMAND, ID_FORMAT, 0);
        }
        ADD_FAILURE() << "the job neither ended nor the program: " << Joined(run.texts);
    }

    // The window takes commands once what it does at a start is done (a comparison of copies
    // with the disk, and its boxes, answered as proposed): its Format button is enabled then.
    bool WaitForCommands(Run& run) {
        for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < kJobPatience;) {
            if (program->Wait(0)) {
                run.ended = true;
                ::GetExitCodeProcess(program->pi.hProcess, &run.exitCode);
                return false;
            }
            const HWND box = FindFormatWindow(program->pi.dwProcessId, main);
            if (box && ::GetDlgItem(box, 0xFFFF)) {
                Reply(box, run.startTexts, AsProposed, nullptr);
                continue;
            }
            if (!box && ::IsWindowEnabled(::GetDlgItem(main, IDC_MAIN_FORMAT))) return true;
            ::Sleep(50);
        }
        ADD_FAILURE() << "the window never took commands: " << Joined(run.startTexts);
        return false;
    }

    // The restore's last read back returns other data: the job's restore fails and offers Retry.
    void ArmRestoreFault(int reads) {
        qvsim::Fault fault;
        fault.selector = "read-zone";
        fault.kind = qvsim::FaultKind::Corrupt;
        fault.nth = reads;
        EXPECT_TRUE(Disk().ArmFault(fault));
    }

    void EndProgram() {
        if (!program || program->Wait(0)) return;
        ::PostMessageA(main, WM_CLOSE, 0, 0);
        HWND question = WaitForProcessWindow(program->pi.dwProcessId, "Tollvane", kPatience, main);
        ASSERT_NE(nullptr, question) << "no exit question";
        ::PostMessageA(question, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(program->Wait(kPatience)) << "the program did not end";
    }

    std::string counter;
    uint32_t before = 0;
    ZoneInfoTable tableBefore = {};
    std::unique_ptr<Child> program;
    HWND main = nullptr;

private:
    void Reply(HWND box, std::vector<std::string>& texts, const Answer& answer, const Watch& watch) {
        const std::string text = WholeBoxText(box);
        texts.push_back(text);
        if (watch) watch(text);
        ::PostMessageA(box, WM_COMMAND, answer(text, ProposedAnswer(box)), 0);
        WaitGone(box);
    }
    void WaitGone(HWND window) {
        for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < kPatience &&
                                                   ::IsWindow(window) && ::IsWindowVisible(window) &&
                                                   !program->Wait(0);)
            ::Sleep(50);
    }
};

// ---------------------------------------------------------------------------
// The steps of each row, from one clean run

class StepCount : public CrashSweepRun {
public:
    // Runs the row once with the counter counting only; its steps, or why not.
    RowSteps Count(Row row, const RowSteps& proposed) {
        RowSteps result;
        SetUp();
        if (HasFatalFailure()) result.error = "the disk or the program could not be laid out";
        if (result.error.empty()) Measure(row, proposed, result);
        EndProgram();
        TearDown();
        return result;
    }

private:
    void Measure(Row row, const RowSteps& proposed, RowSteps& result) {
        Run run;
        if (row == Row::Accepted) {
            // The copy that the accepted row takes back: left by a program ended after the
            // first command that changed the disk.
            qvsim::ArmCrashCounter(counter, proposed.firstChange, CrashSide::After);
            Run crashed;
            if (!Start(true, crashed)) return Fail(result, "no main window");
            Format(crashed, AsProposed);
            if (!crashed.ended || crashed.exitCode != qvsim::kCrashExitCode)
                return Fail(result, "the run that leaves a copy was not ended: " + Joined(crashed.texts));
        }
        if (row == Row::Retry) ArmRestoreFault(proposed.restoreReads);
        qvsim::ArmCrashCounter(counter, 0, CrashSide::Before);
        if (!Start(true, run)) return Fail(result, "no main window");
        qvsim::CrashCounter c;
        Format(run,
               row == Row::Retry ? Answer([](const std::string& text, int proposed) {
                   return Has(text, "Click Retry") ? IDRETRY : proposed;
               })
                                 : Answer([row](const std::string& text, int proposed) {
                                       return row == Row::Accepted && Has(text, kOffer) ? IDYES : proposed;
                                   }),
               [&](const std::string& text) {
                   // Nothing counts while a box waits: the count there is where the row's steps begin or end.
                   qvsim::ReadCrashCounter(counter, &c);
                   if (Has(text, "Click Retry")) result.first = c.count + 1;
                   if (Has(text, kCompleted)) {
                       result.steps = qvsim::ReadCrashTrace(counter);
                       result.steps.resize(std::min<size_t>(result.steps.size(), c.count));
                       result.restoreReads = CountK402(Disk().Log(), 0x0B);
                   }
               });
        if (!run.completed || result.steps.empty())
            return Fail(result, "the clean run did not complete: " + Joined(run.texts));
        for (const qvsim::CrashStepLine& step : result.steps)
            if (!result.firstChange && step.step >= result.first && ChangesTheDisk(step.what))
                result.firstChange = step.step;
        if (!result.firstChange) Fail(result, "the job sent nothing that changes the disk");
    }
    static void Fail(RowSteps& result, const std::string& why) { result.error = why; }
};

RowSteps g_steps[5];

// ---------------------------------------------------------------------------
// One step of one row

class CrashAtStep : public CrashSweepRun {
public:
    explicit CrashAtStep(Point point) : point(point) {}

    void TestBody() override {
        const Row row = point.row;
        const RowSteps& steps = g_steps[static_cast<int>(row)];
        const RowSteps& proposed = g_steps[static_cast<int>(Row::Yes)];
        if (row == Row::Accepted) LeaveACopy(proposed.firstChange);
        if (HasFatalFailure()) return;
        if (row == Row::Retry) ArmRestoreFault(proposed.restoreReads);
        // The program ended at the step (the disk's log runs from the zone's filling on).
        ASSERT_TRUE(qvsim::ArmCrashCounter(counter, point.step, point.side, row == Row::PowerLoss));
        Run crashed;
        ASSERT_TRUE(Start(true, crashed)) << "no main window";
        Format(crashed, [row](const std::string& text, int proposed) {
            if (row == Row::Retry && Has(text, "Click Retry")) return IDRETRY;
            if (row == Row::Accepted && Has(text, kOffer)) return IDYES;
            return proposed;
        });
        ASSERT_TRUE(crashed.ended && crashed.exitCode == qvsim::kCrashExitCode)
            << "the program was not ended at step " << point.step << " (" << steps.steps.size()
            << " steps counted clean): " << Joined(crashed.texts);
        // The power loss: the record write the step made waits for its flush, and is lost.
        if (row == Row::PowerLoss) {
            EXPECT_LT(0, qvsim::DropUnflushedWrites(counter)) << "no write was taken back";
        }
        program.reset();

        // What the disk's log calls for: a disk that no command changed is untouched, and the
        // restart says nothing of a copy; a changed disk that no longer holds the private
        // zone's data owes the user words at once; one that holds them may be told of its copy.
        bool changed = false;
        for (const qvsim::LogLine& line : Disk().Log())
            changed = changed || ChangesTheDisk(line);
        const bool holds = HoldsTheData();
        if (!changed) {
            EXPECT_TRUE(holds && SameTable(ZoneTable()))
                << "the disk was never changed, and it is not as before";
        }
        const bool owed = changed && !holds;

        // Started again, Format answered as its question proposes (or No to the offer).
        Run again;
        ASSERT_TRUE(Start(false, again)) << "no main window at the restart";
        StartWords(owed, again);
        Format(again, [row](const std::string& text, int proposed) {
            return row == Row::No && Has(text, kOffer) ? IDNO : proposed;
        });
        EXPECT_FALSE(again.ended) << "the restarted program ended";
        EXPECT_TRUE(again.completed) << Joined(again.texts);
        EndProgram();

        std::vector<std::string> words = again.startTexts;
        words.insert(words.end(), again.texts.begin(), again.texts.end());
        if (owed) {
            EXPECT_TRUE(!again.startTexts.empty() && Has(again.startTexts.front(), kPartOfItsData))
                << "the disk lost its data, and the restart said " << Joined(again.startTexts);
        } else if (!changed) {
            for (const std::string& text : words) {
                EXPECT_FALSE(Has(text, kPartOfItsData)) << "the disk holds its data: " << text;
                EXPECT_FALSE(Has(text, kOffer)) << "a copy the disk does not need offered: " << text;
            }
        }

        std::vector<std::string> left;
        FilesBelow(Program("Temp\\"), "", left);
        // What the user set aside: the copy declined at an offer.
        const bool setAside =
            row == Row::No &&
            std::any_of(words.begin(), words.end(), [](const std::string& t) { return Has(t, kOffer); });
        if (!setAside) {
            EXPECT_TRUE(HoldsTheData()) << "the private zone's data " << Joined(words);
            EXPECT_TRUE(left.empty()) << "left in Temp\\: " << Joined(left) << "after " << Joined(words);
            return;
        }
        // Declined: the copy set aside in a folder of its own holds the zone's data.
        bool kept = false;
        for (const std::string& name : left) {
            EXPECT_NE(std::string::npos, name.find('\\')) << "left in Temp\\ itself: " << name;
            const std::string bytes = ReadFileBytes(Program("Temp\\") + name);
            if (bytes.size() > sizeof(ZoneImageHeader) &&
                Crc32(0, reinterpret_cast<const unsigned char*>(bytes.data()) + sizeof(ZoneImageHeader),
                      bytes.size() - sizeof(ZoneImageHeader)) == before)
                kept = true;
        }
        EXPECT_TRUE(kept) << "no copy set aside holds the zone's data: " << Joined(left);
    }

private:
    // The disk's first private zone has the size and the data it had.
    bool HoldsTheData() {
        const ZoneInfoTable table = ZoneTable();
        for (int i = 0; i < table.count && i < QV_MAX_ZONES; ++i)
            if (table.zones[i].type == QV_ZONE_PRIVATE)
                return table.zones[i].size == tableBefore.zones[kPrivate].size && ZoneCrc(i) == before;
        return false;
    }
    bool SameTable(const ZoneInfoTable& table) const {
        if (table.count != tableBefore.count) return false;
        for (int i = 0; i < table.count && i < QV_MAX_ZONES; ++i)
            if (table.zones[i].type != tableBefore.zones[i].type ||
                table.zones[i].size != tableBefore.zones[i].size)
                return false;
        return true;
    }
    // A program ended after the first command that changed the disk: its copy waits.
    void LeaveACopy(int step) {
        ASSERT_TRUE(qvsim::ArmCrashCounter(counter, step, CrashSide::After));
        Run run;
        ASSERT_TRUE(Start(true, run));
        Format(run, AsProposed);
        ASSERT_TRUE(run.ended && run.exitCode == qvsim::kCrashExitCode) << Joined(run.texts);
        program.reset();
    }

    Point point;
};

// ---------------------------------------------------------------------------
// The steps chosen and registered

std::string Identifier(const std::string& text) {
    std::string out;
    for (char c : text)
        out += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    return out;
}

// The steps a row is ended at: every one for the whole sweep; else the first and last step
// of each phase of the job, and every stride-th step between. A phase begins with the row's
// first step, with the first command that changes the disk, and after each flushed write of
// the copy's record (the journal's own steps).
enum class Sweep { All, Stride, Ends };

std::vector<Point> Choose(Row row, const RowSteps& steps, Sweep sweep) {
    const int kStride = 16;
    std::vector<Point> points;
    const int count = static_cast<int>(steps.steps.size());
    // Declining the offer matters only where the disk may have been changed.
    const int from = row == Row::No ? steps.firstChange : steps.first;
    auto begins = [&](int n) {
        return n == from || n == steps.firstChange || steps.steps[n - 2].what == "file-flush:record";
    };
    // The first or last step of a phase.
    auto edge = [&](int n) { return begins(n) || n == count || begins(n + 1); };
    auto taken = [&](int n) { return n >= from && (edge(n) || (n - from) % kStride == 0); };
    if (sweep == Sweep::Ends) {
        // The job's ends alone: what today's job already gets right, until its copy has a journal.
        if (row == Row::Yes) points.push_back({row, CrashSide::Before, from, steps.steps[from - 1].what});
        if (row != Row::PowerLoss)
            points.push_back({row, CrashSide::After, count, steps.steps[count - 1].what});
        return points;
    }
    const bool all = sweep == Sweep::All;
    for (int n = from; n <= count; ++n) {
        const std::string& what = steps.steps[n - 1].what;
        // A power loss differs from an end only where a record write waits for its flush: each
        // of those, and no other step.
        if (row == Row::PowerLoss && what != "file-write:record") continue;
        if (!all && row != Row::PowerLoss && !taken(n)) continue;
        // Every durable change is a counted step, so an end before a step leaves what an end
        // after the step before leaves: the stride takes that state once, and a step between
        // the phases' edges only after it.
        if (row != Row::PowerLoss && (all || (edge(n) && !taken(n - 1))))
            points.push_back({row, CrashSide::Before, n, what});
        points.push_back({row, CrashSide::After, n, what});
    }
    return points;
}

// The steps file: one line per row, "row first firstChange restoreReads what..." ("-" for an
// error, then its text).
std::string StepsText(const RowSteps* rows) {
    std::ostringstream out;
    for (int r = 0; r < 5; ++r) {
        const RowSteps& s = rows[r];
        out << r << " ";
        if (!s.error.empty()) {
            out << "- " << s.error << "\n";
            continue;
        }
        out << s.first << " " << s.firstChange << " " << s.restoreReads;
        for (const qvsim::CrashStepLine& step : s.steps)
            out << " " << step.what;
        out << "\n";
    }
    return out.str();
}

bool ParseSteps(const std::string& text, RowSteps* rows) {
    std::istringstream in(text);
    std::string line;
    int parsed = 0;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        int r = -1;
        std::string first;
        if (!(l >> r >> first) || r < 0 || r >= 5) return false;
        RowSteps& s = rows[r];
        if (first == "-") {
            std::getline(l, s.error);
            s.error = s.error.empty() ? "?" : s.error;
        } else {
            s.first = std::atoi(first.c_str());
            l >> s.firstChange >> s.restoreReads;
            std::string what;
            while (l >> what)
                s.steps.push_back({static_cast<int>(s.steps.size()) + 1, 0, what});
        }
        ++parsed;
    }
    return parsed == 5;
}

void CountAllRows(RowSteps* rows) {
    rows[0] = StepCount().Count(Row::Yes, rows[0]);
    for (int r = 1; r < 5; ++r) {
        if (!rows[0].error.empty()) {
            rows[r].error = rows[0].error;
            continue;
        }
        // Declining and the power loss run the proposed row's job.
        rows[r] = kRows[r] == Row::No || kRows[r] == Row::PowerLoss ? rows[0]
                                                                    : StepCount().Count(kRows[r], rows[0]);
    }
}

class CountFailed : public ::testing::Test {
public:
    explicit CountFailed(std::string why) : why(std::move(why)) {}
    void TestBody() override { FAIL() << "the clean run that counts the steps: " << why; }

private:
    std::string why;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The steps file: written by the counting entry, read by the sweep's entries.
    char path[MAX_PATH] = {};
    ::GetEnvironmentVariableA("QV_CRASH_STEPS", path, sizeof path);
    const bool counting = argc > 1 && std::string(argv[1]) == "--count-steps";
    std::string text = counting || !path[0] ? std::string() : ReadFile(path);
    if (text.empty() || !ParseSteps(text, g_steps)) {
        for (RowSteps& s : g_steps)
            s = RowSteps();
        CountAllRows(g_steps);
        text = StepsText(g_steps);
        if (path[0]) WriteFile(path, text);
        std::fputs(text.c_str(), stdout);
    }
    if (counting) {
        for (const RowSteps& s : g_steps)
            if (!s.error.empty()) return 1;
        return 0;
    }
    // The sweep asked for by hand (make crash-sweep), else the one of the test run.
    char mode[16] = {};
    if (!::GetEnvironmentVariableA("QV_CRASH_SWEEP", mode, sizeof mode))
        ::GetEnvironmentVariableA("QV_CRASH_SWEEP_DEFAULT", mode, sizeof mode);
    const Sweep sweep = std::string(mode) == "all"    ? Sweep::All
                        : std::string(mode) == "ends" ? Sweep::Ends
                                                      : Sweep::Stride;
    for (Row row : kRows) {
        const RowSteps& steps = g_steps[static_cast<int>(row)];
        if (!steps.error.empty()) {
            const std::string why = steps.error;
            ::testing::RegisterTest("CrashSweepSteps", RowName(row), nullptr, nullptr, __FILE__, __LINE__,
                                    [why]() -> ::testing::Test* { return new CountFailed(why); });
            continue;
        }
        for (const Point& point : Choose(row, steps, sweep)) {
            const std::string name = std::string(RowName(row)) + "_" +
                                     (point.side == CrashSide::Before ? "before_" : "after_") +
                                     std::to_string(point.step) + "_" + Identifier(point.what);
            ::testing::RegisterTest("CrashSweep", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                    [point]() -> CrashSweepRun* { return new CrashAtStep(point); });
        }
    }
    return RUN_ALL_TESTS();
}
