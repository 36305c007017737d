#include "FormatJob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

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

// A header as a save writes it: a count the header can hold, no negative size.
bool IsValidHeader(const ZoneImageHeader& header) {
    if (header.count < 1 || header.count > 8) return false;
    for (int k = 0; k < header.count; ++k)
        if (header.sizes[k] < 0) return false;
    return true;
}

// The header's zones are all there: a count the header can hold, no negative
// size, and the file long enough for the data.
bool IsWholeImage(const ZoneImageHeader& header, const char* path) {
    if (header.count < 1 || header.count > 8) return false;
    long long sum = 0;
    for (int k = 0; k < header.count; ++k) {
        if (header.sizes[k] < 0) return false;
        sum += header.sizes[k];
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    const long long length = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return length >= static_cast<long long>(sizeof(ZoneImageHeader)) + sum;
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
    ClearFromImageState();
}

void FormatJob::ClearFromImageState() {
    imageState = kImageNone;
    restoreState = kRestoreNone;
    backupStale = 0;
    error = 0;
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

// The cause a device call left: a message's text, or the library's error word.
CString Cause(CTollvaneApp& app, int error) {
    if (!error) return CString();
    return Part(app, static_cast<unsigned>(error));
}

// One box: the lines given, empty ones left out.
int ShowLines(std::initializer_list<CString> lines, UINT style) {
    CString text;
    for (const CString& line : lines) {
        if (line.IsEmpty()) continue;
        if (!text.IsEmpty()) text += "\n";
        text += line;
    }
    return AfxMessageBox(text, style);
}

}  // namespace

// The slot-by-slot check of a copy against a layout, as the restore makes it: slot k
// goes into the k-th zone from the layout's first private zone. 0 when it fits.
int ImageFitsLayout(const ZoneImageHeader& header, const ZoneInfoTable& zones) {
    if (header.count < 1 || header.count > 8) return kMsgZoneImageUnreadable;
    int first = -1;
    for (int i = 0; i < zones.count && i < QV_MAX_ZONES && first < 0; ++i)
        if (zones.zones[i].type == QV_ZONE_PRIVATE) first = i;
    if (first < 0) return kMsgNoPrivateZone;
    for (int k = 0; k < header.count; ++k) {
        const int target = first + k;
        if (header.sizes[k] < 0) return kMsgZoneImageShort;
        if (target >= zones.count || target >= QV_MAX_ZONES || zones.zones[target].type != QV_ZONE_PRIVATE)
            return kMsgNoPrivateZone;
        if (zones.zones[target].size < static_cast<unsigned>(header.sizes[k])) return kMsgPrivateZoneSmall;
    }
    return 0;
}

UINT __cdecl FormatJobThread(LPVOID param) {
    FormatJob& job = *static_cast<FormatJob*>(param);
    CTollvaneApp& app = *job.app;
    CDeviceManager& device = *job.device;
    AppSettings settings;
    app.GetSettings(settings);
    SelectedDeviceInfo disk;
    device.GetDeviceInfo(disk);
    const bool keepsPrivate = HasZoneOfType(job.zones, QV_ZONE_PRIVATE);
    const bool saving =
        job.imageState == kImageNone && keepsPrivate && HasZoneOfType(disk.zones, QV_ZONE_PRIVATE);
    // A copy accepted at the question (or kept for a retry) waits to go back.
    const bool copyWaits = job.imageState == kImageWaiting && job.restoreState == kRestorePending;
    const bool restoring = keepsPrivate && (saving || copyWaits);
    // The bar's parts: the save reads the zones twice, the check walks the disk, the
    // restore writes and reads the zones back; the last steps end at 100.
    const unsigned saveSpan = saving ? 400 : 0;
    const unsigned restoreSpan = restoring ? 250 : 0;
    const unsigned checkSpan = 950 - saveSpan - restoreSpan;
    SetProgressPhase(0, saveSpan);
    PostProgress(job, 0);

    // The copy this job made: while nothing was written to the disk, the disk keeps
    // the data, and the copy goes when the job ends.
    bool madeNow = false;
    auto dropOwnCopy = [&] {
        if (!madeNow) return;
        DeleteZoneImage(job.imagePath);
        job.imageState = kImageNone;
        job.restoreState = kRestoreNone;
    };

    // Private zones to a file first. A disk without one has nothing to keep.
    if (saving) {
        char dir[MAX_PATH + 1] = {};
        if (!app.GetProgramDir(dir)) {
            app.ShowMessage(kMsgFormatFailed, kMsgNoProgramDir, MB_ICONERROR);
            job.restoreState = kRestoreSaveFailed;
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
        char stamp[32] = {};
        app.MakeTimeStamp(stamp);
        CString folder = CString(dir) + "Temp\\";
        CString path = folder + stamp + ".";
        ::CreateDirectoryA(folder, nullptr);
        job.imageState = kImageWaiting;
        if (path.GetLength() + 3 >= static_cast<int>(sizeof(job.imagePath))) {
            app.ShowMessage(kMsgFormatFailed, kMsgZoneImageFile, MB_ICONERROR);
            job.restoreState = kRestoreSaveFailed;
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
        if (!device.SaveZoneImage(settings.vendorId, settings.productId, disk.serial, disk.zones, path,
                                  FormatProgressProc, job.progressUser)) {
            // Nothing was written to the disk: its private zone is as it was.
            ShowLines(
                {Part(app, kMsgFormatFailed), Cause(app, device.GetError()),
                 device.GetError() == kMsgZoneReadTwice ? CString() : Part(app, kMsgPrivateZoneUnchanged)},
                MB_ICONERROR);
            job.restoreState = kRestoreSaveFailed;
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
        job.restoreState = kRestorePending;
        lstrcpynA(job.imagePath, path, sizeof(job.imagePath));
        madeNow = true;
    } else if (copyWaits && keepsPrivate) {
        // An accepted copy is checked before the first destructive command: a copy
        // that does not fit the layout, or that its record finds damaged, would be
        // lost data after the format.
        ZoneImageHeader header = {};
        int refused = 0;
        if (!device.ReadZoneImageHeader(header, job.imagePath))
            refused = kMsgZoneImageUnreadable;
        else
            refused = ImageFitsLayout(header, job.zones);
        if (!refused && CheckZoneImageRecord(job.imagePath) == kImageDamaged) refused = kMsgZoneImageDamaged;
        if (refused) {
            ShowLines({Part(app, kMsgFormatFailed), Cause(app, refused),
                       PartWithName(app, kMsgFormatCopyKept, ShortName(job.imagePath))},
                      MB_ICONERROR);
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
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
        if (!app.GetCopyFileList(CopyFileList::kSecurity, 255, security, nullptr)) {
            dropOwnCopy();
            app.ShowMessage(kMsgCopyFileList, app.GetError(), MB_ICONERROR);
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
        const int count = security.count < kMaxSecurityFiles ? security.count : kMaxSecurityFiles;
        options.securityFileCount = static_cast<unsigned char>(count);
        for (int i = 0; i < count; ++i) {
            char* slot = &securityPaths[i * MAX_PATH];
            lstrcpynA(slot, security.paths[i], MAX_PATH);
            options.securityFiles[i] = slot;
        }
    }

    int capacity = 0;
    if (!device.GetTotalCap(capacity)) {
        const int error = device.GetError();
        dropOwnCopy();
        app.ShowMessage(kMsgCapacityFailed, error, MB_ICONERROR);
        return EndJob(job, 0, static_cast<UINT>(-1));
    }

    // While an image waits, the disk keeps its old configuration until the
    // private zones are back: the reset comes after the restore.
    const bool imageWaits = job.imageState == kImageWaiting && job.restoreState == kRestorePending;
    bool layoutWritten = false, touched = false;
    SetProgressPhase(saveSpan, checkSpan);
    PostProgress(job, saveSpan);
    const bool formatted = device.Format(options, job.zones, job.passwords, imageWaits, job.fullFormat,
                                         FormatProgressProc, job.progressUser, &layoutWritten, &touched);
    const int formatError = formatted ? 0 : device.GetError();
    job.backupStale = formatted && device.GetError() == kMsgBackupStale;
    // A format that failed after writing the new zone table still gets its
    // private zones back; before that, the disk is as it was and the image waits.
    if (!formatted && !(layoutWritten && imageWaits)) {
        CString kept;
        if (madeNow && (!touched || device.DiskHoldsZoneImage(job.imagePath))) {
            // The disk still holds the private zone's data: the copy adds nothing.
            dropOwnCopy();
            kept = Part(app, kMsgPrivateZoneUnchanged);
        } else if (imageWaits) {
            kept = PartWithName(app, kMsgFormatCopyKept, ShortName(job.imagePath));
        }
        ShowLines({Part(app, kMsgFormatFailed), Cause(app, formatError), kept}, MB_ICONERROR);
        return EndJob(job, 0, static_cast<UINT>(-1));
    }

    SetProgressPhase(saveSpan + checkSpan, restoreSpan);
    PostProgress(job, saveSpan + checkSpan);
    if (imageWaits) {
        job.imageState = kImageFormatted;
        if (keepsPrivate) {
            // Into the table the format wrote: the selected disk's table is the
            // old layout until the disk is selected again.
            ZoneInfoTable written = device.GetWrittenZoneTable();
            if (!device.RestoreZoneImage(settings.vendorId, settings.productId, disk.serial, written,
                                         job.imagePath, FormatProgressProc, job.progressUser)) {
                // The watch shows one box: the cause, what is kept, Retry or Cancel.
                job.error = device.GetError();
                job.restoreState = kRestoreFailed;
                return EndJob(job, 0, 0);
            }
            job.restoreState = kRestoreDone;
            DeleteZoneImage(job.imagePath);
        }
        if (!device.ResetSelected()) {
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

// ---------------------------------------------------------------------------
// The main window's side

// The main window builds its control before it knows whether an application
// runs (tests build windows without one): without it, no job starts.
CFormatJobControl::CFormatJobControl(CTollvaneApp* app)
    : app(app), device(app ? &app->GetDeviceManager() : nullptr) {}

int CFormatJobControl::FindZoneBackup(CString& path, CString& date) {
    char dir[MAX_PATH + 1] = {};
    if (!app->GetProgramDir(dir)) return 0;
    const CString folder = CString(dir) + "Temp\\";
    std::vector<CString> files;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(folder + "*.*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            files.push_back(folder + found.cFileName);
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }

    AppSettings settings;
    app->GetSettings(settings);
    SelectedDeviceInfo disk;
    device->GetDeviceInfo(disk);
    CString best;
    char bestStamp[sizeof(ZoneImageHeader::timeStamp) + 1] = {};
    // One unreadable file must not hide a good image behind it: they are
    // named together in one box after the search.
    std::vector<CString> unreadable;
    std::vector<CString> damaged, removed;
    for (const CString& file : files) {
        // A copy's checksum record is no copy of its own.
        if (IsZoneImageRecord(file)) continue;
        ZoneImageHeader header = {};
        if (!device->ReadZoneImageHeader(header, file)) {
            unreadable.push_back(file);
            continue;
        }
        char vendor[9], product[17], serial[66], stamp[sizeof(bestStamp)];
        memcpy(vendor, header.vendor, 8);
        vendor[8] = 0;
        memcpy(product, header.product, 16);
        product[16] = 0;
        CopyField(serial, header.serial);
        CopyField(stamp, header.timeStamp);
        if (strcmp(vendor, settings.vendorId) != 0 || strcmp(product, settings.productId) != 0 ||
            strncmp(serial, disk.serial, 64) != 0)
            continue;
        const ZoneImageCheck check = CheckZoneImageRecord(file);
        if (!IsWholeImage(header, file)) {
            // A header no save writes: unreadable, as before.
            if (!IsValidHeader(header)) {
                unreadable.push_back(file);
                continue;
            }
            // A short copy without its record is what a save that was ended leaves:
            // the record comes last, and nothing is written to the disk before it.
            // The disk kept its data; the remains go.
            if (check == kImageNoRecord) {
                DeleteZoneImage(file);
                removed.push_back(file);
            } else {
                damaged.push_back(file);
            }
            continue;
        }
        // A copy that its record finds damaged is never offered: put back, it would
        // replace the private zone with wrong data.
        if (check == kImageDamaged) {
            damaged.push_back(file);
            continue;
        }
        if (best.IsEmpty() || strcmp(stamp, bestStamp) > 0) {
            best = file;
            memcpy(bestStamp, stamp, sizeof(bestStamp));
        }
    }
    if (!removed.empty()) ShowImageFiles(kMsgUnfinishedImageRemoved, removed, MB_ICONINFORMATION);
    if (!damaged.empty()) ShowImageFiles(kMsgZoneImageDamaged, damaged, MB_ICONWARNING);
    if (!unreadable.empty()) ShowUnreadableImages(unreadable);
    if (best.IsEmpty()) {
        app->SetError(kMsgNoZoneBackup);
        return 0;
    }
    path = best;
    date.Format("%.4s/%.2s/%.2s %.2s:%.2s", bestStamp, bestStamp + 4, bestStamp + 6, bestStamp + 8,
                bestStamp + 10);
    return 1;
}

void CFormatJobControl::ShowUnreadableImages(const std::vector<CString>& files) {
    ShowImageFiles(kMsgZoneImageUnreadable, files, MB_ICONERROR);
}

// The message's text, then the files by name, a few of them at most.
void CFormatJobControl::ShowImageFiles(unsigned message, const std::vector<CString>& files, UINT style) {
    const size_t kNamesShown = 10;
    CString text;
    CTollvaneApp::ExpandLineBreaks(text, app->GetMessageText(message));
    text += "\n";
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
    offerAccepted = false;
    plannedImageZones = 0;
    if (!app || !FindZoneBackup(backupPath, backupDate)) return false;
    // The one question: its answer decides what the format dialog lays out and
    // whether the copy goes back. It gives the copy's date and, when the disk still
    // has a private zone, says that the copy would replace its data (No is then the
    // default).
    SelectedDeviceInfo disk;
    device->GetDeviceInfo(disk);
    const bool replaces = HasZoneOfType(disk.zones, QV_ZONE_PRIVATE);
    CString text =
        Part(*app, kMsgZoneBackupFound) + "\n" + PartWithName(*app, kMsgZoneBackupDate, backupDate);
    if (replaces) text += "\n" + Part(*app, kMsgZoneBackupReplaces);
    const UINT style = MB_YESNO | MB_ICONQUESTION | (replaces ? MB_DEFBUTTON2 : 0);
    offerAccepted = AfxMessageBox(text, style) == IDYES;
    return true;
}

bool CFormatJobControl::PlanImageZones(ZoneInfoTable& zones) {
    plannedImageZones = 0;
    if (!app || !offerAccepted || backupPath.IsEmpty()) return true;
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
    if (!device->ReadZoneImageHeader(header, backupPath) || header.count < 1 || header.count > 8)
        return kMsgZoneImageUnreadable;
    // The layout keeps private zones of its own: the image goes back into them, and
    // each of its zones must fit the one it goes into.
    if (HasZoneOfType(zones, QV_ZONE_PRIVATE)) return ImageFitsLayout(header, zones);
    // Each zone at the size it had: zone sizes are whole allocation units
    // already, so the table keeps them as they are. The room is taken from
    // the last zone laid out.
    const unsigned long long kMB = 1024 * 1024;
    unsigned long long needed = 0;
    unsigned sizes[8] = {};
    for (int k = 0; k < header.count; ++k) {
        if (header.sizes[k] <= 0) return kMsgZoneImageShort;
        sizes[k] = static_cast<unsigned>(header.sizes[k]);
        needed += sizes[k];
    }
    if (count < 1 || count + header.count > QV_MAX_ZONES) return kMsgNoPrivateZone;
    ZoneInfoEntry& last = zones.zones[count - 1];
    // The zone that gives the room keeps at least a megabyte of its own.
    if (last.size < needed + kMB) return kMsgNoPrivateZone;
    last.size -= static_cast<unsigned>(needed);
    for (int k = 0; k < header.count; ++k) {
        ZoneInfoEntry& entry = zones.zones[count++];
        memset(&entry, 0, sizeof(entry));
        entry.type = QV_ZONE_PRIVATE;
        entry.size = sizes[k];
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
    const bool accepted = offered && offerAccepted && !backupPath.IsEmpty();
    if (accepted) {
        // Nothing is sent to the disk when the copy has nowhere to go: it stays for the next format.
        ZoneInfoTable planned = zones;
        const int refused = AddImageZones(planned);
        if (refused) {
            app->ShowMessage(refused, kMsgNothingWrittenCopyKept, MB_ICONERROR);
            return false;
        }
        zones = planned;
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
        job.imageState = kImageWaiting;
        job.restoreState = kRestorePending;
        lstrcpynA(job.imagePath, backupPath, sizeof(job.imagePath));
    }
    job.running.store(1, std::memory_order_relaxed);
    return true;
}

bool CFormatJobControl::Start() {
    if (!app) return false;
    app->DoWaitCursor(1);
    job.running.store(1, std::memory_order_release);
    // The thread holds the disk from its first instruction: it is started
    // suspended, so that nothing of the window's thread slips in before.
    if (CWinThread* thread =
            AfxBeginThread(FormatJobThread, &job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED)) {
        if (device) device->Hold(thread->m_hThread, thread->m_nThreadID);
        thread->ResumeThread();
        return true;
    }
    // No thread: the watch sees the job ended and failed.
    job.result = 0;
    job.running.store(0, std::memory_order_release);
    app->DoWaitCursor(-1);
    app->ShowMessage(kMsgFormatFailed, 0, MB_ICONERROR);
    return false;
}

void CFormatJobControl::PrepareRetry() {
    job.ClearFromImageState();
    job.imageState = kImageWaiting;
    job.restoreState = kRestorePending;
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

void CFormatJobControl::GiveUpRestore() {
    if (device) device->ResetSelected();
}

CFormatJobControl::WatchResult CFormatJobControl::Watch() {
    if (IsRunning()) return kStillRunning;
    // The thread has written its last word; it is joined before anything else asks the disk.
    if (device) device->Join();
    if (!app) return kFinished;
    app->DoWaitCursor(-1);
    if (job.result == 1) {
        ShowCompleted();
    } else if (job.imageState == kImageFormatted && job.restoreState == kRestoreFailed) {
        // One box for the failure: what failed and why, what is kept where, and the choice.
        CString text = Part(*app, kMsgRestoreFailed);
        if (job.error) text += " " + Part(*app, static_cast<unsigned>(job.error));
        text += "\n" + PartWithName(*app, kMsgRestoreCopyKept, ShortName(job.imagePath)) + "\n\n" +
                Part(*app, kMsgRetryRestore);
        if (AfxMessageBox(text, MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY) return kRetry;
        GiveUpRestore();
    }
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
