#include "FormatJob.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "JournalFiles.h"
#include "Messages.h"
#include "TollvaneApp.h"

namespace {

const int kMaxSecurityFiles = 32;

bool HasZoneOfType(const ZoneInfoTable& table, unsigned char type) {
    for (int i = 0; i < table.count && i < QV_MAX_ZONES; ++i)
        if (table.zones[i].type == type) return true;
    return false;
}

// The thread's last word: everything else is written before `running` drops.
UINT EndJob(FormatJob& job, int32_t result, UINT code) {
    job.result = result;
    // The window may ask the disk again once it sees the job ended.
    if (job.device) job.device->Release();
    job.running.store(0, std::memory_order_release);
    return code;
}

// A header's text field as a terminated string, whatever the file holds.
template <size_t N>
void CopyField(char (&out)[N + 1], const char (&field)[N]) {
    memcpy(out, field, N);
    out[N] = 0;
}

bool SameTable(const ZoneInfoTable& a, const ZoneInfoTable& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count && i < QV_MAX_ZONES; ++i)
        if (a.zones[i].type != b.zones[i].type || a.zones[i].size != b.zones[i].size) return false;
    return true;
}

}  // namespace

void FormatJob::Clear() {
    running.store(0, std::memory_order_relaxed);
    result = 0;
    bootOption = 0;
    bootType = 0;
    fullFormat = 0;
    memset(&zones, 0, sizeof(zones));
    owner = nullptr;
    progressUser = 0;
    passwords = nullptr;
    progress = nullptr;
    memset(imagePath, 0, sizeof(imagePath));
    memset(&offeredTable, 0, sizeof(offeredTable));
    copyMadeNow = 0;
    resetOwed = 0;
    ReleaseCopy();
    ClearFromStage();
}

void FormatJob::ClearFromStage() {
    stage = kStageNoCopy;
    backupStale = 0;
    error = 0;
}

void FormatJob::ReleaseCopy() {
    if (copyHold != INVALID_HANDLE_VALUE) JournalFiles().close(copyHold);
    copyHold = INVALID_HANDLE_VALUE;
    record.Close();
}

// ---------------------------------------------------------------------------
// Progress

namespace {

// The job's phases share one bar of kProgressScale steps: the procedure maps a
// phase's own position into the part of the bar the job gave that phase. One job
// runs at a time; its thread sets the part before the phase starts.
const unsigned kProgressScale = 1000;
std::atomic<unsigned> g_phaseBase{0};
std::atomic<unsigned> g_phaseSpan{kProgressScale};

void SetProgressPhase(unsigned base, unsigned span) {
    g_phaseSpan.store(span, std::memory_order_relaxed);
    g_phaseBase.store(base, std::memory_order_release);
}

// The bar at a position of its own, from the job thread.
void PostProgress(const FormatJob& job, unsigned position) {
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(job.progressUser));
    if (window) ::PostMessageA(window, WM_FORMAT_PROGRESS, position, kProgressScale);
}

}  // namespace

int FormatProgressUser(HWND window) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(window));
}

void CALLBACK FormatProgressProc(int user, unsigned position, unsigned total) {
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(user));
    const unsigned base = g_phaseBase.load(std::memory_order_acquire);
    const unsigned span = g_phaseSpan.load(std::memory_order_relaxed);
    const unsigned long long part =
        total ? static_cast<unsigned long long>(span) * (position < total ? position : total) / total : 0;
    // A full queue drops one step of the bar, never the job.
    if (window) ::PostMessageA(window, WM_FORMAT_PROGRESS, static_cast<WPARAM>(base + part), kProgressScale);
}

// ---------------------------------------------------------------------------
// The worker thread

namespace {

// A message's text as a box shows it.
CString Part(CTollvaneApp& app, unsigned id) {
    CString text;
    CTollvaneApp::ExpandLineBreaks(text, app.GetMessageText(id));
    return text;
}

// A message whose text names a file by "%s".
CString PartWithName(CTollvaneApp& app, unsigned id, const CString& name) {
    CString text = Part(app, id);
    text.Replace("%s", name);
    return text;
}

// A copy's name as the user finds it: Temp\ and the file's name.
CString ShortName(const char* path) {
    CString full(path);
    full.TrimRight('.');
    const int slash = full.ReverseFind('\\');
    return "Temp\\" + full.Mid(slash + 1);
}

const char kSetAsideFolder[] = "Set aside\\";

// The `attempt`-th name tried for a new file: the name itself, then "name-1", "name-2", ...
CString Numbered(const CString& name, int attempt) {
    if (!attempt) return name;
    CString numbered;
    numbered.Format("%s-%d", static_cast<const char*>(name), attempt);
    return numbered;
}

// The copy (and its record, when there is one) moved into the set-aside folder
// beside it: never deleted, out of the way of the next Format.
bool SetAside(const CString& folder, const CString& copy) {
    const CString aside = folder + kSetAsideFolder;
    ::CreateDirectoryA(aside, nullptr);
    const int slash = copy.ReverseFind('\\');
    CString name = copy.Mid(slash + 1);
    name.TrimRight('.');
    const std::string record = CopyRecordPath(copy);
    const JournalFileOps& ops = JournalFiles();
    // A name the folder does not hold yet: a move never replaces a file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const CString target = Numbered(aside + name, attempt);
        if (::GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES ||
            ::GetFileAttributesA(target + ".crc") != INVALID_FILE_ATTRIBUTES)
            continue;
        if (::GetFileAttributesA(copy) != INVALID_FILE_ATTRIBUTES && !ops.move(copy, target)) return false;
        if (::GetFileAttributesA(record.c_str()) != INVALID_FILE_ATTRIBUTES)
            ops.move(record.c_str(), target + ".crc");
        return true;
    }
    return false;
}

// The cause a device call left: a message's text, or the library's error word.
CString Cause(CTollvaneApp& app, int error) {
    if (!error) return CString();
    return Part(app, static_cast<unsigned>(error));
}

// The lines given, one below the other, empty ones left out.
CString JoinLines(std::initializer_list<CString> lines) {
    CString text;
    for (const CString& line : lines) {
        if (line.IsEmpty()) continue;
        if (!text.IsEmpty()) text += "\n";
        text += line;
    }
    return text;
}

// One box of such lines.
int ShowLines(std::initializer_list<CString> lines, UINT style) {
    return AfxMessageBox(JoinLines(lines), style);
}

}  // namespace

