// The private zone's copies through the real Tollvane.exe on the simulated disk: a
// copy that is stale, damaged, too large or the remains of an ended save never
// replaces the zone's data, and each failure shows one box that says what failed and
// what is kept. The program runs as a process of its own; its boxes are read and
// answered from here, as a user reads and answers them, and each is saved as a picture.
#include <windows.h>

#include <dbt.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CommandIds.h"
#include "Crc32.h"
#include "ZoneImage.h"
#include "device_fixture.h"
#include "qvtest/capture.h"
#include "resource.h"
#include "sim_disk.h"
#include "tollvane_fixture.h"

namespace {

// Guards against a hang only: a wait below ends as soon as what it waits for is there.
const DWORD kPatience = qvtest::kPatienceMs;
const DWORD kFormatHang = 300000;

bool Shows(HWND box, int button) {
    HWND item = ::GetDlgItem(box, button);
    return item && ::IsWindowVisible(item);
}

// A box that offers more than OK asks a question.
bool IsQuestion(HWND box) {
    for (int id : {IDCANCEL, IDYES, IDNO, IDRETRY, IDABORT, IDIGNORE})
        if (Shows(box, id)) return true;
    return false;
}

struct Search {
    DWORD pid;
    HWND main;
    HWND box;     // a message box of the program
    HWND dialog;  // the format dialog
};

// The program's visible dialogs other than its main window: a box before the format
// dialog that owns it (Wine may stack a dialog above its own box).
BOOL CALLBACK FindJobWindow(HWND hwnd, LPARAM param) {
    Search* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    char cls[32] = {};
    ::GetClassNameA(hwnd, cls, sizeof(cls));
    if (pid != s->pid || hwnd == s->main || !::IsWindowVisible(hwnd) || std::string(cls) != "#32770")
        return TRUE;
    if (::GetDlgItem(hwnd, IDC_FORMAT_START))
        s->dialog = hwnd;
    else if (::GetDlgItem(hwnd, 0xFFFF))
        s->box = hwnd;
    return s->box == nullptr;
}

// The program's main window: a visible dialog of its process with the total-size text.
BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM param) {
    Search* s = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->pid || !::IsWindowVisible(hwnd) || !::GetDlgItem(hwnd, IDC_MAIN_TOTAL)) return TRUE;
    s->main = hwnd;
    return FALSE;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Waits until the window is gone or hidden, or, with a box of its own open, disabled.
void WaitUntilDone(HWND window, bool orDisabled) {
    for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < kPatience; ::Sleep(20)) {
        if (!::IsWindow(window) || !::IsWindowVisible(window)) return;
        if (orDisabled && !::IsWindowEnabled(window)) return;
    }
    ADD_FAILURE() << "a window of the program stays up";
}

// The program started on a disk of two normal zones and a private one, each test
// in its own program folder, disk and Temp\.
class ProgramFormatTest : public TollvaneTest {
protected:
    static const int kPrivate = 2;  // of Layout::NormalNormalPrivate

    void SetUp() override {
        TollvaneTest::SetUp();
        if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
        AddDisk(Layout::NormalNormalPrivate);
        WriteIdentity("0000");
        ASSERT_TRUE(StartProgram());
    }
    void TearDown() override {
        if (main && !HasFatalFailure()) EndProgram();
        // A test that stopped short ends the program before its folder goes.
        if (program.pi.hProcess && !program.Wait(0)) {
            ::TerminateProcess(program.pi.hProcess, 1);
            program.Wait(kPatience);
        }
        TollvaneTest::TearDown();
    }

