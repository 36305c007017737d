// The private zone's copies through the real Tollvane.exe on the simulated disk: a
// copy that is stale, damaged, too large or the remains of an ended save never
// replaces the zone's data, and each failure shows one box that says what failed and
// what is kept. The program runs as a process of its own; its boxes are read and
// answered from here, as a user reads and answers them, and each is saved as a picture.
#include <atomic>
#include <deque>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CommandIds.h"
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

// A message box's whole text (the fixture's BoxText keeps 255 characters).
std::string WholeBoxText(HWND box) {
    char text[4096] = {};
    ::GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    return text;
}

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
        for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < kPatience && !main;) {
            HWND w = WaitForProcessWindow(program.pi.dwProcessId, "Tollvane", 100);
            if (w && ::GetDlgItem(w, IDC_MAIN_TOTAL)) main = w;
        }
        return main != nullptr;
    }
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
    // after `shot`, unless it is empty.
    std::vector<std::string> Format(std::deque<int> answers, const std::string& shot) {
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
                if (!s.dialog && returned && ::IsWindowEnabled(::GetDlgItem(main, IDC_MAIN_FORMAT))) break;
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
        EXPECT_TRUE(answered) << "the Format command did not return";
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(main, IDC_MAIN_FORMAT))) << "the job did not end";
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
        // Declined at the one question that offers it.
        CopyRow{"StaleAndDeclined",
                CopyForm::kAsKept,
                true,
                DiskFault::kNone,
                {IDNO},
                {{"The copy was saved on 20", "The disk still holds a private zone"},
                 {"The format is complete."}},
                1,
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
        // Its checksum record does not match: said, and not offered.
        CopyRow{"Damaged",
                CopyForm::kDamaged,
                true,
                DiskFault::kNone,
                {},
                {{"is damaged", kCopyName}, {"The format is complete."}},
                1,
                true},
        // Shorter than its header says, without a record: the remains of an ended save.
        CopyRow{
            "RemainsOfAnEndedSave",
            CopyForm::kCutShort,
            false,
            DiskFault::kNone,
            {},
            {{"An unfinished copy of the private zone was removed", kCopyName}, {"The format is complete."}},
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
