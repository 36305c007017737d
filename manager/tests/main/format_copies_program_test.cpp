// The private zone's copies through the real Tollvane.exe on the simulated disk: a
// copy that is stale, damaged, too large or the remains of an ended save never
// replaces the zone's data, and each failure shows one box that says what failed and
// what is kept. The program runs as a process of its own; its boxes are read and
// answered from here, as a user reads and answers them, and each is saved as a picture.
#include <deque>
#include <string>
#include <vector>

#include "CommandIds.h"
#include "ZoneImage.h"
#include "device_fixture.h"
#include "qvtest/capture.h"
#include "resource.h"
#include "sim_disk.h"
#include "tollvane_fixture.h"

namespace {

const DWORD kPatience = 20000;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ProgramFormatTest : public TollvaneTest {
protected:
    static const int kPrivate = 2;  // of Layout::NormalNormalPrivate

    bool StartProgram() {
        if (!program.Start(Program("Tollvane.exe"))) return false;
        for (DWORD waited = 0; waited < kPatience && !main; waited += 100) {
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
    // Format chosen in the main window, the format dialog started with the layout it
    // shows, its erase warning confirmed, and the other boxes answered in turn (OK
    // once the answers are used up). Returns their texts once the window has the
    // job back; each box is saved as a picture named after `shot`.
    std::vector<std::string> Format(std::deque<int> answers, const std::string& shot) {
        std::vector<std::string> texts;
        ::PostMessageA(main, WM_COMMAND, ID_FORMAT, 0);
        DWORD quiet = ::GetTickCount();
        for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < 180000;) {
            const HWND found = FindJobWindow(program.pi.dwProcessId, main);
            if (!found) {
                const bool back = ::IsWindowEnabled(::GetDlgItem(main, IDC_MAIN_FORMAT)) != FALSE;
                if (back && !texts.empty() && ::GetTickCount() - quiet > 1500) break;
                ::Sleep(100);
                continue;
            }
            int answer = IDOK;
            if (::GetDlgItem(found, IDC_FORMAT_START)) {
                ::PostMessageA(found, WM_COMMAND, MAKEWPARAM(IDC_FORMAT_START, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(found, IDC_FORMAT_START)));
            } else {
                const std::string text = WholeBoxText(found);
                if (text.empty()) {
                    ::Sleep(50);
                    continue;
                }
                if (text.compare(0, 8, "WARNING:") != 0) {
                    texts.push_back(text);
                    qvtest::SaveScreenshot(found, shot + "-box-" + std::to_string(texts.size()));
                    if (!answers.empty()) {
                        answer = answers.front();
                        answers.pop_front();
                    }
                }
                ::PostMessageA(found, WM_COMMAND, answer, 0);
            }
            for (DWORD waited = 0; waited < kPatience && ::IsWindow(found) && ::IsWindowVisible(found);
                 waited += 50)
                ::Sleep(50);
            quiet = ::GetTickCount();
        }
        return texts;
    }
    std::vector<std::string> Copies() const { return ZoneCopiesIn(Program("Temp\\")); }
    void EmptyTemp() {
        for (const std::string& name : FilesIn(Program("Temp\\")))
            ::DeleteFileA((Program("Temp\\") + name).c_str());
    }
    int DiskWrites() {
        const auto log = Disk().Log();
        return ::CountK402(log, 0x03) + ::CountK402(log, 0x09) + ::CountK402(log, 0x15) +
               ::CountK402(log, 0x0C);
    }

    Child program;
    HWND main = nullptr;
};

}  // namespace

// One row per way a copy could replace the zone's data, and one where it is sound and
// goes back byte for byte. The oracle is the private zone's CRC and the boxes' texts.
TEST_F(ProgramFormatTest, APrivateZoneIsReplacedOnlyByASoundCopyTheUserAcceptedKnowingly) {
    if (::GetVersion() & 0x80000000u) GTEST_SKIP() << "the format job's completion on the 95 line";
    AddDisk(Layout::NormalNormalPrivate);
    WriteIdentity("0000");
    const unsigned privateSize = ZoneTable().zones[kPrivate].size;
    const std::string temp = Program("Temp\\");
    ASSERT_TRUE(StartProgram());

    // A format without a fault: its zone reads (the save's two passes over the zone,
    // the restore's check last) and its first disk-check command.
    uint32_t crc = FillZone(kPrivate, 1);
    ASSERT_TRUE(Disk().ClearLog());
    std::vector<std::string> boxes = Format({}, "program-format-clean");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(Has(boxes[0], "The format is complete.")) << boxes[0];
    const auto log = Disk().Log();
    const int readsPerPass = static_cast<int>((privateSize + QV_MAX_SECTOR_BYTES - 1) / QV_MAX_SECTOR_BYTES);
    const int reads = ::CountK402(log, 0x0B);
    ASSERT_GE(reads, 3 * readsPerPass);
    std::string check;
    for (const qvsim::LogLine& line : log)
        if (check.empty() && line.cdb.size() >= 12 && line.cdb.compare(0, 2, "F1") == 0 &&
            (line.cdb.compare(10, 2, "09") == 0 || line.cdb.compare(10, 2, "15") == 0))
            check = "F1." + line.cdb.substr(10, 2);
    ASSERT_FALSE(check.empty());
    auto arm = [&](const char* selector, qvsim::FaultKind kind, int nth) {
        qvsim::Fault fault;
        fault.selector = selector;
        fault.kind = kind;
        fault.nth = nth;
        ASSERT_TRUE(Disk().ArmFault(fault));
    };

    // 7: the restore's check reads other data back. One box: the cause, where the copy is
    // kept, Retry or Cancel. Cancel keeps the copy, which the next Format offers with its
    // date, as replacing the zone's present data; Yes puts it back byte for byte.
    arm("read-zone", qvsim::FaultKind::Corrupt, reads - readsPerPass + 1);
    boxes = Format({IDCANCEL}, "program-format-restore-check");
    EXPECT_EQ(1u, boxes.size()) << "one box for one failure";
    boxes.resize(2);
    const std::vector<std::string> kept = Copies();
    ASSERT_EQ(1u, kept.size());
    EXPECT_TRUE(Has(boxes[0], "The saved data of the private zone could not be put back.")) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "read back differently from the saved copy")) << boxes[0];
    EXPECT_FALSE(Has(boxes[0], "cannot be created or opened")) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "is kept as Temp\\" + kept[0] + ",")) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "Click Retry")) << boxes[0];
    const std::string copy = ReadFileBytes(temp + kept[0]);
    const std::string record = ReadFileBytes(temp + kept[0] + ".crc");
    ASSERT_EQ(sizeof(ZoneImageHeader) + privateSize, copy.size());
    EXPECT_FALSE(record.empty()) << "the copy's checksum record";
    const uint32_t crcOfCopy = crc;
    crc = FillZone(kPrivate, 2);
    boxes = Format({IDYES}, "program-format-sound-copy");
    EXPECT_EQ(2u, boxes.size());
    boxes.resize(2);
    EXPECT_TRUE(Has(boxes[0], "A saved copy of the private zone of this disk was found.")) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "The copy was saved on 20")) << boxes[0];
    EXPECT_TRUE(Has(boxes[0], "The disk still holds a private zone")) << boxes[0];
    EXPECT_FALSE(Has(boxes[0], "No zone image file")) << boxes[0];
    EXPECT_TRUE(Has(boxes[1], "The format is complete.")) << boxes[1];
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(crcOfCopy, ZoneCrc(kPrivate)) << "the sound copy, put back";

    // The rows below start from the kept copy, changed as each needs.
    struct Row {
        const char* item;
        std::string copy, record;  // none when empty
        const char* fault;         // the command that fails or reads wrong data, if any
        qvsim::FaultKind kind;
        int nth;
        std::deque<int> answers;
        std::vector<std::vector<std::string>> boxes;  // per box, parts of its text
        size_t copiesAfter;
        bool written;
    };
    std::string oversized = copy;
    {
        ZoneImageHeader header;
        memcpy(&header, oversized.data(), sizeof(header));
        header.sizes[0] = static_cast<int32_t>(2 * privateSize);
        oversized.replace(0, sizeof(header), reinterpret_cast<const char*>(&header), sizeof(header));
        oversized.append(privateSize, '\x5A');
    }
    std::string damaged = copy;
    damaged[sizeof(ZoneImageHeader) + privateSize / 2] ^= 0x01;
    const Row rows[] = {
        {"1: a copy larger than the zone is refused before the format",
         oversized,
         "",
         nullptr,
         qvsim::FaultKind::Fail,
         0,
         {IDYES},
         {{"A saved copy"}, {"The private zone is too small for the saved data.", "Nothing was written"}},
         1,
         false},
        {"2 and 6: a stale copy is declined at the one question, and set aside",
         copy,
         record,
         nullptr,
         qvsim::FaultKind::Fail,
         0,
         {IDNO},
         {{"The copy was saved on 20", "The disk still holds a private zone",
           "No moves the copy to Temp\\Set aside\\"},
          {"The format is complete."}},
         0,
         true},
        {"3: a read returns wrong data during the save",
         "",
         "",
         "read-zone",
         qvsim::FaultKind::Corrupt,
         readsPerPass / 2 + 1,
         {},
         {{"The disk could not be formatted.", "read differently twice", "Nothing was written"}},
         0,
         false},
        {"4: a damaged copy is not offered, and set aside with its record",
         damaged,
         record,
         nullptr,
         qvsim::FaultKind::Fail,
         0,
         {},
         {{"cannot be put back", "moved to Temp\\Set aside\\", kept[0]}, {"The format is complete."}},
         0,
         true},
        {"5: the remains of an ended save are set aside, never removed",
         copy.substr(0, copy.size() / 2),
         "",
         nullptr,
         qvsim::FaultKind::Fail,
         0,
         {},
         {{"cannot be put back", "moved to Temp\\Set aside\\", kept[0]}, {"The format is complete."}},
         0,
         true},
        {"2: a job that ends before it writes to the disk leaves no copy",
         "",
         "",
         check.c_str(),
         qvsim::FaultKind::Fail,
         1,
         {},
         {{"The disk could not be formatted.", "The private zone was not changed."}},
         0,
         true},
    };
    int seed = 10;
    int shown = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        EmptyTemp();
        crc = FillZone(kPrivate, ++seed);
        if (!row.copy.empty()) WriteFileBytes(temp + kept[0], row.copy);
        if (!row.record.empty()) WriteFileBytes(temp + kept[0] + ".crc", row.record);
        ASSERT_TRUE(Disk().ClearLog());
        if (row.fault) arm(row.fault, row.kind, row.nth);
        boxes = Format(row.answers, "program-format-row-" + std::to_string(++shown));
        EXPECT_EQ(row.boxes.size(), boxes.size()) << (boxes.empty() ? "" : boxes.back());
        boxes.resize(row.boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            for (const std::string& part : row.boxes[i])
                EXPECT_TRUE(Has(boxes[i], part)) << "box " << i << " lacks [" << part << "]: " << boxes[i];
        EXPECT_EQ(row.copiesAfter, Copies().size());
        if (!row.written) {
            EXPECT_EQ(0, DiskWrites()) << "nothing written to the disk";
        }
        EXPECT_EQ(crc, ZoneCrc(kPrivate)) << "the zone's own data";
    }
    EndProgram();
}
