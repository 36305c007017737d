// The format job on simulated disks, from the plan to the watch's report: the
// zones it writes, the private zones it keeps across a new layout, and every
// failure path that must leave the user's data in the disk or in Temp\.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CopyRecord.h"
#include "Crc32.h"
#include "DeviceManager.h"
#include "FormatJob.h"
#include "Messages.h"
#include <skin/SkinProgress.h>
#include "TollvaneApp.h"
#include "app_device_fixture.h"
#include "qvtest/pump.h"

namespace {

const unsigned kPrivateSize = 2 * kUnit;
const unsigned kMB = 1u << 20;

qvsim::DiskConfig Config(qvsim::Generation gen = qvsim::Generation::K402, const char* revision = "2.10") {
    qvsim::DiskConfig config;
    config.gen = gen;
    config.revision = revision;
    return config;
}

// The application with its wait-cursor count in view.
class CountingApp : public CTollvaneApp {
public:
    void DoWaitCursor(int code) override {
        waits += code;
        CTollvaneApp::DoWaitCursor(code);
    }
    int waits = 0;
};

struct Zone {
    unsigned char type;
    unsigned size;  // 0: what the others leave
};

// A directory entry's 8.3 name as FAT keeps it.
std::string FatName(const char* name, const char* ext) {
    char entry[12];
    snprintf(entry, sizeof entry, "%-8s%-3s", name, ext);
    return entry;
}

std::string Pattern(unsigned seed) {
    std::string data(kPrivateSize, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7 + i / 512 + seed) & 0xFF);
    return data;
}

// The boxes' message ids, read back from their texts.
std::vector<std::string> Texts(const qvtest::MessageBoxRecorder& boxes) {
    std::vector<std::string> texts;
    for (const qvtest::RecordedBox& b : boxes.Boxes())
        texts.push_back(b.text);
    return texts;
}

// What the user-interface thread sees while the disk check reports progress:
// the job thread waits in the check meanwhile, after the save and before the restore.
struct ProgressSeen {
    CSkinProgress* bar = nullptr;
    std::string temp;
    int highestPercent = 0;
    bool image = false;
} g_seen;
HHOOK g_hook = nullptr;

LRESULT CALLBACK WatchProgress(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && g_seen.bar && msg->hwnd == g_seen.bar->m_hWnd) {
        if (msg->message == PBM_SETPOS && g_seen.bar->GetPercent() > g_seen.highestPercent)
            g_seen.highestPercent = g_seen.bar->GetPercent();
        WIN32_FIND_DATAA found;
        HANDLE h = ::FindFirstFileA((g_seen.temp + "*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do
                g_seen.image |= !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
            while (::FindNextFileA(h, &found));
            ::FindClose(h);
        }
    }
    return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

// The window the job posts its progress to: it sets the bar, as the main window does.
LRESULT CALLBACK ProgressHost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_FORMAT_PROGRESS && g_seen.bar) {
        g_seen.bar->SetRange(0, static_cast<int>(lParam));
        g_seen.bar->SetPos(static_cast<int>(wParam));
        return 0;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateProgressHost() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProgressHost;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "FormatJobTestProgressHost";
    ::RegisterClassA(&wc);
    return ::CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                             nullptr);
}

}  // namespace