namespace {

// What a job owes its copy when it ends at each stage. A copy this job saved goes
// when the disk still holds its data (it adds nothing then); an accepted copy,
// and a copy the disk may need, stay and the box says where.
enum CopyEnd {
    kNoCopyLeft,         // no copy, or it is gone already
    kOwnCopyGoes,        // nothing destructive was sent: the disk holds the data
    kOwnCopyGoesIfHeld,  // the disk may have changed: the copy goes only if the disk still holds its data
    kCopyStays,          // the disk needs it: kept, and the Retry box or the failure box says where
};
const CopyEnd kStageEnds[] = {
    kNoCopyLeft,         // kStageNoCopy
    kNoCopyLeft,         // kStageSaveFailed
    kOwnCopyGoes,        // kStageCopyWaits
    kOwnCopyGoesIfHeld,  // kStageFormatBegun
    kCopyStays,          // kStageRestoreFailed
    kNoCopyLeft,         // kStageRestored
};
static_assert(sizeof(kStageEnds) / sizeof(kStageEnds[0]) == kStageRestored + 1, "one end per stage");

// The copy and its record removed: the hold first (it keeps deletes out), the copy,
// then the record, so a record never outlives its copy's removal unnoticed.
void DropCopy(FormatJob& job) {
    if (job.copyHold != INVALID_HANDLE_VALUE) JournalFiles().close(job.copyHold);
    job.copyHold = INVALID_HANDLE_VALUE;
    JournalFiles().remove(job.imagePath);
    if (job.record.IsOpen())
        job.record.Close(true);
    else
        JournalFiles().remove(CopyRecordPath(job.imagePath).c_str());
}

// The reset a job owes, made on the job's own disk only: another disk put in its slot owes
// nothing. False when it is owed still.
bool MakeOwedReset(FormatJob& job, const char* serial) {
    if (!job.resetOwed) return true;
    char serialNow[65] = {};
    ZoneInfoTable tableNow = {};
    if (job.device->QueryDiskNow(serialNow, tableNow) && strncmp(serialNow, serial, 64) == 0 &&
        job.device->ResetSelected())
        job.resetOwed = 0;
    return !job.resetOwed;
}

// A failed job's end: the copy as its stage owes, the disk's owed reset, and one box
// with the lines given and what became of the copy.
UINT EndFailed(FormatJob& job, std::initializer_list<CString> lines, bool diskTouched = true) {
    CTollvaneApp& app = *job.app;
    CDeviceManager& device = *job.device;
    const CopyEnd end = kStageEnds[job.stage];
    CString kept;
    // A disk that holds a zone table written without its reset has been changed: its
    // copy stays whatever the stage.
    const bool ownGoes =
        job.copyMadeNow && !job.resetOwed &&
        (end == kOwnCopyGoes ||
         (end == kOwnCopyGoesIfHeld && (!diskTouched || device.DiskHoldsZoneImage(job.imagePath))));
    if (ownGoes) {
        DropCopy(job);
        job.stage = kStageNoCopy;
        kept = Part(app, kMsgPrivateZoneUnchanged);
    } else if (end != kNoCopyLeft) {
        kept = PartWithName(app, kMsgFormatCopyKept, ShortName(job.imagePath));
    }
    // A zone table written without its reset: the system sees it only after one.
    CString reset;
    SelectedDeviceInfo disk;
    device.GetDeviceInfo(disk);
    if (!MakeOwedReset(job, disk.serial)) reset = Part(app, kMsgDiskNotReset);
    ShowLines({JoinLines(lines), kept, reset}, MB_ICONERROR);
    return EndJob(job, 0, static_cast<UINT>(-1));
}

// The disk in the slot may be the copy's: its serial, and a zone table the copy's
// job can have left on it (the table at the save, the single normal zone a disk
// check leaves, or the job's new layout).
bool IsDiskOfCopy(const CopyRecord& record, const char* serial, const ZoneInfoTable& table,
                  const ZoneInfoTable& offered) {
    if (strncmp(record.serial, serial, 64) != 0) return false;
    if (SameTable(table, record.savedTable) || SameTable(table, offered)) return true;
    if (table.count == 1 && table.zones[0].type == QV_ZONE_NORMAL) return true;
    // The new layout as the disk reports it: the sizes it gives lack the zones' front areas.
    if (table.count != record.newLayout.count) return false;
    for (int i = 0; i < table.count && i < QV_MAX_ZONES; ++i)
        if (table.zones[i].type != record.newLayout.zones[i].type) return false;
    return true;
}

// The copy held against writes and deletion, checked by the one validator against
// the layout it goes into and by its CRC against the record. 0, or the message
// that says why it may not go back.
int CheckHeldCopy(FormatJob& job) {
    const JournalFileOps& ops = JournalFiles();
    if (job.copyHold == INVALID_HANDLE_VALUE)
        job.copyHold = ops.create(job.imagePath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (job.copyHold == INVALID_HANDLE_VALUE) return kMsgZoneImageFile;
    ZoneImageHeader header = {};
    LONGLONG length = 0;
    DWORD read = 0;
    if (!ops.size(job.copyHold, &length) || !ops.seek(job.copyHold, 0) ||
        !ops.read(job.copyHold, &header, sizeof(header), &read))
        return kMsgZoneImageFile;
    if (const int refused = ValidateZoneCopy(header, read == sizeof(header) ? length : 0, &job.zones))
        return refused;
    uint32_t crc = 0;
    unsigned long long bytes = 0;
    if (!ZoneCopyCrc(job.copyHold, crc, bytes)) return kMsgZoneImageFile;
    const CopyRecord& record = job.record.Current();
    if (record.sealed) return crc == record.crc && bytes == record.length ? 0 : kMsgZoneImageDamaged;
    // A copy that came without a record: the bytes held now are the ones that go back.
    CopyRecord sealed = record;
    sealed.sealed = 1;
    sealed.crc = crc;
    sealed.length = bytes;
    return job.record.Write(sealed) ? 0 : kMsgZoneImageFile;
}

// A copy whose bytes are not the ones its record vouches for never goes back: it is let
// go and set aside with its record, out of the way of the next Format, never deleted.
// False when it could not be moved (it stays, and the job's box says where).
bool SetDamagedCopyAside(FormatJob& job) {
    char dir[MAX_PATH + 1] = {};
    if (!job.app->GetProgramDir(dir)) return false;
    job.ReleaseCopy();
    if (!SetAside(CString(dir) + "Temp\\", job.imagePath)) return false;
    // Nothing of it is left for the job's end to keep or remove.
    job.stage = kStageNoCopy;
    return true;
}

// The next copy's place among the copies of a folder: after every record there.
uint32_t NextCopyNumber(const CString& folder) {
    uint32_t highest = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(folder + "*.crc", &found);
    if (search == INVALID_HANDLE_VALUE) return 1;
    do {
        CopyRecord record;
        if (ReadCopyRecord(folder + found.cFileName, record) && record.number > highest)
            highest = record.number;
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return highest + 1;
}

// A record this program may act on: no other program holds it (a job keeps its
// record open against writers until it ends).
bool RecordIsFree(const std::string& record) {
    CCopyJournal probe;
    if (probe.Open(record.c_str())) return true;
    // A record that cannot be read is free when it opens for writing at all.
    HANDLE file =
        JournalFiles().create(record.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return false;
    JournalFiles().close(file);
    return true;
}

// What a copy in Temp\ is to the selected disk. Every place that looks at copies (Format's
// offer, the announcement, the sweep) judges them here, from the copy's header, its record
// and the disk's zone table: the window's thread never reads a copy whole.
enum class CopyVerdict {
    kNotOfDisk,   // another disk's copy: left alone
    kUnreadable,  // its header cannot be read
    kDone,        // its data went back and were read back: the copy goes, then its record
    kNeedless,    // its format never began and the disk shows the table of its save
    kAskTheDisk,  // its format began and the disk shows the table of its save: only the data tell
    kSetAside,    // it cannot go back: damaged, another copy's record, or unfinished
    kOffered,     // it can go back
};

struct CopyJudgement {
    CopyVerdict verdict = CopyVerdict::kNotOfDisk;
    // Another program's job holds its record: judged, but not this program's to act on.
    bool held = false;
    bool recorded = false;   // its journal record was read
    bool oldRecord = false;  // an earlier version's record: a CRC and a length, no journal
    // The disk may need it: it can go back, and its format began or its record cannot tell.
    bool pending = false;
    // Its record's disk has the serial, but no zone table the copy's job can have left (or
    // neither has a serial): this disk cannot be told apart from the copy's.
    bool otherDisk = false;
    CopyRecord record;
    char stamp[sizeof(ZoneImageHeader::timeStamp) + 1] = {};

    // Offered before `other`: a copy with a record before one without, then the later copy
    // (by the record's number; a copy without a record has only its stamp).
    bool Before(const CopyJudgement& other) const {
        if (recorded != other.recorded) return recorded;
        return recorded ? record.number > other.record.number : strcmp(stamp, other.stamp) > 0;
    }
};

CopyJudgement JudgeCopy(const CString& file, const AppSettings& settings, const SelectedDeviceInfo& disk) {
    CopyJudgement judged;
    const std::string record = CopyRecordPath(file);
    const bool hasRecord = ::GetFileAttributesA(record.c_str()) != INVALID_FILE_ATTRIBUTES;
    CopyRecord& rec = judged.record;
    judged.recorded = hasRecord && ReadCopyRecord(record.c_str(), rec);
    ZoneImageHeader header = {};
    long long length = 0;
    const bool headerRead = ReadZoneCopyHeader(file, header, length);
    // Whose copy it is: its journal says so, else its header. A copy with a journal is judged
    // by its journal and the disk, whatever the copy holds (a save ended early leaves less
    // than a header).
    if (judged.recorded) {
        if (strncmp(rec.serial, disk.serial, 64) != 0 || strncmp(rec.vendor, settings.vendorId, 8) != 0 ||
            strncmp(rec.product, settings.productId, 16) != 0)
            return judged;
    } else if (!headerRead) {
        judged.verdict = CopyVerdict::kUnreadable;
        return judged;
    } else if (!ZoneCopyOfDisk(header, settings.vendorId, settings.productId, disk.serial)) {
        return judged;
    }
    if (headerRead) CopyField(judged.stamp, header.timeStamp);
    judged.held = hasRecord && !RecordIsFree(record);
    const int refused = headerRead ? ValidateZoneCopy(header, length) : kMsgZoneImageUnreadable;
    if (!judged.recorded) {
        // Without a journal (or with one that cannot be read) a copy is never removed; one
        // that cannot go back is set aside. Where the job of a copy with an earlier version's
        // record got is not known either, but that record says nothing of a job: such a copy
        // is one without a journal.
        uint32_t oldCrc = 0;
        unsigned long long oldLength = 0;
        judged.oldRecord = hasRecord && ReadOldCopyRecord(record.c_str(), oldCrc, oldLength);
        const bool fits =
            !refused && (!judged.oldRecord || oldLength == static_cast<unsigned long long>(length));
        judged.verdict = fits ? CopyVerdict::kOffered : CopyVerdict::kSetAside;
        judged.pending = fits && hasRecord && !judged.oldRecord;
        return judged;
    }
    if (rec.phase >= kCopyRestored) {
        judged.verdict = CopyVerdict::kDone;
        return judged;
    }
    // The disk's evidence decides; the phase alone never deletes a copy. A disk that shows
    // the table of the save before its format began was never changed: it holds the data
    // the copy has, or newer.
    const bool tableAtSave = SameTable(disk.zones, rec.savedTable);
    if (rec.phase <= kCopySaved && tableAtSave) {
        judged.verdict = CopyVerdict::kNeedless;
        return judged;
    }
    // A record of another copy, or a copy its record does not vouch for: never put back.
    // The copy's CRC is checked by the job that holds it, before its first destructive command.
    const bool matches = headerRead && strncmp(rec.serial, header.serial, 64) == 0 &&
                         strncmp(rec.vendor, header.vendor, 8) == 0 &&
                         strncmp(rec.product, header.product, 16) == 0 &&
                         (!rec.sealed || static_cast<unsigned long long>(length) == rec.length);
    // An unfinished copy of a disk changed since cannot go back either: it is kept aside.
    if (!matches || refused || !rec.sealed || rec.phase == kCopySaving) {
        judged.verdict = CopyVerdict::kSetAside;
        return judged;
    }
    if (rec.phase == kCopySaved) {
        judged.otherDisk = !disk.serial[0] || !IsDiskOfCopy(rec, disk.serial, disk.zones, rec.savedTable);
        judged.verdict = CopyVerdict::kOffered;
        return judged;
    }
    judged.otherDisk = !disk.serial[0] || !IsDiskOfCopy(rec, disk.serial, disk.zones, rec.savedTable);
    judged.pending = !judged.otherDisk;
    judged.verdict = tableAtSave ? CopyVerdict::kAskTheDisk : CopyVerdict::kOffered;
    return judged;
}

// The copies in a folder, by path; records and folders left out.
std::vector<CString> CopiesIn(const CString& folder) {
    std::vector<CString> copies;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(folder + "*.*", &found);
    if (search == INVALID_HANDLE_VALUE) return copies;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsZoneImageRecord(found.cFileName))
            copies.push_back(folder + found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return copies;
}

// A record without its copy says nothing any more: removed, unless a job holds it.
void RemoveLoneRecords(const CString& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(folder + "*.crc", &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const CString file = folder + found.cFileName;
        const std::string copy = CopyPathOfRecord(file);
        if (::GetFileAttributesA(copy.c_str()) == INVALID_FILE_ATTRIBUTES &&
            ::GetFileAttributesA(copy.substr(0, copy.size() - 1).c_str()) == INVALID_FILE_ATTRIBUTES &&
            RecordIsFree(std::string(file)))
            JournalFiles().remove(file);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
}

// A copy in `folder` that the disk's private zone may still need: one that can go back and
// whose format began (or whose record cannot tell). Empty when there is none.
CString PendingCopyOf(const CString& folder, const AppSettings& settings, const SelectedDeviceInfo& disk) {
    for (const CString& file : CopiesIn(folder)) {
        const CopyJudgement judged = JudgeCopy(file, settings, disk);
        // Held by another program's job, too: that job's copy waits as well.
        if (judged.pending) return file;
    }
    return CString();
}

UINT RunFormatJob(FormatJob& job) {
    CTollvaneApp& app = *job.app;
    CDeviceManager& device = *job.device;
    AppSettings settings;
    app.GetSettings(settings);
    SelectedDeviceInfo disk;
    device.GetDeviceInfo(disk);
    const bool keepsPrivate = HasZoneOfType(job.zones, QV_ZONE_PRIVATE);
    const bool saving =
        job.stage == kStageNoCopy && keepsPrivate && HasZoneOfType(disk.zones, QV_ZONE_PRIVATE);
    // The bar's parts: the save reads the zones twice, the check walks the disk, the
    // restore writes and reads the zones back; the last steps end at 100.
    const unsigned saveSpan = saving ? 400 : 0;
    const unsigned restoreSpan = keepsPrivate && (saving || job.stage == kStageCopyWaits) ? 250 : 0;
    const unsigned checkSpan = 950 - saveSpan - restoreSpan;
    SetProgressPhase(0, saveSpan);
    PostProgress(job, 0);

    // Private zones to a file first. A disk without one has nothing to keep.
    if (saving) {
        char dir[MAX_PATH + 1] = {};
        if (!app.GetProgramDir(dir)) {
            app.ShowMessage(kMsgFormatFailed, kMsgNoProgramDir, MB_ICONERROR);
            job.stage = kStageSaveFailed;
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
        const CString folder = CString(dir) + "Temp\\";
        ::CreateDirectoryA(folder, nullptr);
        // A disk has at most one copy its zone may need: while one waits (another program
        // holds it, or it was not offered), the zone, which may hold only part of its
        // data, is not saved over it.
        const CString pending = PendingCopyOf(folder, settings, disk);
        if (!pending.IsEmpty()) {
            ShowLines(
                {Part(app, kMsgFormatFailed), PartWithName(app, kMsgCopyAlreadyPending, ShortName(pending)),
                 Part(app, kMsgPrivateZoneUnchanged)},
                MB_ICONERROR);
            job.stage = kStageSaveFailed;
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
        CopyRecord record;
        lstrcpynA(record.vendor, settings.vendorId, sizeof(record.vendor));
        lstrcpynA(record.product, settings.productId, sizeof(record.product));
        lstrcpynA(record.serial, disk.serial, sizeof(record.serial));
        record.savedTable = disk.zones;
        record.newLayout = job.zones;
        record.phase = kCopySaving;
        record.number = NextCopyNumber(folder);
        // The record before the copy's first byte, under a name no file has: a clock
        // set back can repeat a stamp, and nothing may overwrite a kept copy.
        char stamp[32] = {};
        app.MakeTimeStamp(stamp);
        CString path;
        for (int attempt = 0; attempt < 100 && !job.record.IsOpen(); ++attempt) {
            path = Numbered(folder + stamp, attempt) + ".";
            if (path.GetLength() + 3 >= static_cast<int>(sizeof(job.imagePath))) break;
            if (!job.record.Create(CopyRecordPath(path).c_str(), record) &&
                ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
        if (!job.record.IsOpen()) {
            ShowLines({Part(app, kMsgFormatFailed), Part(app, kMsgZoneImageFile),
                       Part(app, kMsgPrivateZoneUnchanged)},
                      MB_ICONERROR);
            job.stage = kStageSaveFailed;
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
        lstrcpynA(job.imagePath, path, sizeof(job.imagePath));
        if (!device.SaveZoneImage(settings.vendorId, settings.productId, disk.serial, disk.zones, path,
                                  FormatProgressProc, job.progressUser, &job.record)) {
            // Nothing was written to the disk: its private zone is as it was.
            ShowLines(
                {Part(app, kMsgFormatFailed), Cause(app, device.GetError()),
                 device.GetError() == kMsgZoneReadTwice ? CString() : Part(app, kMsgPrivateZoneUnchanged)},
                MB_ICONERROR);
            job.record.Close(true);
            job.stage = kStageSaveFailed;
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
        job.copyMadeNow = 1;
        job.stage = kStageCopyWaits;
    }

    MakeFsOptions options = {};
    options.bootOption = job.bootOption;
    options.clusterFlag = 1;
    CString bootFolder;
    if (options.bootOption) {
        options.secondBootOption = job.bootType;
        CopyFileList boot;
        if (!app.GetCopyFileList(CopyFileList::kBoot, job.bootType, boot, &bootFolder) ||
            bootFolder.IsEmpty())
            options.bootOption = 0;
        else
            options.bootFolder = bootFolder;
    }
    if (!options.bootOption) options.bootFolder = "";

    static_assert(QV_MAX_SECURITY_FILES == kMaxSecurityFiles, "the template's file slots");
    std::vector<char> securityPaths(kMaxSecurityFiles * MAX_PATH, 0);
    if (HasZoneOfType(job.zones, QV_ZONE_SECURITY)) {
        CopyFileList security;
        if (!app.GetCopyFileList(CopyFileList::kSecurity, 255, security, nullptr))
            return EndFailed(job, {Part(app, kMsgCopyFileList), Cause(app, app.GetError())}, false);
        const int count = security.count < kMaxSecurityFiles ? security.count : kMaxSecurityFiles;
        options.securityFileCount = static_cast<unsigned char>(count);
        for (int i = 0; i < count; ++i) {
            char* slot = &securityPaths[i * MAX_PATH];
            lstrcpynA(slot, security.paths[i], MAX_PATH);
            options.securityFiles[i] = slot;
        }
    }

    int capacity = 0;
    if (!device.GetTotalCap(capacity))
        return EndFailed(job, {Part(app, kMsgCapacityFailed), Cause(app, device.GetError())}, false);

    // The last checks, with the disk held: the disk in the slot is the one the user
    // chose and, when a copy waits, the copy's disk; the copy is whole and fits.
    const bool copyWaits = job.stage == kStageCopyWaits && keepsPrivate;
    char serialNow[65] = {};
    ZoneInfoTable tableNow = {};
    if (!device.QueryDiskNow(serialNow, tableNow))
        return EndFailed(job, {Part(app, kMsgFormatFailed), Cause(app, device.GetError())}, false);
    if (strncmp(serialNow, disk.serial, 64) != 0 ||
        (copyWaits && !IsDiskOfCopy(job.record.Current(), serialNow, tableNow, job.offeredTable)))
        return EndFailed(job, {Part(app, kMsgFormatFailed), Part(app, kMsgOtherDiskInSlot)}, false);
    if (copyWaits) {
        if (const int refused = CheckHeldCopy(job)) {
            if (refused == kMsgZoneImageDamaged && SetDamagedCopyAside(job))
                return EndFailed(job,
                                 {Part(app, kMsgFormatFailed),
                                  PartWithName(app, kMsgCopiesSetAside, "Temp\\" + CString(kSetAsideFolder)) +
                                      "\n" + ShortName(job.imagePath).Mid(5),
                                  job.resetOwed ? CString() : Part(app, kMsgPrivateZoneUnchanged)},
                                 false);
            return EndFailed(job, {Part(app, kMsgFormatFailed), Cause(app, refused)}, false);
        }
        // Written and flushed before the first destructive command: when this fails,
        // nothing goes to the disk.
        CopyRecord begun = job.record.Current();
        begun.phase = kCopyFormatBegun;
        begun.newLayout = job.zones;
        if (!job.record.Write(begun))
            return EndFailed(job, {Part(app, kMsgFormatFailed), Part(app, kMsgZoneImageFile)}, false);
        job.stage = kStageFormatBegun;
    }

    // While a copy waits, the disk keeps its old configuration until the
    // private zones are back: the reset comes after the restore.
    bool layoutWritten = false, touched = false;
    SetProgressPhase(saveSpan, checkSpan);
    PostProgress(job, saveSpan);
    const bool formatted = device.Format(options, job.zones, job.passwords, copyWaits, job.fullFormat,
                                         FormatProgressProc, job.progressUser, &layoutWritten, &touched);
    const int formatError = formatted ? 0 : device.GetError();
    if (copyWaits && layoutWritten) job.resetOwed = 1;
    job.backupStale = formatted && device.GetError() == kMsgBackupStale;
    // A format that failed after writing the new zone table still gets its
    // private zones back; before that, the disk is as it was and the copy waits.
    if (!formatted && !(layoutWritten && copyWaits))
        return EndFailed(job, {Part(app, kMsgFormatFailed), Cause(app, formatError)}, touched);

    SetProgressPhase(saveSpan + checkSpan, restoreSpan);
    PostProgress(job, saveSpan + checkSpan);
    if (copyWaits) {
        // Into the table the format wrote: the selected disk's table is the
        // old layout until the disk is selected again.
        ZoneInfoTable written = device.GetWrittenZoneTable();
        const CopyRecord checked = job.record.Current();
        if (!device.RestoreZoneImage(settings.vendorId, settings.productId, disk.serial, written,
                                     job.imagePath, FormatProgressProc, job.progressUser, &checked)) {
            // The watch shows one box: the cause, what is kept, Retry or Cancel.
            job.error = device.GetError();
            job.stage = kStageRestoreFailed;
            return EndJob(job, 0, 0);
        }
        // The record says the data are back before the copy goes: a job ended here
        // leaves a record that lets the next start remove the rest.
        job.record.SetPhase(kCopyRestored);
        if (job.copyHold != INVALID_HANDLE_VALUE) JournalFiles().close(job.copyHold);
        job.copyHold = INVALID_HANDLE_VALUE;
        JournalFiles().remove(job.imagePath);
        job.stage = kStageRestored;
        const bool reset = device.ResetSelected();
        if (reset) job.resetOwed = 0;
        job.record.SetPhase(kCopyDone);
        job.record.Close(true);
        if (!reset) {
            app.ShowMessage(kMsgFormatFailed, device.GetError(), MB_ICONERROR);
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
    }
    if (formatError) {
        app.ShowMessage(kMsgFormatFailed, formatError, MB_ICONERROR);
        return EndJob(job, 0, static_cast<UINT>(-1));
    }
    PostProgress(job, kProgressScale);
    return EndJob(job, 1, 0);
}

}  // namespace

UINT __cdecl FormatJobThread(LPVOID param) {
    FormatJob& job = *static_cast<FormatJob*>(param);
    // Every path ends in EndJob, an exception's too: the window must see the job end,
    // and the copy and the disk get what the stage owes.
    try {
        return RunFormatJob(job);
    } catch (...) {
        try {
            return EndFailed(job, {Part(*job.app, kMsgFormatFailed)});
        } catch (...) {
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
    }
}

// ---------------------------------------------------------------------------
// The main window's side

// The main window builds its control before it knows whether an application
// runs (tests build windows without one): without it, no job starts.
CFormatJobControl::CFormatJobControl(CTollvaneApp* app)
    : app(app), device(app ? &app->GetDeviceManager() : nullptr) {}

int CFormatJobControl::FindZoneBackup(CString& path, CString& date) {
    offerUnchecked = offerOldRecord = offerPending = offerOtherDisk = false;
    char dir[MAX_PATH + 1] = {};
    if (!app->GetProgramDir(dir)) return 0;
    const CString folder = CString(dir) + "Temp\\";
    RemoveLoneRecords(folder);
    AppSettings settings;
    app->GetSettings(settings);
    SelectedDeviceInfo disk;
    device->GetDeviceInfo(disk);
    CString best;
    CopyJudgement bestJudged;
    // Each kind of file is named in one box after the search.
    std::vector<CString> unreadable, setAside, removed;
    for (const CString& file : CopiesIn(folder)) {
        const CopyJudgement judged = JudgeCopy(file, settings, disk);
        if (judged.held) continue;
        switch (judged.verdict) {
            case CopyVerdict::kNotOfDisk:
                continue;
            case CopyVerdict::kUnreadable:
                unreadable.push_back(file);
                continue;
            case CopyVerdict::kDone:
                DeleteZoneImage(file);
                continue;
            case CopyVerdict::kNeedless:
                DeleteZoneImage(file);
                removed.push_back(file);
                continue;
            case CopyVerdict::kSetAside:
                if (SetAside(folder, file)) setAside.push_back(file);
                continue;
            case CopyVerdict::kAskTheDisk:
                // The sweep could not tell that the disk holds its data: the disk may need it.
            case CopyVerdict::kOffered:
                break;
        }
        if (best.IsEmpty() || judged.Before(bestJudged)) {
            best = file;
            bestJudged = judged;
        }
    }
    if (!removed.empty()) ShowImageFiles(kMsgCopyNotNeededRemoved, removed, MB_ICONINFORMATION);
    if (!setAside.empty()) {
        CString text = PartWithName(*app, kMsgCopiesSetAside, "Temp\\" + CString(kSetAsideFolder));
        ShowFiles(text, setAside, MB_ICONWARNING);
    }
    if (!unreadable.empty()) ShowUnreadableImages(unreadable);
    if (best.IsEmpty()) {
        app->SetError(kMsgNoZoneBackup);
        return 0;
    }
    path = best;
    offerUnchecked = !bestJudged.recorded;
    offerOldRecord = bestJudged.oldRecord;
    offerPending = bestJudged.pending;
    offerOtherDisk = bestJudged.otherDisk;
    const char* stamp = bestJudged.stamp;
    date.Format("%.4s/%.2s/%.2s %.2s:%.2s", stamp, stamp + 4, stamp + 6, stamp + 8, stamp + 10);
    return 1;
}

void CFormatJobControl::AnnouncePendingCopy() {
    char dir[MAX_PATH + 1] = {};
    if (!app || !app->GetProgramDir(dir)) return;
    AppSettings settings;
    app->GetSettings(settings);
    SelectedDeviceInfo disk;
    device->GetDeviceInfo(disk);
    if (!disk.serial[0]) return;
    CString pending;
    CopyJudgement pendingJudged;
    for (const CString& file : CopiesIn(CString(dir) + "Temp\\")) {
        const CopyJudgement judged = JudgeCopy(file, settings, disk);
        // Only a copy that can go back and that this disk may need is announced (an earlier
        // version's record keeps no journal: nothing tells that its disk needs it); the
        // others are told at Format.
        if (!judged.pending) continue;
        if (pending.IsEmpty() || judged.Before(pendingJudged)) {
            pending = file;
            pendingJudged = judged;
        }
    }
    if (pending.IsEmpty()) return;
    AfxMessageBox(PartWithName(*app, kMsgCopyPending, ShortName(pending)), MB_ICONWARNING);
}

// ---------------------------------------------------------------------------
// The sweep

UINT __cdecl CopySweepThread(LPVOID param) {
    CopySweep& sweep = *static_cast<CopySweep*>(param);
    try {
        for (const CString& copy : sweep.copies) {
            // The record is held while the disk is compared: a record that another program
            // holds is left alone, and no other program starts on this copy meanwhile.
            CCopyJournal record;
            if (!record.Open(CopyRecordPath(copy).c_str()) || record.Current().phase != kCopyFormatBegun ||
                !sweep.device->DiskHoldsZoneImage(copy))
                continue;
            // The copy first, then its record: a record never outlives its copy unnoticed.
            if (!JournalFiles().remove(copy)) continue;
            record.Close(true);
            sweep.removed.push_back(copy);
        }
    } catch (...) {
        // What was not compared stays: the announcement and Format tell of it.
    }
    sweep.device->Release();
    sweep.running.store(0, std::memory_order_release);
    return 0;
}

bool CFormatJobControl::StartCopySweep(bool arrived) {
    if (!app || !device || IsRunning() || IsSweeping()) return false;
    char dir[MAX_PATH + 1] = {};
    if (!app->GetProgramDir(dir)) return false;
    AppSettings settings;
    app->GetSettings(settings);
    SelectedDeviceInfo disk;
    device->GetDeviceInfo(disk);
    if (!disk.serial[0]) return false;
    sweep.copies.clear();
    sweep.removed.clear();
    if (arrived) sweep.compared.clear();
    for (const CString& file : CopiesIn(CString(dir) + "Temp\\")) {
        const CopyJudgement judged = JudgeCopy(file, settings, disk);
        if (!judged.held && judged.verdict == CopyVerdict::kAskTheDisk &&
            std::find(sweep.compared.begin(), sweep.compared.end(), file) == sweep.compared.end())
            sweep.copies.push_back(file);
    }
    if (sweep.copies.empty()) return false;
    sweep.device = device;
    return StartHeldThread(CopySweepThread, &sweep, sweep.running);
}

void CFormatJobControl::EndCopySweep() {
    if (IsSweeping()) return;
    if (device) device->Join();
    sweep.compared.insert(sweep.compared.end(), sweep.copies.begin(), sweep.copies.end());
    sweep.copies.clear();
    if (!sweep.removed.empty() && app)
        ShowImageFiles(kMsgCopyNotNeededRemoved, sweep.removed, MB_ICONINFORMATION);
    sweep.removed.clear();
}

void CFormatJobControl::ShowUnreadableImages(const std::vector<CString>& files) {
    ShowImageFiles(kMsgZoneImageUnreadable, files, MB_ICONERROR);
}

void CFormatJobControl::ShowImageFiles(unsigned message, const std::vector<CString>& files, UINT style) {
    ShowFiles(Part(*app, message), files, style);
}

// The text, then the files by name, a few of them at most.
void CFormatJobControl::ShowFiles(const CString& lead, const std::vector<CString>& files, UINT style) {
    const size_t kNamesShown = 10;
    CString text = lead + "\n";
    for (size_t i = 0; i < files.size() && i < kNamesShown; ++i) {
        const int slash = files[i].ReverseFind('\\');
        text += "\n" + files[i].Mid(slash + 1);
    }
    if (files.size() > kNamesShown) text += "\n...";
    AfxMessageBox(text, style);
}

bool CFormatJobControl::OfferZoneBackup() {
    backupPath.Empty();
    backupDate.Empty();
    offerAnswer = 0;
    plannedImageZones = 0;
    if (!app || !FindZoneBackup(backupPath, backupDate)) return false;
    // The one question: its answer decides what the format dialog lays out and
    // whether the copy goes back. It gives the copy's date, says when the copy
    // cannot be checked and when the disk still has a private zone the copy would
    // replace (No is then the default), and what No and Cancel do. A copy whose
    // format began on this disk holds the data the disk lost: whatever private zone
    // the disk shows now holds only part of them, so Yes stays the default there.
    SelectedDeviceInfo disk;
    device->GetDeviceInfo(disk);
    const bool replaces = HasZoneOfType(disk.zones, QV_ZONE_PRIVATE);
    CString text =
        Part(*app, kMsgZoneBackupFound) + "\n" + PartWithName(*app, kMsgZoneBackupDate, backupDate);
    if (offerOldRecord)
        text += "\n" + Part(*app, kMsgCopyNoJournal);
    else if (offerUnchecked)
        text += "\n" + Part(*app, kMsgCopyUnchecked);
    if (offerOtherDisk) text += "\n" + Part(*app, kMsgCopyOtherDisk);
    if (replaces) text += "\n" + Part(*app, kMsgZoneBackupReplaces);
    text += "\n" + PartWithName(*app, kMsgOfferAnswers, "Temp\\" + CString(kSetAsideFolder));
    // A disk that may not be the copy's gets No as the default, whatever it holds.
    const bool noByDefault = offerOtherDisk || (replaces && !offerPending);
    const UINT style = MB_YESNOCANCEL | MB_ICONQUESTION | (noByDefault ? MB_DEFBUTTON2 : 0);
    offerAnswer = AfxMessageBox(text, style);
    offeredTable = disk.zones;
    return true;
}

bool CFormatJobControl::PlanImageZones(ZoneInfoTable& zones) {
    plannedImageZones = 0;
    if (!app || !OfferAccepted()) return true;
    ZoneInfoTable planned = zones;
    int added = 0;
    const int refused = AddImageZones(planned, &added);
    if (refused) {
        app->ShowMessage(refused, kMsgNothingWrittenCopyKept, MB_ICONERROR);
        return false;
    }
    zones = planned;
    plannedImageZones = added;
    return true;
}

int CFormatJobControl::AddImageZones(ZoneInfoTable& zones, int* added) {
    if (added) *added = 0;
    int count = zones.count < 0 ? 0 : (zones.count > QV_MAX_ZONES ? QV_MAX_ZONES : zones.count);
    ZoneImageHeader header = {};
    long long length = 0;
    if (!ReadZoneCopyHeader(backupPath, header, length)) return kMsgZoneImageUnreadable;
    // The layout keeps private zones of its own: the image goes back into them, and
    // each of its zones must fit the one it goes into.
    if (HasZoneOfType(zones, QV_ZONE_PRIVATE)) return ValidateZoneCopy(header, length, &zones);
    if (const int refused = ValidateZoneCopy(header, length)) return refused;
    // Each zone at the size it had: zone sizes are whole allocation units
    // already, so the table keeps them as they are. The room is taken from
    // the last zone laid out.
    const unsigned long long kMB = 1024 * 1024;
    unsigned long long needed = 0;
    for (int k = 0; k < header.count; ++k)
        needed += static_cast<unsigned>(header.sizes[k]);
    if (count < 1 || count + header.count > QV_MAX_ZONES) return kMsgNoPrivateZone;
    ZoneInfoEntry& last = zones.zones[count - 1];
    // The zone that gives the room keeps at least a megabyte of its own.
    if (last.size < needed + kMB) return kMsgNoPrivateZone;
    last.size -= static_cast<unsigned>(needed);
    for (int k = 0; k < header.count; ++k) {
        ZoneInfoEntry& entry = zones.zones[count++];
        memset(&entry, 0, sizeof(entry));
        entry.type = QV_ZONE_PRIVATE;
        entry.size = static_cast<unsigned>(header.sizes[k]);
    }
    zones.count = count;
    if (added) *added = header.count;
    return 0;
}

bool CFormatJobControl::Prepare(ZoneInfoTable& zones, const ZonePasswordBlock* passwords, uint8_t bootOption,
                                int32_t bootType, bool fullFormat, HWND window, bool offered) {
    job.Clear();
    // The answer to the one question decides: the plan has the copy's zones (added
    // before the dialog, or here), and the copy goes back.
    const bool accepted = offered && OfferAccepted();
    if (accepted) {
        // Nothing is sent to the disk when the copy has nowhere to go: it stays for the next format.
        ZoneInfoTable planned = zones;
        const int refused = AddImageZones(planned);
        if (refused) {
            app->ShowMessage(refused, kMsgNothingWrittenCopyKept, MB_ICONERROR);
            return false;
        }
        // The job holds the copy's record from here to its end. A record that
        // another program holds, or that cannot be read, stops the command.
        const std::string record = CopyRecordPath(backupPath);
        uint32_t oldCrc = 0;
        unsigned long long oldLength = 0;
        const bool oldRecord = ReadOldCopyRecord(record.c_str(), oldCrc, oldLength);
        bool held = false;
        if (!oldRecord && ::GetFileAttributesA(record.c_str()) != INVALID_FILE_ATTRIBUTES) {
            held = job.record.Open(record.c_str());
        } else {
            // A copy without a journal gets one now. The job seals it with the CRC of the
            // bytes it holds, or checks it against the CRC and length an earlier version's
            // record gives (that line makes way for the journal).
            ZoneImageHeader header = {};
            long long length = 0;
            CopyRecord fresh;
            if (ReadZoneCopyHeader(backupPath, header, length)) {
                memcpy(fresh.vendor, header.vendor, sizeof(fresh.vendor) - 1);
                memcpy(fresh.product, header.product, sizeof(fresh.product) - 1);
                memcpy(fresh.serial, header.serial, sizeof(fresh.serial) - 1);
                // No table at the save is known: the record must never pass for a save's
                // own (whose disk, unchanged since, makes the copy needless), or a copy
                // without a record could be removed after all.
                fresh.savedTable = ZoneInfoTable();
                fresh.phase = kCopySaved;
                if (oldRecord) {
                    fresh.sealed = 1;
                    fresh.crc = oldCrc;
                    fresh.length = oldLength;
                }
                held = (!oldRecord || JournalFiles().remove(record.c_str())) &&
                       job.record.Create(record.c_str(), fresh);
                // The old line makes way only for a journal that was made: else it is put back.
                if (oldRecord && !held) WriteOldCopyRecord(record.c_str(), oldCrc, oldLength);
            }
        }
        if (!held) {
            app->ShowMessage(kMsgCopyInUse, kMsgNothingWrittenCopyKept, MB_ICONERROR);
            job.Clear();
            return false;
        }
        zones = planned;
    } else if (offered && offerAnswer == IDNO && !backupPath.IsEmpty()) {
        // No: the copy is set aside, named in the question, and the format goes on without it.
        char dir[MAX_PATH + 1] = {};
        if (app->GetProgramDir(dir)) SetAside(CString(dir) + "Temp\\", backupPath);
    }
    job.fullFormat = fullFormat ? 1 : 0;
    job.zones = zones;
    job.passwords = passwords;
    job.bootOption = bootOption;
    job.bootType = bootType;
    job.result = 1;
    job.progress = FormatProgressProc;
    job.owner = window;
    job.app = app;
    job.device = device;
    job.progressUser = FormatProgressUser(window);
    if (accepted) {
        job.stage = kStageCopyWaits;
        job.offeredTable = offeredTable;
        lstrcpynA(job.imagePath, backupPath, sizeof(job.imagePath));
    }
    job.running.store(1, std::memory_order_relaxed);
    return true;
}

bool CFormatJobControl::StartHeldThread(AFX_THREADPROC proc, LPVOID param, std::atomic<int32_t>& running) {
    running.store(1, std::memory_order_release);
    // The thread holds the disk from its first instruction: it is started
    // suspended, so that nothing of the window's thread slips in before. A thread
    // that cannot hold the disk never runs.
    if (CWinThread* thread = AfxBeginThread(proc, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED)) {
        if (!device || device->Hold(thread->m_hThread, thread->m_nThreadID)) {
            thread->ResumeThread();
            return true;
        }
        // The thread never ran: it is ended where it stands, suspended.
        ::TerminateThread(thread->m_hThread, static_cast<DWORD>(-1));
        ::WaitForSingleObject(thread->m_hThread, INFINITE);
    }
    running.store(0, std::memory_order_release);
    return false;
}

bool CFormatJobControl::Start() {
    if (!app) return false;
    app->DoWaitCursor(1);
    if (StartHeldThread(FormatJobThread, &job, job.running)) return true;
    // No thread: the watch sees the job ended and failed.
    job.result = 0;
    app->DoWaitCursor(-1);
    app->ShowMessage(kMsgFormatFailed, 0, MB_ICONERROR);
    return false;
}

void CFormatJobControl::PrepareRetry() {
    job.ClearFromStage();
    // The first run changed the disk: from here on the copy is one the disk needs,
    // never one this job may drop as needless.
    job.copyMadeNow = 0;
    job.stage = kStageCopyWaits;
    job.result = 1;
    job.progress = FormatProgressProc;
    job.progressUser = FormatProgressUser(job.owner);
}

bool CFormatJobControl::RetryFormatJob() {
    if (!app) return false;
    int protectedNow = 0;
    if (!device->IsWriteProtected(protectedNow)) {
        app->ShowMessage(kMsgDeviceQuery, device->GetError(), MB_ICONERROR);
        return false;
    }
    if (protectedNow) {
        app->ShowMessage(kMsgWriteProtected, 0, MB_ICONWARNING);
        return false;
    }
    PrepareRetry();
    return Start();
}

bool CFormatJobControl::GiveUpRestore(bool tell) {
    // The disk holds the new zone table without its reset: the reset is owed, to the job's
    // disk (another disk may have come in its place while the Retry box waited).
    const bool reset = !device || !job.device || MakeOwedReset(job, job.record.Current().serial);
    job.ReleaseCopy();
    if (!reset && tell && app) AfxMessageBox(Part(*app, kMsgDiskNotReset), MB_ICONWARNING);
    return reset;
}

void CFormatJobControl::VoidAnswer(bool atRetry) {
    if (!app) return;
    const bool restoreFailed = atRetry && job.stage == kStageRestoreFailed;
    CString kept, reset;
    if (restoreFailed)
        kept = PartWithName(*app, kMsgFormatCopyKept, ShortName(job.imagePath));
    else if (!backupPath.IsEmpty())
        kept = Part(*app, kMsgNothingWrittenCopyKept);
    // A failed restore is given up as after Cancel, its owed reset made or told here.
    if (restoreFailed && !GiveUpRestore(false)) reset = Part(*app, kMsgDiskNotReset);
    ShowLines({Part(*app, kMsgAnswerVoided), kept, reset}, MB_ICONWARNING);
    // No: answered before the disks changed, it sets nothing aside either.
    offerAnswer = IDCANCEL;
}

CFormatJobControl::WatchResult CFormatJobControl::Watch() {
    if (IsRunning()) return kStillRunning;
    // The thread has written its last word; it is joined before anything else asks the disk.
    if (device) device->Join();
    if (!app) {
        job.ReleaseCopy();
        return kFinished;
    }
    app->DoWaitCursor(-1);
    if (job.result == 1) {
        ShowCompleted();
    } else if (job.stage == kStageRestoreFailed) {
        // One box for the failure: what failed and why, what is kept where, and the choice.
        CString text = Part(*app, kMsgRestoreFailed);
        if (job.error) text += " " + Part(*app, static_cast<unsigned>(job.error));
        text += "\n" + PartWithName(*app, kMsgRestoreCopyKept, ShortName(job.imagePath)) + "\n\n" +
                Part(*app, kMsgRetryRestore);
        // The copy and its record stay held while the box waits: the retry is this job's.
        if (AfxMessageBox(text, MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY) return kRetry;
        GiveUpRestore();
    }
    job.ReleaseCopy();
    return kFinished;
}

void CFormatJobControl::ShowCompleted() {
    int os = 0;
    if (!app->GetOSVersion(os)) return;
    if (os == 98 && app->GetDeviceModel() == 5 && app->IsHighSpeed()) {
        AfxMessageBox(
            app->GetMessageText(kMsgFormatCompleted) + "\r\n" + app->GetMessageText(kMsgHighSpeedNote),
            MB_ICONINFORMATION);
        return;
    }
    if (job.backupStale)
        app->ShowMessage(kMsgFormatCompleted, kMsgBackupStale, MB_ICONEXCLAMATION);
    else
        app->ShowMessage(kMsgFormatCompleted, 0, MB_ICONINFORMATION);
}