    bool StartProgram() {
        if (!program.Start(Program("Tollvane.exe"))) return false;
        // The main window among the program's windows (a box of the start may show beside it).
        for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < kPatience && !main;
             ::Sleep(20)) {
            Search search = {program.pi.dwProcessId, nullptr, nullptr, nullptr};
            ::EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
            main = search.main;
        }
        return main != nullptr;
    }
    // The program ended by force, as a crash or a power loss ends it.
    void KillProgram() {
        ::TerminateProcess(program.pi.hProcess, 1);
        EXPECT_TRUE(program.Wait(kPatience));
        ::CloseHandle(program.pi.hProcess);
        ::CloseHandle(program.pi.hThread);
        program.pi = PROCESS_INFORMATION();
        main = nullptr;
    }
    bool Running() { return program.pi.hProcess && !program.Wait(0); }
    void EndProgram() {
        ::PostMessageA(main, WM_CLOSE, 0, 0);
        HWND question = WaitForProcessWindow(program.pi.dwProcessId, "Tollvane", kPatience, main);
        ASSERT_NE(nullptr, question) << "no exit question";
        ::PostMessageA(question, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(program.Wait(kPatience)) << "the program did not end";
    }
    unsigned PrivateSize() { return ZoneTable().zones[kPrivate].size; }
    // The zone reads of one pass over the private zone.
    int ReadsPerPass() {
        return static_cast<int>((PrivateSize() + QV_MAX_SECTOR_BYTES - 1) / QV_MAX_SECTOR_BYTES);
    }
    void Arm(const char* selector, qvsim::FaultKind kind, int nth) {
        qvsim::Fault fault;
        fault.selector = selector;
        fault.kind = kind;
        fault.nth = nth;
        ASSERT_TRUE(Disk().ArmFault(fault)) << selector;
    }

    // Format chosen in the main window, the format dialog started with the layout it
    // shows and its erase warning confirmed; every other box is answered as a user
    // would: a notice with OK, a question with the next of the answers. A question
    // beyond them fails the test and is declined. Returns the boxes' texts once the
    // command and the job it started are over; each box is saved as a picture named
    // after `shot`, unless it is empty. `before`, when given, sees each box's text before
    // it is answered (a disk swapped, or the program ended, while a question waits).
    std::vector<std::string> Format(std::deque<int> answers, const std::string& shot,
                                    const std::function<void(const std::string&)>& before = nullptr) {
        // The command is sent from a thread of its own: the send returns once the
        // command has returned, its own boxes and the format dialog behind it. A job it
        // started holds the Format button grey until the job's last box is answered.
        std::atomic<bool> returned{false};
        bool answered = false;
        std::thread command([&] {
            DWORD_PTR result = 0;
            answered =
                ::SendMessageTimeoutA(main, WM_COMMAND, ID_FORMAT, 0, SMTO_NORMAL, kFormatHang, &result) != 0;
            returned = true;
        });
        std::vector<std::string> texts;
        HWND started = nullptr;  // the format dialog whose Start was clicked
        for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < kFormatHang;) {
            if (!Running()) break;
            Search s = {program.pi.dwProcessId, main, nullptr, nullptr};
            ::EnumWindows(FindJobWindow, reinterpret_cast<LPARAM>(&s));
            if (!s.box && s.dialog && s.dialog != started && ::IsWindowEnabled(s.dialog)) {
                // Start opens the dialog's own WARNING box, which disables it; once the box
                // is answered the dialog ends.
                started = s.dialog;
                ::PostMessageA(s.dialog, WM_COMMAND, MAKEWPARAM(IDC_FORMAT_START, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(s.dialog, IDC_FORMAT_START)));
                WaitUntilDone(s.dialog, true);
                continue;
            }
            if (!s.box) {
                // The window has the job back, or went to the tray without its disk.
                if (!s.dialog && returned &&
                    (::IsWindowEnabled(::GetDlgItem(main, IDC_MAIN_FORMAT)) || !::IsWindowVisible(main)))
                    break;
                ::Sleep(20);
                continue;
            }
            const std::string text = WholeBoxText(s.box);
            if (text.empty()) {
                ::Sleep(20);
                continue;
            }
            int answer = IDOK;
            if (text.compare(0, 8, "WARNING:") != 0) {
                texts.push_back(text);
                if (!shot.empty())
                    qvtest::SaveScreenshot(s.box, shot + "-box-" + std::to_string(texts.size()));
                if (before) before(text);
                if (!Running()) break;
                if (IsQuestion(s.box)) {
                    if (answers.empty()) {
                        ADD_FAILURE() << "a question the test did not expect: " << text;
                        answer = Shows(s.box, IDNO) ? IDNO : IDCANCEL;
                    } else {
                        answer = answers.front();
                        answers.pop_front();
                    }
                }
            }
            ::PostMessageA(s.box, WM_COMMAND, answer, 0);
            WaitUntilDone(s.box, false);
        }
        command.join();
        // A program ended on purpose answers nothing more.
        if (!Running()) return texts;
        EXPECT_TRUE(answered) << "the Format command did not return";
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(main, IDC_MAIN_FORMAT)) || !::IsWindowVisible(main))
            << "the job did not end";
        EXPECT_TRUE(answers.empty()) << answers.size() << " question(s) did not come";
        return texts;
    }
    std::vector<std::string> Copies() const { return ZoneCopiesIn(Program("Temp\\")); }
    void EmptyTemp() {
        for (const std::string& name : FilesIn(Program("Temp\\")))
            ::DeleteFileA((Program("Temp\\") + name).c_str());
    }
    // The commands that write to the disk and reached it: a command a fault refused wrote nothing.
    int DiskWrites() {
        int n = 0;
        for (const qvsim::LogLine& line : Disk().Log()) {
            if (!line.fault.empty() || line.cdb.size() < 12 || line.cdb.compare(0, 2, "F1") != 0) continue;
            const std::string code = line.cdb.substr(10, 2);
            n += code == "03" || code == "09" || code == "15" || code == "0C";
        }
        return n;
    }

    // A copy as the program keeps it: the zone filled with the seed, a format without
    // a fault, which counts the zone reads of a format (the save's two passes over the
    // zone and the restore's check last), then one whose restore check reads other data
    // back, and Cancel on its one question. The two formats' boxes in `clean` and `boxes`,
    // their pictures named after `shot` (none when it is empty).
    struct KeptCopy {
        std::string name, bytes, record;
        uint32_t crc = 0;
        std::vector<std::string> clean, boxes;
    };
    void KeepACopy(unsigned seed, const std::string& shot, KeptCopy& kept) {
        kept.crc = FillZone(kPrivate, seed);
        ASSERT_TRUE(Disk().ClearLog());
        kept.clean = Format({}, shot.empty() ? shot : shot + "-clean");
        const int reads = ::CountK402(Disk().Log(), 0x0B);
        ASSERT_GE(reads, 3 * ReadsPerPass()) << "zone reads of a format";
        ASSERT_TRUE(Disk().ClearLog());
        Arm("read-zone", qvsim::FaultKind::Corrupt, reads - ReadsPerPass() + 1);
        kept.boxes = Format({IDCANCEL}, shot.empty() ? shot : shot + "-restore-check");
        const std::vector<std::string> copies = Copies();
        ASSERT_EQ(1u, copies.size()) << "the copy kept after the failed restore";
        kept.name = copies[0];
        kept.bytes = ReadFileBytes(Program("Temp\\") + kept.name);
        kept.record = ReadFileBytes(Program("Temp\\") + kept.name + ".crc");
        ASSERT_EQ(sizeof(ZoneImageHeader) + PrivateSize(), kept.bytes.size());
        Disk().ClearFaults();
    }

    Child program;
    HWND main = nullptr;
};

}  // namespace

// A format without a fault, then one whose restore check reads other data back: one
// box, the cause, where the copy is kept, Retry or Cancel. Cancel keeps the copy, which
// the next Format offers with its date, as replacing the zone's present data; Yes puts
// it back byte for byte. The oracle is the private zone's CRC and the boxes' texts.
TEST_F(ProgramFormatTest, AFailedRestoreKeepsACopyThatASecondFormatPutsBackWhenAccepted) {
    KeptCopy kept;
    KeepACopy(1, "program-format", kept);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(1u, kept.clean.size());
    EXPECT_TRUE(Has(kept.clean[0], "The format is complete.")) << kept.clean[0];
    std::vector<std::string> boxes = kept.boxes;
    EXPECT_EQ(1u, boxes.size()) << "one box for one failure";
    boxes.resize(1);
    EXPECT_TRUE(Has(boxes[0], "The saved data of the private zone could not be put back.")) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "read back differently from the saved copy")) << boxes[0];
    EXPECT_FALSE(Has(boxes[0], "cannot be created or opened")) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "is kept as Temp\\" + kept.name + ",")) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "Click Retry")) << boxes[0];
    EXPECT_FALSE(kept.record.empty()) << "the copy's checksum record";

    FillZone(kPrivate, 2);
    boxes = Format({IDYES}, "program-format-sound-copy");
    EXPECT_EQ(2u, boxes.size());
    boxes.resize(2);
    EXPECT_TRUE(Has(boxes[0], "A saved copy of the private zone of this disk was found.")) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "The copy was saved on 20")) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "The disk still holds a private zone")) << boxes[0];
    EXPECT_FALSE(Has(boxes[0], "No zone image file")) << boxes[0];
    EXPECT_TRUE(Has(boxes[1], "The format is complete.")) << boxes[1];
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(kept.crc, ZoneCrc(kPrivate)) << "the sound copy, put back";
}