class FormatJobTest : public SimAppTest<CountingApp> {
protected:
    void SetUp() override {
        SimAppTest::SetUp();
        if (HasFatalFailure()) return;
        folder->MakeDir("Boot");
        folder->Write("Kestrune.exe", std::string(3000, 'K'));
        folder->Write("Boot\\IO.SYS", std::string(1500, 'B'));
        lstrcpyA(app->Settings().vendorId, kVendor);
        lstrcpyA(app->Settings().productId, kProduct);
        control.reset(new CFormatJobControl(app.get()));
        bar.SubclassWindow(::CreateWindowExA(0, PROGRESS_CLASSA, "", WS_POPUP, 0, 0, 200, 20, nullptr,
                                             nullptr, nullptr, nullptr));
        bar.SetShowText(TRUE);
        bar.SetText("Format completed %d %%");
        g_seen = ProgressSeen();
        g_seen.bar = &bar;
        g_seen.temp = Temp();
        g_hook = ::SetWindowsHookExA(WH_CALLWNDPROC, WatchProgress, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(nullptr, g_hook);
        host = CreateProgressHost();
        ASSERT_NE(nullptr, host);
    }
    void TearDown() override {
        ::UnhookWindowsHookEx(g_hook);
        g_seen.bar = nullptr;
        control.reset();
        if (host) ::DestroyWindow(host);
        bar.DestroyWindow();
        SimAppTest::TearDown();
    }

    std::string Temp() const { return *folder / "Temp\\"; }
    std::vector<std::string> TempFiles() const { return ZoneCopiesIn(Temp()); }

    ZoneInfoTable Table(const std::vector<Zone>& zones) {
        int capacity = 0;
        EXPECT_TRUE(dm.GetTotalCap(capacity)) << dm.GetError();
        ZoneInfoTable t = {};
        t.count = static_cast<int>(zones.size());
        unsigned used = 0;
        for (const Zone& z : zones)
            used += z.size;
        for (size_t i = 0; i < zones.size(); ++i) {
            t.zones[i].type = zones[i].type;
            t.zones[i].size = zones[i].size ? zones[i].size : static_cast<unsigned>(capacity) - used;
        }
        return t;
    }

    // A disk alone in the list, laid out as given, its private zone filled.
    void PrepareDisk(const qvsim::DiskConfig& config, const std::vector<Zone>& layout) {
        AddSimDisk(config);
        ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        if (!layout.empty()) {
            ZoneInfoTable t = Table(layout);
            ASSERT_TRUE(dm.Format(MakeFsOptions(), t, nullptr, false, 0, NoProgress, 0)) << dm.GetError();
            ASSERT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
            const int p = dm.FindPrivateZone();
            if (p >= 0) WritePrivate(p, Pattern(1));
        }
        ClearLogs();
    }

    bool Transfer(int zone, bool write, std::string& data) {
        SelectedDeviceInfo info;
        dm.GetDeviceInfo(info);
        if (!dm.Open(info.entry)) return false;
        bool ok = true;
        for (unsigned done = 0; ok && done < data.size(); done += kUnit)
            ok = write ? dm.WriteSecByZone(zone, done / 512, kUnit, &data[done])
                       : dm.ReadSecByZone(zone, done / 512, kUnit, &data[done]);
        dm.Close();
        return ok;
    }
    void WritePrivate(int zone, std::string data) {
        ASSERT_TRUE(Transfer(zone, true, data)) << dm.GetError();
    }
    std::string ReadZone(int zone, unsigned size = kPrivateSize) {
        std::string data(size, '\0');
        EXPECT_TRUE(Transfer(zone, false, data)) << dm.GetError();
        return data;
    }
    ZoneInfoTable DiskTable() {
        EXPECT_TRUE(dm.SelectDevice(kVendor, kProduct)) << dm.GetError();
        SelectedDeviceInfo info;
        dm.GetDeviceInfo(info);
        return info.zones;
    }
    std::string Export(int zone) {
        const std::string file = scratch / ("zone" + std::to_string(zone) + ".img");
        std::string error;
        EXPECT_TRUE(Disk().ExportZone(zone, file, &error)) << error;
        std::string bytes = ReadFileBytes(file);
        DeleteFileA(file.c_str());
        return bytes;
    }
    static bool IsFatVolume(const std::string& zone) {
        // The zone starts with a partition table or a boot sector; either ends in 55 AA.
        return zone.size() > 512 && zone[510] == '\x55' && zone[511] == '\xAA' &&
               zone.find("FAT") != std::string::npos;
    }

    // A copy of the selected disk's private zone `zone` as a save writes it (it holds
    // Pattern(1)); Temp\ made for it.
    std::string CopyOfPrivateZone(int zone) {
        SelectedDeviceInfo disk;
        dm.GetDeviceInfo(disk);
        folder->MakeDir("Temp");
        ZoneImageHeader h = {};
        strcpy(h.vendor, kVendor);
        strcpy(h.product, kProduct);
        strcpy(h.serial, disk.serial);
        strcpy(h.timeStamp, "20261216120000000");
        h.count = 1;
        h.zoneNumbers[0] = zone;
        h.sizes[0] = kPrivateSize;
        return std::string(reinterpret_cast<const char*>(&h), sizeof(h)) + Pattern(1);
    }
    // Runs the job the way the main window does and waits for its watch to report.
    CFormatJobControl::WatchResult RunJob(const ZoneInfoTable& plan, bool full = false, uint8_t boot = 0,
                                          int32_t bootType = 255) {
        g_seen.highestPercent = 0;
        g_seen.image = false;
        const bool offered = control->OfferZoneBackup();
        ZoneInfoTable planned = plan;
        EXPECT_TRUE(control->Prepare(planned, passwords, boot, bootType, full, host, offered));
        EXPECT_TRUE(control->Start());
        return Finish();
    }
    CFormatJobControl::WatchResult Finish() {
        // The bound only keeps a stuck job from hanging the run; a job still
        // running owns the fixture's disk and records, so nothing may go on.
        if (!qvtest::PumpUntil([&] { return !control->IsRunning(); }, 540000)) {
            fprintf(stderr, "the format job did not end\n");
            fflush(stderr);
            ::ExitProcess(3);
        }
        // The last steps the job posted reach the bar before the watch reports.
        qvtest::PumpPending();
        return control->Watch();
    }
    // A message's text as its box shows it.
    std::string Msg(int id) {
        CString text;
        CTollvaneApp::ExpandLineBreaks(text, app->GetMessageText(id));
        return std::string(text);
    }
    bool Shows(const std::string& text, int id) { return text.compare(0, Msg(id).size(), Msg(id)) == 0; }
    void ExpectBoxes(const std::vector<int>& ids) {
        const std::vector<std::string> texts = Texts(boxes);
        ASSERT_EQ(ids.size(), texts.size()) << (texts.empty() ? "" : texts.back());
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_TRUE(Shows(texts[i], ids[i]))
                << "box " << i << ": expected " << ids[i] << ", got " << texts[i];
        boxes.Clear();
    }

    std::unique_ptr<CFormatJobControl> control;
    qvtest::MessageBoxRecorder boxes;
    CSkinProgress bar;
    HWND host = nullptr;
    ZonePasswordBlock passwords[8] = {};
};

// A plain format: file systems per zone, the plan's password on the security
// zone with the log-in program in it, the bar at 100 %, the completion box,
// and nothing left behind.
TEST_F(FormatJobTest, PlainFormatWritesEveryZone) {
    struct Case {
        const char* name;
        qvsim::Generation gen;
        const char* revision;
        bool full;
        std::vector<Zone> plan;
    } cases[] = {
        {"K401 [security] quick", qvsim::Generation::K401, "1.10", false, {{QV_ZONE_SECURITY, 0}}},
        {"K402 [normal, security] full",
         qvsim::Generation::K402,
         "2.10",
         true,
         {{QV_ZONE_NORMAL, 0}, {QV_ZONE_SECURITY, kMB}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimDeviceTest::TearDown();
        dirs.clear();
        SimDeviceTest::SetUp();
        qvsim::DiskConfig config = Config(c.gen, c.revision);
        // The full format tests every block twice: a disk of fewer than 1024 blocks keeps that
        // short, and its check disk must still be given the time it takes.
        if (c.full) config.blocksPerBank = 256;
        PrepareDisk(config, {});
        const ZoneInfoTable plan = Table(c.plan);
        const int security = plan.count - 1;
        strcpy(passwords[security].newPassword, "pw1234");
        strcpy(passwords[security].hint, "the hint");

        EXPECT_EQ(CFormatJobControl::kFinished, RunJob(plan, c.full));
        EXPECT_EQ(1, control->Job().result);
        ExpectBoxes({kMsgFormatCompleted});
        EXPECT_EQ(100, g_seen.highestPercent) << "the bar's text reached 100 %";
        EXPECT_EQ(0, app->waits);
        EXPECT_TRUE(TempFiles().empty());

        const ZoneInfoTable written = DiskTable();
        ASSERT_EQ(plan.count, written.count);
        for (int i = 0; i < plan.count; ++i)
            EXPECT_EQ(plan.zones[i].type, written.zones[i].type) << i;
        EXPECT_TRUE(dm.Login(security, "pw1234")) << dm.GetError();
        const std::string zone = Export(security);
        EXPECT_TRUE(IsFatVolume(zone));
        EXPECT_NE(std::string::npos, zone.find(FatName("KESTRUNE", "EXE"))) << "the log-in program";
        if (plan.count > 1) {
            EXPECT_TRUE(IsFatVolume(Export(0)));
        }
        memset(passwords, 0, sizeof(passwords));
    }
}

// The private zone's data survive a format, also into a layout with another
// zone count: it goes into the new private zone, never over a new normal zone.
TEST_F(FormatJobTest, KeepsThePrivateZoneAcrossLayouts) {
    struct Case {
        const char* name;
        std::vector<Zone> before, after;
    } cases[] = {
        {"same layout",
         {{QV_ZONE_NORMAL, kMB}, {QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}},
         {{QV_ZONE_NORMAL, kMB}, {QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}}},
        {"two normal zones to three",
         {{QV_ZONE_NORMAL, kMB}, {QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}},
         {{QV_ZONE_NORMAL, kMB},
          {QV_ZONE_NORMAL, kMB},
          {QV_ZONE_NORMAL, 0},
          {QV_ZONE_PRIVATE, kPrivateSize}}},
        {"three normal zones to one",
         {{QV_ZONE_NORMAL, kMB}, {QV_ZONE_NORMAL, kMB}, {QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}},
         {{QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimDeviceTest::TearDown();
        dirs.clear();
        SimDeviceTest::SetUp();
        PrepareDisk(Config(), c.before);

        EXPECT_EQ(CFormatJobControl::kFinished, RunJob(Table(c.after)));
        ExpectBoxes({kMsgFormatCompleted});
        EXPECT_TRUE(g_seen.image) << "the image exists while the disk is checked";
        EXPECT_TRUE(TempFiles().empty()) << "and is gone after the restore";
        EXPECT_EQ(kStageRestored, control->Job().stage);

        const ZoneInfoTable written = DiskTable();
        const int last = static_cast<int>(c.after.size()) - 1;
        ASSERT_EQ(last + 1, written.count);
        EXPECT_EQ(QV_ZONE_PRIVATE, written.zones[last].type);
        EXPECT_TRUE(Pattern(1) == ReadZone(last)) << "the private data in the last zone";
        const std::string before = Export(last - 1);
        EXPECT_TRUE(IsFatVolume(before)) << "the normal zone before it is a clean volume";
        EXPECT_EQ(std::string::npos, before.find(Pattern(1).substr(0, 4096)));
    }
}

// A save that fails changes nothing on the disk and leaves no file.
TEST_F(FormatJobTest, AFailedSaveStopsBeforeTheDiskChanges) {
    const std::vector<Zone> layout = {{QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}};
    PrepareDisk(Config(), layout);
    const ZoneInfoTable old = DiskTable();
    ClearLogs();
    Arm("read-zone", 0, 1);

    EXPECT_EQ(CFormatJobControl::kFinished,
              RunJob(Table({{QV_ZONE_NORMAL, kMB}, {QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}})));
    ExpectBoxes({kMsgFormatFailed});
    EXPECT_EQ(0, control->Job().result);
    EXPECT_EQ(kStageSaveFailed, control->Job().stage);
    EXPECT_EQ(0, CountK402(Disk().Log(), 0x09) + CountK402(Disk().Log(), 0x15)) << "no disk check";
    EXPECT_EQ(0, CountK402(Disk().Log(), 0x0C)) << "no zone write";
    EXPECT_TRUE(TempFiles().empty());
    const ZoneInfoTable now = DiskTable();
    EXPECT_EQ(0, memcmp(&old, &now, sizeof(old)));
    EXPECT_TRUE(Pattern(1) == ReadZone(1)) << "the private data unchanged";
    EXPECT_EQ(0, app->waits);
}

// A format that fails after the new table is on the disk still brings the
// private zone back first, then says the format failed.
TEST_F(FormatJobTest, AFormatFailingAfterTheLayoutStillRestores) {
    PrepareDisk(Config(), {{QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}});
    // The save only reads: the first zone write is MakeFS on zone 0.
    Arm("write-zone", 0, 1);

    EXPECT_EQ(CFormatJobControl::kFinished,
              RunJob(Table({{QV_ZONE_NORMAL, kMB}, {QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}})));
    ExpectBoxes({kMsgFormatFailed});
    EXPECT_EQ(0, control->Job().result);
    EXPECT_EQ(kStageRestored, control->Job().stage);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(Pattern(1) == ReadZone(2)) << "the private data restored";
}

// A restore that fails keeps the image. Retry formats again and restores it;
// Cancel keeps it for the next format, which offers it.
TEST_F(FormatJobTest, AFailedRestoreIsRetriedOrKeptForTheNextFormat) {
    const std::vector<Zone> layout = {
        {QV_ZONE_NORMAL, kMB}, {QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}};
    PrepareDisk(Config(), layout);
    const ZoneInfoTable plan = Table(layout);
    // The job's zone writes: the restore's come last.
    ASSERT_EQ(CFormatJobControl::kFinished, RunJob(plan));
    const int writes = CountK402(Disk().Log(), 0x0C);
    const int restoreWrites =
        static_cast<int>((kPrivateSize + QV_MAX_SECTOR_BYTES - 1) / QV_MAX_SECTOR_BYTES);
    ASSERT_GT(writes, restoreWrites);
    boxes.Clear();

    // Retry.
    Arm("write-zone", 0, writes - restoreWrites + 1);
    boxes.QueueAnswer(IDRETRY);
    EXPECT_EQ(CFormatJobControl::kRetry, RunJob(plan));
    // One box: the failure, what is kept where, and the choice.
    ExpectBoxes({kMsgRestoreFailed});
    EXPECT_EQ(1u, TempFiles().size()) << "the image is kept";
    EXPECT_EQ(0, app->waits);
    ASSERT_TRUE(control->RetryFormatJob());
    EXPECT_EQ(CFormatJobControl::kFinished, Finish());
    ExpectBoxes({kMsgFormatCompleted});
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(Pattern(1) == ReadZone(2)) << "the private data restored";
    EXPECT_EQ(0, app->waits);

    // Cancel, then the next format.
    WritePrivate(2, Pattern(2));
    ClearLogs();
    Arm("write-zone", 0, writes - restoreWrites + 1);
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_EQ(CFormatJobControl::kFinished, RunJob(plan));
    ExpectBoxes({kMsgRestoreFailed});
    ASSERT_EQ(1u, TempFiles().size());
    EXPECT_EQ(0, app->waits);

    boxes.QueueAnswer(IDYES);  // the one question decides
    EXPECT_EQ(CFormatJobControl::kFinished, RunJob(plan));
    ExpectBoxes({kMsgZoneBackupFound, kMsgFormatCompleted});
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(Pattern(2) == ReadZone(2)) << "the kept image restored";
}

// The newest whole image of this disk is offered; other disks' images and
// damaged files never are, and a damaged one does not hide a good one.
TEST_F(FormatJobTest, FindZoneBackupOffersTheNewestImageOfThisDisk) {
    PrepareDisk(Config(), {});
    folder->MakeDir("Temp");
    auto image = [&](const char* serial, const char* stamp, unsigned char count, size_t length) {
        ZoneImageHeader h = {};
        strcpy(h.vendor, kVendor);
        strcpy(h.product, kProduct);
        strcpy(h.serial, serial);
        strcpy(h.timeStamp, stamp);
        h.count = count;
        h.zoneNumbers[0] = 1;
        h.sizes[0] = 512;
        std::string bytes(reinterpret_cast<const char*>(&h), sizeof(h));
        bytes.resize(sizeof(h) + 512, 'x');
        return bytes.substr(0, length);
    };
    WriteFileBytes(Temp() + "a.", image("0123456789", "20040823153012345", 1, 741));
    WriteFileBytes(Temp() + "b.", image("0123456789", "20030101000000000", 1, 741));
    WriteFileBytes(Temp() + "c.", image("9999999999", "20991231235959999", 1, 741));
    WriteFileBytes(Temp() + "d.", image("0123456789", "20991231235959999", 1, 100));
    WriteFileBytes(Temp() + "e.", image("0123456789", "20991231235959999", 200, 741));
    // A whole header and half its data: what a save that was ended leaves.
    WriteFileBytes(Temp() + "f.", image("0123456789", "20991231235959999", 1, 500));

    CString path, date;
    EXPECT_EQ(1, control->FindZoneBackup(path, date));
    EXPECT_STREQ((Temp() + "a").c_str(), path) << "the system drops the name's last dot";
    EXPECT_STREQ("2004/08/23 15:30", date);
    // The files of this disk that cannot go back (a short header, a count no save
    // writes, the remains of an ended save) are never deleted: they are set aside, out
    // of the way of the next Format, and one box names them and the folder.
    ASSERT_EQ(1u, boxes.Count());
    const std::string text = boxes.Boxes()[0].text;
    CString lead;
    CTollvaneApp::ExpandLineBreaks(lead, app->GetMessageText(kMsgCopiesSetAside));
    lead.Replace("%s", "Temp\\Set aside\\");
    EXPECT_EQ(0u, text.find(std::string(lead) + "\n")) << text;
    for (const char* name : {"\nd", "\ne", "\nf"})
        EXPECT_NE(std::string::npos, text.find(name)) << text;
    for (const char* name : {"d", "e", "f"}) {
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((Temp() + name).c_str()));
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA((Temp() + "Set aside\\" + name).c_str()));
    }
    boxes.Clear();
    EXPECT_EQ(1, control->FindZoneBackup(path, date));
    EXPECT_EQ(0u, boxes.Count()) << "a file set aside is told once";

    for (const char* f : {"a.", "b."})
        folder->Remove("Temp\\" + std::string(f));
    EXPECT_EQ(0, control->FindZoneBackup(path, date));
    EXPECT_EQ(kMsgNoZoneBackup, app->GetError());
    folder->Remove("Temp\\c.");
}

namespace {

// Every read of a copy (a file of Temp\ that is not a record) the window's thread makes:
// the most bytes one opened copy gave it.
struct CopyReads {
    DWORD thread = 0;
    std::vector<std::pair<HANDLE, unsigned long long>> open;
    unsigned long long most = 0;
};
CopyReads g_copyReads;

HANDLE CountingCreate(const char* path, DWORD access, DWORD share, DWORD disposition) {
    const HANDLE file = DefaultJournalFileOps().create(path, access, share, disposition);
    const std::string name(path);
    if (file != INVALID_HANDLE_VALUE && ::GetCurrentThreadId() == g_copyReads.thread && name.size() > 4 &&
        name.compare(name.size() - 4, 4, ".crc") != 0)
        g_copyReads.open.emplace_back(file, 0);
    return file;
}
BOOL CountingRead(HANDLE file, void* data, DWORD length, DWORD* read) {
    const BOOL ok = DefaultJournalFileOps().read(file, data, length, read);
    for (auto& copy : g_copyReads.open)
        if (copy.first == file && ok) {
            copy.second += *read;
            if (copy.second > g_copyReads.most) g_copyReads.most = copy.second;
        }
    return ok;
}
BOOL CountingClose(HANDLE file) {
    for (size_t i = 0; i < g_copyReads.open.size(); ++i)
        if (g_copyReads.open[i].first == file) g_copyReads.open.erase(g_copyReads.open.begin() + i--);
    return DefaultJournalFileOps().close(file);
}

}  // namespace

// The window's thread reads only headers and records: the question and the announcement
// of a copy whose CRC or whose match with the disk is unknown never read the copy whole
// (the job checks it, holding it, before its first destructive command). A sealed copy
// saved from another table, and one whose format began on the table it still has.
TEST_F(FormatJobTest, TheWindowsThreadReadsOnlyACopysHeaderAndRecord) {
    const std::vector<Zone> layout = {
        {QV_ZONE_NORMAL, kMB}, {QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}};
    PrepareDisk(Config(), layout);
    SelectedDeviceInfo disk;
    dm.GetDeviceInfo(disk);
    const std::string bytes = CopyOfPrivateZone(2);
    for (const CopyPhase phase : {kCopySaved, kCopyFormatBegun}) {
        SCOPED_TRACE(phase);
        const std::string copy = Temp() + "20261216120000000.";
        WriteFileBytes(copy, bytes);
        CopyRecord r;
        strcpy(r.vendor, kVendor);
        strcpy(r.product, kProduct);
        strcpy(r.serial, disk.serial);
        r.phase = phase;
        r.number = 1;
        // Saved: from a table the disk no longer has. Format begun: the disk keeps the table.
        if (phase == kCopyFormatBegun) r.savedTable = disk.zones;
        r.newLayout = Table({{QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}});
        r.sealed = 1;
        r.length = bytes.size();
        r.crc = Crc32(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        {
            CCopyJournal journal;
            ASSERT_TRUE(journal.Create(CopyRecordPath(copy.c_str()).c_str(), r));
        }
        JournalFileOps counting = DefaultJournalFileOps();
        counting.create = CountingCreate;
        counting.read = CountingRead;
        counting.close = CountingClose;
        g_copyReads = CopyReads();
        g_copyReads.thread = ::GetCurrentThreadId();
        SetJournalFileOps(&counting);
        CString path, date;
        const int found = control->FindZoneBackup(path, date);
        control->AnnouncePendingCopy();
        SetJournalFileOps(nullptr);
        EXPECT_EQ(1, found) << "offered";
        EXPECT_LE(g_copyReads.most, sizeof(ZoneImageHeader));
        boxes.Clear();
        DeleteZoneImage(copy.c_str());
    }
}

namespace {

// A file system that refuses to make the next new copy's record (it has no room for it a
// moment), and makes the ones after it.
int g_newRecordsRefused = 0;
HANDLE RefuseNewRecords(const char* path, DWORD access, DWORD share, DWORD disposition) {
    const std::string name(path);
    if (disposition == CREATE_NEW && name.size() > 4 && name.compare(name.size() - 4, 4, ".crc") == 0 &&
        g_newRecordsRefused++ == 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return DefaultJournalFileOps().create(path, access, share, disposition);
}

}  // namespace

// A copy with an earlier version's record, accepted: its line makes way for a journal only
// when the journal is made. When it cannot be, the command stops with nothing sent, and the
// line with the copy's CRC and length is there again.
TEST_F(FormatJobTest, AnOldRecordStaysWhenItsJournalCannotBeMade) {
    const std::vector<Zone> layout = {{QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}};
    PrepareDisk(Config(), layout);
    const std::string bytes = CopyOfPrivateZone(1);
    const std::string copy = Temp() + "20261216120000000.";
    WriteFileBytes(copy, bytes);
    const uint32_t crc = Crc32(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    const std::string record = CopyRecordPath(copy.c_str());
    ASSERT_TRUE(WriteOldCopyRecord(record.c_str(), crc, bytes.size()));
    JournalFileOps refusing = DefaultJournalFileOps();
    refusing.create = RefuseNewRecords;
    g_newRecordsRefused = 0;
    SetJournalFileOps(&refusing);
    boxes.QueueAnswer(IDYES);
    const bool offered = control->OfferZoneBackup();
    ZoneInfoTable plan = Table(layout);
    const bool prepared = control->Prepare(plan, passwords, 0, 255, false, host, offered);
    SetJournalFileOps(nullptr);
    EXPECT_TRUE(offered);
    EXPECT_FALSE(prepared);
    ExpectBoxes({kMsgZoneBackupFound, kMsgCopyInUse});
    uint32_t crcKept = 0;
    unsigned long long lengthKept = 0;
    ASSERT_TRUE(ReadOldCopyRecord(record.c_str(), crcKept, lengthKept)) << "the line is gone";
    EXPECT_EQ(crc, crcKept);
    EXPECT_EQ(bytes.size(), lengthKept);
    EXPECT_FALSE(control->IsRunning()) << "no job";
}

// The files the format copies: both security files of the list, the boot
// files into zone 0, and a list too long for the zone options stops the job
// before the disk is touched.
TEST_F(FormatJobTest, CopiesTheListedFiles) {
    PrepareDisk(Config(), {});
    folder->Write("Readme.txt", "read me");
    WritePrivateProfileStringA("Security_File", "Count", "2", (*folder / "Setting.dat").c_str());
    WritePrivateProfileStringA("Security_File", "Value1", "Readme.txt", (*folder / "Setting.dat").c_str());
    const ZoneInfoTable plan = Table({{QV_ZONE_NORMAL, 0}, {QV_ZONE_SECURITY, kMB}});

    EXPECT_EQ(CFormatJobControl::kFinished, RunJob(plan, false, 1, 1));
    ExpectBoxes({kMsgFormatCompleted});
    const std::string security = Export(1);
    EXPECT_NE(std::string::npos, security.find(FatName("KESTRUNE", "EXE")));
    EXPECT_NE(std::string::npos, security.find(FatName("README", "TXT")));
    EXPECT_NE(std::string::npos, Export(0).find(FatName("IO", "SYS"))) << "the boot files";

    WritePrivateProfileStringA("Security_File", "Count", "33", (*folder / "Setting.dat").c_str());
    ClearLogs();
    EXPECT_EQ(CFormatJobControl::kFinished, RunJob(plan));
    ExpectBoxes({kMsgCopyFileList});
    EXPECT_EQ(0, control->Job().result);
    EXPECT_EQ(0, CountK402(Disk().Log(), 0x09) + CountK402(Disk().Log(), 0x0C)) << "nothing sent to the disk";
}

// On the 95 line a high-speed disk of model 5 gets one box that adds the
// replug note; elsewhere the plain completion box.
TEST_F(FormatJobTest, HighSpeedModelFiveOnThe95LineAddsTheNote) {
    qvsim::DiskConfig config = Config(qvsim::Generation::K402, "3.10");
    config.highSpeed = true;
    PrepareDisk(config, {});
    EXPECT_EQ(CFormatJobControl::kFinished, RunJob(Table({{QV_ZONE_NORMAL, 0}})));
    int os = 0;
    ASSERT_TRUE(app->GetOSVersion(os));
    if (os == 98) {
        ASSERT_EQ(1u, boxes.Count());
        EXPECT_EQ(std::string(app->GetMessageText(kMsgFormatCompleted) + "\r\n" +
                              app->GetMessageText(kMsgHighSpeedNote)),
                  boxes.Boxes()[0].text);
        boxes.Clear();
    } else {
        ExpectBoxes({kMsgFormatCompleted});
    }
}

namespace {

DWORD WINAPI EndAtOnce(LPVOID) {
    return 0;
}

}  // namespace

// A job whose thread cannot hold the disk (another thread holds it) never runs: Start
// says so in one box, the job counts as ended and failed, and nothing reaches the disk.
TEST_F(FormatJobTest, AJobThatCannotHoldTheDiskNeverStarts) {
    PrepareDisk(Config(), {{QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}});
    ZoneInfoTable plan = Table({{QV_ZONE_NORMAL, 0}, {QV_ZONE_PRIVATE, kPrivateSize}});
    DWORD id = 0;
    HANDLE other = ::CreateThread(nullptr, 0, EndAtOnce, nullptr, CREATE_SUSPENDED, &id);
    ASSERT_NE(nullptr, other);
    ASSERT_TRUE(dm.Hold(other, id));
    ClearLogs();
    EXPECT_TRUE(control->Prepare(plan, passwords, 0, 255, false, host, control->OfferZoneBackup()));
    EXPECT_FALSE(control->Start());
    ExpectBoxes({kMsgFormatFailed});
    EXPECT_FALSE(control->IsRunning());
    EXPECT_EQ(0, control->Job().result);
    EXPECT_EQ(0, app->waits);
    EXPECT_TRUE(Disk().Log().empty()) << "nothing sent to the disk";
    EXPECT_TRUE(TempFiles().empty());
    ::ResumeThread(other);
    ::WaitForSingleObject(other, INFINITE);
    ::CloseHandle(other);
    dm.Join();
}