namespace {

// The copy in Temp\ as a row's format finds it, made from one the program kept.
enum class CopyForm { kNone, kAsKept, kLargerThanTheZone, kDamaged, kCutShort };
// What goes wrong on the disk during the row's format.
enum class DiskFault { kNone, kASaveReadGivesOtherData, kTheFirstDiskCheckFails };
// Stands for the copy's file name in a box's expected parts.
const char kCopyName[] = "<copy>";

struct CopyRow {
    const char* name;
    CopyForm copy;
    bool record;  // the copy's checksum record beside it
    DiskFault fault;
    std::deque<int> answers;                      // to the questions, in turn
    std::vector<std::vector<std::string>> boxes;  // per box, parts of its text
    size_t copiesAfter;
    bool written;  // anything reaches the disk
};

void PrintTo(const CopyRow& row, std::ostream* out) {
    *out << row.name;
}

// One row per way a copy could replace the zone's data. The oracle is the private
// zone's CRC, the boxes' texts, the copies left and the writes that reached the disk.
class ProgramFormatCopyTest : public ProgramFormatTest, public ::testing::WithParamInterface<CopyRow> {};

}  // namespace

TEST_P(ProgramFormatCopyTest, ThePrivateZoneKeepsItsDataUnlessASoundCopyIsAccepted) {
    const CopyRow& row = GetParam();
    const std::string temp = Program("Temp\\");
    KeptCopy kept;
    if (row.copy != CopyForm::kNone) {
        KeepACopy(1, "", kept);
        ASSERT_FALSE(HasFatalFailure());
    }
    std::string copy = kept.bytes;
    switch (row.copy) {
        case CopyForm::kNone:
        case CopyForm::kAsKept:
            break;
        case CopyForm::kLargerThanTheZone: {
            ZoneImageHeader header;
            memcpy(&header, copy.data(), sizeof(header));
            header.sizes[0] = static_cast<int32_t>(2 * PrivateSize());
            copy.replace(0, sizeof(header), reinterpret_cast<const char*>(&header), sizeof(header));
            copy.append(PrivateSize(), '\x5A');
            break;
        }
        case CopyForm::kDamaged:
            copy[sizeof(ZoneImageHeader) + PrivateSize() / 2] ^= 0x01;
            break;
        case CopyForm::kCutShort:
            copy.resize(copy.size() / 2);
            break;
    }
    EmptyTemp();
    const uint32_t crc = FillZone(kPrivate, 11);
    if (!copy.empty()) WriteFileBytes(temp + kept.name, copy);
    if (row.record) WriteFileBytes(temp + kept.name + ".crc", kept.record);
    ASSERT_TRUE(Disk().ClearLog());
    switch (row.fault) {
        case DiskFault::kNone:
            break;
        case DiskFault::kASaveReadGivesOtherData:
            Arm("read-zone", qvsim::FaultKind::Corrupt, ReadsPerPass() / 2 + 1);
            break;
        case DiskFault::kTheFirstDiskCheckFails:
            // A format begins its disk work with one of the two checks.
            Arm("check-disk", qvsim::FaultKind::Fail, 1);
            Arm("full-check", qvsim::FaultKind::Fail, 1);
            break;
    }
    std::vector<std::string> boxes = Format(row.answers, std::string("program-format-") + row.name);
    EXPECT_EQ(row.boxes.size(), boxes.size()) << (boxes.empty() ? "" : boxes.back());
    boxes.resize(row.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        for (const std::string& part : row.boxes[i]) {
            const std::string wanted = part == kCopyName ? kept.name : part;
            EXPECT_TRUE(Has(boxes[i], wanted)) << "box " << i << " lacks [" << wanted << "]: " << boxes[i];
        }
    EXPECT_EQ(row.copiesAfter, Copies().size());
    if (!row.written) {
        EXPECT_EQ(0, DiskWrites()) << "nothing written to the disk";
    }
    EXPECT_EQ(crc, ZoneCrc(kPrivate)) << "the zone's own data";
}

INSTANTIATE_TEST_SUITE_P(
    EachCopy, ProgramFormatCopyTest,
    ::testing::Values(
        // Refused before the format: nothing is written and the copy stays.
        CopyRow{
            "LargerThanTheZone",
            CopyForm::kLargerThanTheZone,
            false,
            DiskFault::kNone,
            {IDYES},
            {{"A saved copy"}, {"The private zone is too small for the saved data.", "Nothing was written"}},
            1,
            false},
        // Declined at the one question that offers it: set aside, never deleted.
        CopyRow{"StaleAndDeclined",
                CopyForm::kAsKept,
                true,
                DiskFault::kNone,
                {IDNO},
                {{"The copy was saved on 20", "The disk still holds a private zone",
                  "No moves the copy to Temp\\Set aside\\"},
                 {"The format is complete."}},
                0,
                true},
        // The save's two reads of the zone differ: the job ends before it writes.
        CopyRow{"ASaveReadGivesOtherData",
                CopyForm::kNone,
                false,
                DiskFault::kASaveReadGivesOtherData,
                {},
                {{"The disk could not be formatted.", "read differently twice", "Nothing was written"}},
                0,
                false},
        // Its checksum record does not match: offered (only the job reads a copy whole);
        // accepted, the job refuses it before it writes, sets it aside with its record and says so.
        CopyRow{"Damaged",
                CopyForm::kDamaged,
                true,
                DiskFault::kNone,
                {IDYES},
                {{"A saved copy"},
                 {"The disk could not be formatted.", "cannot be put back", "moved to Temp\\Set aside\\",
                  kCopyName, "The private zone was not changed."}},
                0,
                false},
        // Shorter than its header says, without a record: the remains of an ended save, or the
        // only data left; never removed, set aside.
        CopyRow{
            "RemainsOfAnEndedSave",
            CopyForm::kCutShort,
            false,
            DiskFault::kNone,
            {},
            {{"cannot be put back", "moved to Temp\\Set aside\\", kCopyName}, {"The format is complete."}},
            0,
            true},
        // The job ends at its first disk check, before it writes: no copy is left.
        CopyRow{"AJobEndingBeforeItWrites",
                CopyForm::kNone,
                false,
                DiskFault::kTheFirstDiskCheckFails,
                {},
                {{"The disk could not be formatted.", "The private zone was not changed."}},
                0,
                false}),
    [](const ::testing::TestParamInfo<CopyRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The copy's journal through the real program: one row per way a copy, a kill or a
// swapped disk could cost the user the private zone's data or a true word about it.

namespace {

const char kStamp[] = "20261216120000000";

class CopyJournalProgramTest
    : public ProgramFormatTest,
      public ::testing::WithParamInterface<std::function<void(CopyJournalProgramTest&)>> {
public:
    // Each row lays out its disk and its Temp\ before the program starts.
    void SetUp() override {
        TollvaneTest::SetUp();
        if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    }
    using ProgramFormatTest::Arm;
    using ProgramFormatTest::Format;
    using ProgramFormatTest::KillProgram;
    using ProgramFormatTest::kPrivate;
    using ProgramFormatTest::main;
    using ProgramFormatTest::program;
    using ProgramFormatTest::ReadsPerPass;
    using TollvaneTest::CloseDisk;
    using TollvaneTest::Disk;
    using TollvaneTest::disks;
    using TollvaneTest::FillZone;
    using TollvaneTest::OpenDisk;
    using TollvaneTest::scratch;
    using TollvaneTest::ZoneCrc;

    // The disk and the program as a user has them; the private zone filled with the seed.
    void StartWith(unsigned seed) {
        AddDisk(Layout::NormalNormalPrivate);
        WriteIdentity("0000");
        privateSize = ZoneTable().zones[kPrivate].size;
        saved = ZoneTable();
        crc = FillZone(kPrivate, seed);
        ::CreateDirectoryA(Program("Temp").c_str(), nullptr);
    }
    bool Start() { return StartProgram(); }

    // A copy of the private zone as a save writes it, holding the seed's pattern
    // (the data FillZone writes), with `length` bytes of it when given.
    std::string CopyBytes(unsigned seed, int32_t size = -1, size_t length = std::string::npos) const {
        ZoneImageHeader h = {};
        strcpy(h.vendor, "USB-DISK");
        strcpy(h.product, "QUARVEL_FLASHUSB");
        strcpy(h.serial, "SERIAL0000");
        strcpy(h.timeStamp, kStamp);
        h.count = 1;
        h.zoneNumbers[0] = kPrivate;
        h.sizes[0] = size < 0 ? static_cast<int32_t>(privateSize) : size;
        std::string bytes(reinterpret_cast<const char*>(&h), sizeof(h));
        for (unsigned p = 0; p < static_cast<unsigned>(h.sizes[0]); ++p)
            bytes += static_cast<char>((p * 7 + p / 512 + seed) & 0xFF);
        return bytes.substr(0, length);
    }
    std::string CopyPath() const { return Program("Temp\\") + kStamp + "."; }
    // The copy's record as the job writes it: its phase, the table at the save, the
    // new layout, and the copy's length and CRC when sealed.
    void WriteRecord(CopyPhase phase, bool sealed, const ZoneInfoTable& layout) {
        const std::string bytes = ReadFileBytes(CopyPath());
        CopyRecord r;
        strcpy(r.vendor, "USB-DISK");
        strcpy(r.product, "QUARVEL_FLASHUSB");
        strcpy(r.serial, "SERIAL0000");
        r.phase = phase;
        r.number = 1;
        r.savedTable = saved;
        r.newLayout = layout;
        r.sealed = sealed ? 1 : 0;
        r.length = bytes.size();
        r.crc = Crc32(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        CCopyJournal journal;
        ASSERT_TRUE(journal.Create(CopyRecordPath(CopyPath().c_str()).c_str(), r));
    }
    // The record an earlier version wrote: one line with the copy's CRC and length.
    void WriteOldRecord() {
        const std::string bytes = ReadFileBytes(CopyPath());
        char line[64];
        snprintf(line, sizeof line, "CRC32 %08X %llu\r\n",
                 Crc32(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
                 static_cast<unsigned long long>(bytes.size()));
        WriteFileBytes(CopyRecordPath(CopyPath().c_str()), line);
    }
    std::vector<std::string> SetAside() const { return FilesIn(Program("Temp\\Set aside\\")); }
    std::vector<std::string> TempFiles() const { return FilesIn(Program("Temp\\")); }
    // The disk's resets (power-ons) so far.
    uint32_t Resets() {
        qvsim::DiskConfig config;
        qvsim::RamState ram;
        Disk().Peek(&config, &ram);
        return ram.powerOns;
    }
    // The zone writes of a clean format: the restore's come last.
    int CleanFormatWrites() {
        EXPECT_TRUE(Disk().ClearLog());
        const std::vector<std::string> boxes = Format({}, Shot("clean"));
        EXPECT_EQ(1u, boxes.size());
        const auto log = Disk().Log();
        // The disk check's first command (quick or full), as a fault selector names it.
        for (const qvsim::LogLine& line : log)
            if (checkSelector.empty() && line.cdb.size() >= 12 && line.cdb.compare(0, 2, "F1") == 0 &&
                (line.cdb.compare(10, 2, "09") == 0 || line.cdb.compare(10, 2, "15") == 0))
                checkSelector = "F1." + line.cdb.substr(10, 2);
        return ::CountK402(log, 0x0C);
    }
    // The CRC of the disk's first private zone, wherever the layout has it.
    uint32_t PrivateCrc(size_t disk = 0) {
        const ZoneInfoTable table = ZoneTable(disk);
        for (int i = 0; i < table.count; ++i)
            if (table.zones[i].type == QV_ZONE_PRIVATE) return ZoneCrc(static_cast<int>(i), disk);
        return 0;
    }
    // A restore whose first write fails: the zone lost its data, the copy is kept, the
    // Retry box waits; `atRetry` runs while it does, and its answer follows.
    std::vector<std::string> FailTheRestore(int answer, const std::function<void()>& atRetry = nullptr) {
        const int writes = CleanFormatWrites();
        Arm("write-zone", qvsim::FaultKind::Fail, writes - ReadsPerPass() + 1);
        return Format({answer}, Shot("restore"), [&](const std::string& text) {
            if (atRetry && Has(text, "Click Retry")) atRetry();
        });
    }
    // A second disk of the same kind, with its own serial, at the first one's drive
    // letters, out of the program's sight: what the user plugs in after pulling the first out.
    void AddOtherDisk() {
        qvsim::DiskConfig config;
        config.gen = qvsim::Generation::K402;
        config.revision = "2.10";
        config.blocksPerBank = 256;
        config.serial = "SERIAL0009";
        config.letters = "MN------";
        // Inside the program's scratch folder, which the fixture removes whole.
        otherDir = Program("other-disk");
        std::string error;
        ASSERT_TRUE(qvsim::ImageStore::Create(otherDir, config, true, &error)) << error;
    }
    // The window hears a disk plugged in, at a drive letter no disk of its kind has.
    void HearAnArrival() {
        DEV_BROADCAST_VOLUME volume = {};
        volume.dbcv_size = sizeof(volume);
        volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
        volume.dbcv_unitmask = 1u << ('Q' - 'A');
        DWORD_PTR result = 0;
        ASSERT_NE(0,
                  ::SendMessageTimeoutA(main, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                                        reinterpret_cast<LPARAM>(&volume), SMTO_NORMAL, kPatience, &result));
    }
    // The disk in the slot swapped for the other one (and back).
    void SwapDisks() { ASSERT_TRUE(qvsim::ImageStore::Swap(disks[0], otherDir)); }
    // The job refused the disk in the slot before its first destructive command: the box
    // says why and where the copy is; neither disk changed; the copy waits.
    void ExpectNothingWrittenOnTheOtherDisk(const std::string& box, const std::string& other,
                                            const std::string& leftBehind) {
        EXPECT_TRUE(Has(box, "The disk could not be formatted.")) << box;
        EXPECT_TRUE(Has(box, "not the disk of the saved copy")) << box;
        EXPECT_TRUE(Has(box, "is kept as Temp\\")) << box;
        EXPECT_TRUE(other == ZoneBytes(disks[0], 0)) << "the disk in the slot";
        EXPECT_TRUE(leftBehind == ZoneBytes(otherDir, kPrivate)) << "the disk taken out";
        EXPECT_EQ(1u, ZoneCopiesIn(Program("Temp\\")).size());
    }
    // Format tells one note about the copies first (no question), then formats; the
    // private zone keeps its data and Temp\ keeps nothing.
    void ExpectANoteThenTheFormat(const char* note) {
        const std::vector<std::string> boxes = Format({}, Shot("format"));
        ASSERT_EQ(2u, boxes.size());
        EXPECT_TRUE(Has(boxes[0], note)) << boxes[0];
        EXPECT_TRUE(Has(boxes[1], "The format is complete.")) << boxes[1];
        EXPECT_EQ(crc, PrivateCrc());
        EXPECT_TRUE(TempFiles().empty());
    }
    // Format, Yes to the offer: the copy goes back, the private zone holds its data again,
    // and Temp\ keeps nothing.
    void ExpectTheCopyPutBack(const std::string& shot) {
        const std::vector<std::string> boxes = Format({IDYES}, Shot(shot));
        ASSERT_EQ(2u, boxes.size());
        EXPECT_TRUE(Has(boxes[1], "The format is complete.")) << boxes[1];
        EXPECT_EQ(crc, PrivateCrc());
        EXPECT_TRUE(TempFiles().empty());
    }
    // The copy's own disk back in its slot, the program started anew: it says at once
    // that the disk needs the copy, and Format puts the copy back.
    void PutTheDiskBack() {
        KillProgram();
        SwapDisks();
        ASSERT_TRUE(Start());
        TakeToldPendingCopy();
        ExpectTheCopyPutBack("back");
    }
    // A zone's bytes as a disk's image holds them, front area included.
    std::string ZoneBytes(const std::string& dir, int zone) {
        const std::string file = scratch / "zone.img";
        std::string error;
        EXPECT_TRUE(qvsim::ImageStore(dir).ExportZone(zone, file, &error)) << error;
        const std::string bytes = ReadFileBytes(file);
        ::DeleteFileA(file.c_str());
        return bytes;
    }
    // The box at start that says the disk needs its copy; its text.
    std::string TakeToldPendingCopy() {
        const std::string told = TakeBox();
        EXPECT_TRUE(Has(told, "may hold only part of its data")) << told;
        return told;
    }
    // The box the program shows on its own (at start), answered with OK; empty when none came.
    std::string TakeBox() {
        HWND box = WaitForProcessWindow(program.pi.dwProcessId, "Tollvane", kPatience, main);
        if (!box) return "";
        const std::string text = WholeBoxText(box);
        qvtest::SaveScreenshot(box, Shot("start-box"));
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        for (DWORD waited = 0; waited < kPatience && ::IsWindow(box); waited += 50)
            ::Sleep(50);
        return text;
    }
    std::string Shot(const std::string& what) const {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return "copy-journal-" + name.substr(name.rfind('/') + 1) + "-" + what;
    }

    unsigned privateSize = 0;
    std::string checkSelector;
    std::string otherDir;
    ZoneInfoTable saved = {};
    uint32_t crc = 0;
};

TEST_P(CopyJournalProgramTest, KeepsThePrivateZonesDataAndSaysWhereItIs) {
    GetParam()(*this);
}

using Row = std::function<void(CopyJournalProgramTest&)>;

// 1: a disk swapped while the offer waits: the disk in the slot is not the copy's, the job
// says so before its first destructive command, and the copy waits for its own disk.
void SwappedWhileTheOfferWaits(CopyJournalProgramTest& t) {
    t.StartWith(1);
    ASSERT_TRUE(t.Start());
    t.FailTheRestore(IDCANCEL);
    ASSERT_EQ(1u, ZoneCopiesIn(t.Program("Temp\\")).size());
    t.AddOtherDisk();
    const std::string other = t.ZoneBytes(t.otherDir, 0);
    const std::string leftBehind = t.ZoneBytes(t.disks[0], CopyJournalProgramTest::kPrivate);
    std::vector<std::string> boxes = t.Format({IDYES}, t.Shot("offer"), [&](const std::string& text) {
        if (Has(text, "A saved copy")) t.SwapDisks();
    });
    // The offer, the failure, and that the disk of the job is gone.
    ASSERT_EQ(3u, boxes.size());
    t.ExpectNothingWrittenOnTheOtherDisk(boxes[1], other, leftBehind);
    t.PutTheDiskBack();
}

// 1, at the Retry box: the same, and the kept copy is not written over the other disk.
void SwappedWhileTheRetryBoxWaits(CopyJournalProgramTest& t) {
    t.StartWith(2);
    ASSERT_TRUE(t.Start());
    t.AddOtherDisk();
    const std::string other = t.ZoneBytes(t.otherDir, 0);
    std::string leftBehind;
    std::vector<std::string> boxes = t.FailTheRestore(IDRETRY, [&] {
        leftBehind = t.ZoneBytes(t.disks[0], CopyJournalProgramTest::kPrivate);
        t.SwapDisks();
    });
    // The Retry box, the failure, and that the disk of the job is gone.
    ASSERT_EQ(3u, boxes.size());
    t.ExpectNothingWrittenOnTheOtherDisk(boxes[1], other, leftBehind);
    t.PutTheDiskBack();
}

// 1, heard by the window: a disk plugged in while the Retry box or the offer waits voids the
// answer there, before the job; the box says so and where the copy is, nothing is sent, and
// the next Format puts the copy back.
void ADiskPluggedInWhileAQuestionWaitsVoidsItsAnswer(CopyJournalProgramTest& t) {
    t.StartWith(12);
    ASSERT_TRUE(t.Start());
    std::vector<std::string> boxes = t.FailTheRestore(IDRETRY, [&] { t.HearAnArrival(); });
    ASSERT_EQ(2u, boxes.size());
    EXPECT_TRUE(Has(boxes[1], "its answer no longer holds")) << boxes[1];
    EXPECT_TRUE(Has(boxes[1], "is kept as Temp\\")) << boxes[1];
    ASSERT_EQ(1u, ZoneCopiesIn(t.Program("Temp\\")).size());
    const uint32_t lost = t.PrivateCrc();
    boxes = t.Format({IDYES}, t.Shot("offer"), [&](const std::string& text) {
        if (Has(text, "A saved copy")) t.HearAnArrival();
    });
    ASSERT_EQ(2u, boxes.size());
    EXPECT_TRUE(Has(boxes[1], "its answer no longer holds")) << boxes[1];
    EXPECT_TRUE(Has(boxes[1], "Nothing was written to the disk, and the saved copy is kept.")) << boxes[1];
    EXPECT_EQ(lost, t.PrivateCrc()) << "nothing sent";
    ASSERT_EQ(1u, ZoneCopiesIn(t.Program("Temp\\")).size());
    t.ExpectTheCopyPutBack("again");
}

// 1, heard by the window and swapped: the other disk in the slot when the Retry box is
// answered gets nothing, not even the reset the copy's disk is owed; the box says that reset
// is still owed, and the copy waits for its own disk.
void SwappedAndHeardWhileTheRetryBoxWaits(CopyJournalProgramTest& t) {
    t.StartWith(14);
    ASSERT_TRUE(t.Start());
    t.AddOtherDisk();
    const std::string other = t.ZoneBytes(t.otherDir, 0);
    uint32_t resets = 0;
    std::vector<std::string> boxes = t.FailTheRestore(IDRETRY, [&] {
        t.SwapDisks();
        resets = t.Resets();
        t.HearAnArrival();
    });
    // The Retry box, the voided answer, and that the job's disk is gone from the slot.
    ASSERT_EQ(3u, boxes.size()) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(Has(boxes[1], "its answer no longer holds")) << boxes[1];
    EXPECT_TRUE(Has(boxes[1], "could not be reset")) << boxes[1];
    EXPECT_TRUE(Has(boxes[2], "not found again")) << boxes[2];
    EXPECT_EQ(resets, t.Resets()) << "the other disk was reset";
    EXPECT_TRUE(other == t.ZoneBytes(t.disks[0], 0)) << "the disk in the slot";
    t.PutTheDiskBack();
}

// 2: a save ended after the copy and before its record was sealed (one read returned other
// data): the disk was never changed, so the copy goes, and nothing of it reaches the disk.
void ASaveEndedBeforeItsRecordWasSealed(CopyJournalProgramTest& t) {
    t.StartWith(3);
    WriteFileBytes(t.CopyPath(), t.CopyBytes(99));
    t.WriteRecord(kCopySaving, false, t.saved);
    ASSERT_TRUE(t.Start());
    t.ExpectANoteThenTheFormat("its format ended before it changed the disk");
}

// 3: a short copy without a record, and a disk that lost its private zone: the only data
// left are never removed; they are set aside and the box says where.
void TheOnlyCopyIsNeverRemoved(CopyJournalProgramTest& t) {
    t.StartWith(4);
    const std::string half = t.CopyBytes(4, -1, t.privateSize / 2);
    WriteFileBytes(t.CopyPath(), half);
    const int h = t.OpenDisk(0);
    ASSERT_NE(QV_INVALID_DEVICE, h);
    LayOutSimZones(h, {{QV_ZONE_NORMAL, 0}});
    t.CloseDisk(h);
    ASSERT_TRUE(t.Start());
    const std::vector<std::string> boxes = t.Format({}, t.Shot("format"));
    ASSERT_EQ(2u, boxes.size());
    EXPECT_TRUE(Has(boxes[0], "cannot be put back, and were moved to Temp\\Set aside\\")) << boxes[0];
    EXPECT_FALSE(Has(boxes[0], "removed")) << boxes[0];
    EXPECT_TRUE(t.TempFiles().empty());
    ASSERT_EQ(1u, t.SetAside().size());
    EXPECT_EQ(half, ReadFileBytes(t.Program("Temp\\Set aside\\") + t.SetAside()[0])) << "whole, as it was";
}

// 4: the program ended after the save and before the format; the user then wrote new data:
// the old copy is not offered (the disk was never changed) and goes.
void AStaleCopyIsNotOffered(CopyJournalProgramTest& t) {
    t.StartWith(5);
    WriteFileBytes(t.CopyPath(), t.CopyBytes(5));
    t.WriteRecord(kCopySaved, true, t.saved);
    t.crc = t.FillZone(CopyJournalProgramTest::kPrivate, 55);
    ASSERT_TRUE(t.Start());
    t.ExpectANoteThenTheFormat("its format ended before it changed the disk");  // the new data kept
}

// 5: a copy whose one zone has size 0, its record matching: never accepted.
void AnEmptyCopyIsRefused(CopyJournalProgramTest& t) {
    t.StartWith(6);
    WriteFileBytes(t.CopyPath(), t.CopyBytes(6, 0));
    t.WriteOldRecord();
    ASSERT_TRUE(t.Start());
    t.ExpectANoteThenTheFormat("cannot be put back, and were moved to Temp\\Set aside\\");
    EXPECT_EQ(2u, t.SetAside().size()) << "the copy and its record";
}

// 6: a damaged copy with its record (one byte changed, its length the record's) is offered,
// since only the job that holds it reads it whole; accepted, the job finds it damaged before
// its first destructive command, sets it aside with its record and says so, once. A record
// without its copy goes.
void ARefusedCopyIsToldOnce(CopyJournalProgramTest& t) {
    t.StartWith(7);
    WriteFileBytes(t.CopyPath(), t.CopyBytes(7));
    // Saved from a table the disk no longer has: a copy the disk may need.
    t.saved.zones[0].size += 512;
    t.WriteRecord(kCopySaved, true, t.saved);
    std::string damaged = t.CopyBytes(7);
    damaged[sizeof(ZoneImageHeader) + t.privateSize / 2] ^= 0x01;
    WriteFileBytes(t.CopyPath(), damaged);
    WriteFileBytes(t.Program("Temp\\20261216110000000.crc"), std::string(kCopyRecordSize, '\0'));
    ASSERT_TRUE(t.Start());
    std::vector<std::string> boxes = t.Format({IDYES}, t.Shot("first"));
    ASSERT_EQ(2u, boxes.size());
    EXPECT_TRUE(Has(boxes[0], "A saved copy")) << boxes[0];
    EXPECT_TRUE(Has(boxes[1], "The disk could not be formatted.")) << boxes[1];
    EXPECT_TRUE(Has(boxes[1], "cannot be put back, and were moved to Temp\\Set aside\\")) << boxes[1];
    EXPECT_TRUE(Has(boxes[1], "The private zone was not changed.")) << boxes[1];
    EXPECT_EQ(t.crc, t.PrivateCrc());
    EXPECT_TRUE(t.TempFiles().empty());
    EXPECT_EQ(2u, t.SetAside().size()) << "the copy and its record";
    boxes = t.Format({}, t.Shot("second"));
    ASSERT_EQ(1u, boxes.size()) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "The format is complete.")) << boxes[0];
    EXPECT_EQ(t.crc, t.PrivateCrc());
}

// 7: the program ended during the restore: its next start says at once that the private
// zone may hold only part of its data and where the copy is; Format puts it back.
void ARestoreEndedIsToldAtTheNextStart(CopyJournalProgramTest& t) {
    t.StartWith(8);
    WriteFileBytes(t.CopyPath(), t.CopyBytes(8));
    t.WriteRecord(kCopyFormatBegun, true, t.saved);
    // The format wrote its new table and the restore wrote part of the zone.
    const int h = t.OpenDisk(0);
    ASSERT_NE(QV_INVALID_DEVICE, h);
    LayOutSimZones(h, {{QV_ZONE_NORMAL, 0}});
    t.CloseDisk(h);
    ASSERT_TRUE(t.Start());
    const std::string told = t.TakeToldPendingCopy();
    EXPECT_TRUE(Has(told, std::string("Temp\\") + kStamp)) << told;
    t.ExpectTheCopyPutBack("format");
}

// 8: a Retry whose run fails before its restore (its disk check): the disk still gets the
// reset it is owed, and the box says that the copy is kept.
void ARetryThatFailsEarlyStillResets(CopyJournalProgramTest& t) {
    t.StartWith(9);
    ASSERT_TRUE(t.Start());
    uint32_t resets = 0;
    std::vector<std::string> boxes = t.FailTheRestore(IDRETRY, [&] {
        resets = t.Resets();
        t.Arm(t.checkSelector.c_str(), qvsim::FaultKind::Fail, 1);
    });
    ASSERT_EQ(2u, boxes.size());
    EXPECT_TRUE(Has(boxes[1], "The disk could not be formatted.")) << boxes[1];
    EXPECT_TRUE(Has(boxes[1], "is kept as Temp\\")) << boxes[1];
    EXPECT_EQ(resets + 1, t.Resets()) << "the owed reset";
    boxes = t.Format({IDYES}, t.Shot("again"));
    EXPECT_EQ(t.crc, t.PrivateCrc());
    EXPECT_TRUE(t.TempFiles().empty());
}

// A format that began while the disk still shows the table of the save, the private zone's
// data no longer the copy's: the comparison at start finds them apart, the copy is kept and
// told at once, and Format puts it back.
void AFormatThatChangedOnlyTheDataIsTold(CopyJournalProgramTest& t) {
    t.StartWith(15);
    WriteFileBytes(t.CopyPath(), t.CopyBytes(15));
    t.WriteRecord(kCopyFormatBegun, true, t.saved);
    t.FillZone(CopyJournalProgramTest::kPrivate, 0);
    ASSERT_TRUE(t.Start());
    t.TakeToldPendingCopy();
    t.ExpectTheCopyPutBack("format");
}

// A copy whose format began on a disk of this serial that had another table, and this disk
// shows none that its job can have left: nothing is told at start; Format offers the copy
// saying that the program cannot tell the disks apart, with No as the default.
void ACopyOfADiskThatCannotBeToldApartProposesNo(CopyJournalProgramTest& t) {
    t.StartWith(16);
    WriteFileBytes(t.CopyPath(), t.CopyBytes(16));
    t.saved.zones[0].size += 512;
    ZoneInfoTable layout = {};
    layout.count = 2;
    layout.zones[0].type = QV_ZONE_NORMAL;
    layout.zones[1].type = QV_ZONE_SECURITY;
    t.WriteRecord(kCopyFormatBegun, true, layout);
    ASSERT_TRUE(t.Start());
    int proposed = 0;
    const std::vector<std::string> boxes = t.Format({IDNO}, t.Shot("offer"), [&](const std::string& text) {
        if (Has(text, "A saved copy"))
            proposed = ProposedAnswer(FindFormatWindow(t.program.pi.dwProcessId, t.main));
    });
    ASSERT_EQ(2u, boxes.size()) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(Has(boxes[0], "cannot tell this disk apart")) << boxes[0];
    EXPECT_EQ(IDNO, proposed);
    EXPECT_TRUE(Has(boxes[1], "The format is complete.")) << boxes[1];
    EXPECT_EQ(t.crc, t.PrivateCrc()) << "this disk's own data";
    EXPECT_EQ(2u, t.SetAside().size()) << "the copy and its record";
}

// A kill while the Retry box waits: the next start tells, Format puts the copy back.
void KilledWhileTheRetryBoxWaits(CopyJournalProgramTest& t) {
    t.StartWith(10);
    ASSERT_TRUE(t.Start());
    const int writes = t.CleanFormatWrites();
    t.Arm("write-zone", qvsim::FaultKind::Fail, writes - t.ReadsPerPass() + 1);
    bool killed = false;
    t.Format({}, t.Shot("restore"), [&](const std::string& text) {
        if (!Has(text, "Click Retry")) return;
        t.KillProgram();
        killed = true;
    });
    ASSERT_TRUE(killed);
    ASSERT_EQ(1u, ZoneCopiesIn(t.Program("Temp\\")).size());
    ASSERT_TRUE(t.Start());
    t.TakeToldPendingCopy();
    t.ExpectTheCopyPutBack("format");
}

// A copy with an earlier version's record (its CRC and length, no journal): nothing told at
// start; offered with words that say so, not as a copy without a record; accepted, it is
// checked against that CRC and goes back; one byte changed, it is set aside, never written.
void AnOldRecordChecksItsCopy(CopyJournalProgramTest& t) {
    t.StartWith(11);
    WriteFileBytes(t.CopyPath(), t.CopyBytes(11));
    t.WriteOldRecord();
    ASSERT_TRUE(t.Start());
    std::vector<std::string> boxes = t.Format({IDYES}, t.Shot("sound"));
    ASSERT_EQ(2u, boxes.size()) << "no announcement";
    EXPECT_TRUE(Has(boxes[0], "saved by an earlier version: its checksum is checked")) << boxes[0];
    EXPECT_FALSE(Has(boxes[0], "has no record")) << boxes[0];
    EXPECT_TRUE(Has(boxes[1], "The format is complete.")) << boxes[1];
    EXPECT_EQ(t.crc, t.PrivateCrc());
    EXPECT_TRUE(t.TempFiles().empty());

    std::string damaged = t.CopyBytes(11);
    damaged[sizeof(ZoneImageHeader) + t.privateSize / 2] ^= 0x01;
    WriteFileBytes(t.CopyPath(), t.CopyBytes(11));
    t.WriteOldRecord();
    WriteFileBytes(t.CopyPath(), damaged);
    boxes = t.Format({IDYES}, t.Shot("damaged"));
    ASSERT_EQ(2u, boxes.size());
    EXPECT_TRUE(Has(boxes[1], "cannot be put back, and were moved to Temp\\Set aside\\")) << boxes[1];
    EXPECT_EQ(t.crc, t.PrivateCrc());
    EXPECT_TRUE(t.TempFiles().empty());
    EXPECT_EQ(2u, t.SetAside().size()) << "the copy and its record";
}

// A disk with a copy its zone may need (its format began), the copy's record held by another
// program, so Format does not offer it: the job saves no second copy of the zone, which may
// hold only part of its data; it says which copy waits, and sends nothing to the disk.
void NoSecondCopyOfADiskWithOnePending(CopyJournalProgramTest& t) {
    t.StartWith(13);
    WriteFileBytes(t.CopyPath(), t.CopyBytes(13));
    t.WriteRecord(kCopyFormatBegun, true, t.saved);
    CCopyJournal held;
    ASSERT_TRUE(held.Open(CopyRecordPath(t.CopyPath().c_str()).c_str()));
    ASSERT_TRUE(t.Start());
    t.TakeToldPendingCopy();
    const std::vector<std::string> boxes = t.Format({}, t.Shot("format"));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(Has(boxes[0], "The disk could not be formatted.")) << boxes[0];
    EXPECT_TRUE(
        Has(boxes[0],
            std::string("already has a saved copy that its last format needs, kept as Temp\\") + kStamp))
        << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "The private zone was not changed.")) << boxes[0];
    EXPECT_EQ(t.crc, t.PrivateCrc());
    EXPECT_EQ(1u, ZoneCopiesIn(t.Program("Temp\\")).size()) << "no second copy";
}

struct NamedRow {
    const char* name;
    Row row;
};
const NamedRow kRows[] = {
    {"Item1SwappedWhileTheOfferWaits", SwappedWhileTheOfferWaits},
    {"Item1SwappedWhileTheRetryBoxWaits", SwappedWhileTheRetryBoxWaits},
    {"Item1ADiskPluggedInWhileAQuestionWaitsVoidsItsAnswer", ADiskPluggedInWhileAQuestionWaitsVoidsItsAnswer},
    {"Item1SwappedAndHeardWhileTheRetryBoxWaits", SwappedAndHeardWhileTheRetryBoxWaits},
    {"Item2ASaveEndedBeforeItsRecordWasSealed", ASaveEndedBeforeItsRecordWasSealed},
    {"Item3TheOnlyCopyIsNeverRemoved", TheOnlyCopyIsNeverRemoved},
    {"Item4AStaleCopyIsNotOffered", AStaleCopyIsNotOffered},
    {"Item5AnEmptyCopyIsRefused", AnEmptyCopyIsRefused},
    {"Item6ARefusedCopyIsToldOnce", ARefusedCopyIsToldOnce},
    {"Item7ARestoreEndedIsToldAtTheNextStart", ARestoreEndedIsToldAtTheNextStart},
    {"Item7AFormatThatChangedOnlyTheDataIsTold", AFormatThatChangedOnlyTheDataIsTold},
    {"ACopyOfADiskThatCannotBeToldApartProposesNo", ACopyOfADiskThatCannotBeToldApartProposesNo},
    {"Item8ARetryThatFailsEarlyStillResets", ARetryThatFailsEarlyStillResets},
    {"KilledWhileTheRetryBoxWaits", KilledWhileTheRetryBoxWaits},
    {"AnOldRecordChecksItsCopy", AnOldRecordChecksItsCopy},
    {"NoSecondCopyOfADiskWithOnePending", NoSecondCopyOfADiskWithOnePending},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Rows, CopyJournalProgramTest, ::testing::ValuesIn([] {
                             std::vector<Row> rows;
                             for (const NamedRow& r : kRows)
                                 rows.push_back(r.row);
                             return rows;
                         }()),
                         [](const ::testing::TestParamInfo<Row>& info) { return kRows[info.index].name; });
