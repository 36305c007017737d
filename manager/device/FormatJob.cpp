#include "FormatJob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
}

// ---------------------------------------------------------------------------
// Progress

int FormatProgressUser(HWND window) {
    return static_cast<int>(reinterpret_cast<INT_PTR>(window));
}

void CALLBACK FormatProgressProc(int user, unsigned position, unsigned total) {
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(user));
    // A full queue drops one step of the bar, never the job.
    if (window) ::PostMessageA(window, WM_FORMAT_PROGRESS, position, total);
}

// ---------------------------------------------------------------------------
// The worker thread

UINT __cdecl FormatJobThread(LPVOID param) {
    FormatJob& job = *static_cast<FormatJob*>(param);
    CTollvaneApp& app = *job.app;
    CDeviceManager& device = *job.device;
    AppSettings settings;
    app.GetSettings(settings);
    SelectedDeviceInfo disk;
    device.GetDeviceInfo(disk);
    const bool keepsPrivate = HasZoneOfType(job.zones, QV_ZONE_PRIVATE);

    // Private zones to a file first. A disk without one has nothing to keep.
    if (job.imageState == kImageNone && keepsPrivate && HasZoneOfType(disk.zones, QV_ZONE_PRIVATE)) {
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
        if (path.GetLength() >= static_cast<int>(sizeof(job.imagePath))) {
            app.ShowMessage(kMsgFormatFailed, kMsgZoneImageFile, MB_ICONERROR);
            job.restoreState = kRestoreSaveFailed;
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
        if (!device.SaveZoneImage(settings.vendorId, settings.productId, disk.serial, disk.zones, path)) {
            app.ShowMessage(kMsgFormatFailed, device.GetError(), MB_ICONERROR);
            job.restoreState = kRestoreSaveFailed;
            return EndJob(job, 0, static_cast<UINT>(-1));
        }
        job.restoreState = kRestorePending;
        lstrcpynA(job.imagePath, path, sizeof(job.imagePath));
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
        app.ShowMessage(kMsgCapacityFailed, device.GetError(), MB_ICONERROR);
        return EndJob(job, 0, static_cast<UINT>(-1));
    }

    // While an image waits, the disk keeps its old configuration until the
    // private zones are back: the reset comes after the restore.
    const bool imageWaits = job.imageState == kImageWaiting && job.restoreState == kRestorePending;
    bool layoutWritten = false;
    const bool formatted = device.Format(options, job.zones, job.passwords, imageWaits, job.fullFormat,
                                         job.progress, job.progressUser, &layoutWritten);
    const int formatError = formatted ? 0 : device.GetError();
    job.backupStale = formatted && device.GetError() == kMsgBackupStale;
    // A format that failed after writing the new zone table still gets its
    // private zones back; before that, the disk is as it was and the image waits.
    if (!formatted && !(layoutWritten && imageWaits)) {
        app.ShowMessage(kMsgFormatFailed, formatError, MB_ICONERROR);
        return EndJob(job, 0, static_cast<UINT>(-1));
    }

    if (imageWaits) {
        job.imageState = kImageFormatted;
        if (keepsPrivate) {
            // Into the table the format wrote: the selected disk's table is the
            // old layout until the disk is selected again.
            ZoneInfoTable written = device.GetWrittenZoneTable();
            if (!device.RestoreZoneImage(settings.vendorId, settings.productId, disk.serial, written,
                                         job.imagePath)) {
                app.ShowMessage(kMsgRestoreFailed, device.GetError(), MB_ICONERROR);
                job.restoreState = kRestoreFailed;
                return EndJob(job, 0, 0);
            }
            job.restoreState = kRestoreDone;
            ::DeleteFileA(job.imagePath);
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
    for (const CString& file : files) {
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
        // An image of this disk that lost its data would erase the private
        // zone if restored: it is named and never offered.
        if (!IsWholeImage(header, file)) {
            unreadable.push_back(file);
            continue;
        }
        if (best.IsEmpty() || strcmp(stamp, bestStamp) > 0) {
            best = file;
            memcpy(bestStamp, stamp, sizeof(bestStamp));
        }
    }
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

// The message's text, then the files by name, a few of them at most.
void CFormatJobControl::ShowUnreadableImages(const std::vector<CString>& files) {
    const size_t kNamesShown = 10;
    CString text;
    CTollvaneApp::ExpandLineBreaks(text, app->GetMessageText(kMsgZoneImageUnreadable));
    text += "\n";
    for (size_t i = 0; i < files.size() && i < kNamesShown; ++i) {
        const int slash = files[i].ReverseFind('\\');
        text += "\n" + files[i].Mid(slash + 1);
    }
    if (files.size() > kNamesShown) text += "\n...";
    AfxMessageBox(text, MB_ICONERROR);
}

bool CFormatJobControl::OfferZoneBackup() {
    backupPath.Empty();
    backupDate.Empty();
    offerAccepted = false;
    plannedImageZones = 0;
    if (!app || !FindZoneBackup(backupPath, backupDate)) return false;
    // The second question decides the restore; this answer decides what the
    // format dialog lays out.
    offerAccepted =
        app->ShowMessage(kMsgZoneBackupFound, app->GetError(), MB_YESNO | MB_ICONINFORMATION) == IDYES;
    return true;
}

bool CFormatJobControl::PlanImageZones(ZoneInfoTable& zones) {
    plannedImageZones = 0;
    if (!app || !offerAccepted || backupPath.IsEmpty()) return true;
    ZoneInfoTable planned = zones;
    int added = 0;
    if (!AddImageZones(planned, &added)) {
        app->ShowMessage(kMsgNoPrivateZone, 0, MB_ICONERROR);
        return false;
    }
    zones = planned;
    plannedImageZones = added;
    return true;
}

void CFormatJobControl::DropPlannedImageZones(ZoneInfoTable& zones) {
    const int count = zones.count < 0 ? 0 : (zones.count > QV_MAX_ZONES ? QV_MAX_ZONES : zones.count);
    const int dropped = plannedImageZones;
    plannedImageZones = 0;
    // Only a plan that still ends in them, with a zone before them to take the room.
    if (dropped < 1 || count <= dropped) return;
    unsigned long long room = 0;
    for (int k = count - dropped; k < count; ++k) {
        if (zones.zones[k].type != QV_ZONE_PRIVATE) return;
        room += zones.zones[k].size;
    }
    ZoneInfoEntry& last = zones.zones[count - dropped - 1];
    if (last.type == QV_ZONE_PRIVATE) return;
    // The format fits the zone before the end to the disk's capacity.
    const unsigned long long grown = last.size + room;
    last.size = grown > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(grown);
    for (int k = count - dropped; k < count; ++k)
        memset(&zones.zones[k], 0, sizeof(zones.zones[k]));
    zones.count = count - dropped;
}

bool CFormatJobControl::AddImageZones(ZoneInfoTable& zones, int* added) {
    if (added) *added = 0;
    int count = zones.count < 0 ? 0 : (zones.count > QV_MAX_ZONES ? QV_MAX_ZONES : zones.count);
    // The layout keeps private zones of its own: the image goes back into them.
    if (HasZoneOfType(zones, QV_ZONE_PRIVATE)) return true;
    ZoneImageHeader header = {};
    if (!device->ReadZoneImageHeader(header, backupPath) || header.count < 1 || header.count > 8)
        return false;
    // Each zone at the size it had: zone sizes are whole allocation units
    // already, so the table keeps them as they are. The room is taken from
    // the last zone laid out.
    const unsigned long long kMB = 1024 * 1024;
    unsigned long long needed = 0;
    unsigned sizes[8] = {};
    for (int k = 0; k < header.count; ++k) {
        if (header.sizes[k] <= 0) return false;
        sizes[k] = static_cast<unsigned>(header.sizes[k]);
        needed += sizes[k];
    }
    if (count < 1 || count + header.count > QV_MAX_ZONES) return false;
    ZoneInfoEntry& last = zones.zones[count - 1];
    // The zone that gives the room keeps at least a megabyte of its own.
    if (last.size < needed + kMB) return false;
    last.size -= static_cast<unsigned>(needed);
    for (int k = 0; k < header.count; ++k) {
        ZoneInfoEntry& entry = zones.zones[count++];
        memset(&entry, 0, sizeof(entry));
        entry.type = QV_ZONE_PRIVATE;
        entry.size = sizes[k];
    }
    zones.count = count;
    if (added) *added = header.count;
    return true;
}

bool CFormatJobControl::Prepare(ZoneInfoTable& zones, const ZonePasswordBlock* passwords, uint8_t bootOption,
                                int32_t bootType, bool fullFormat, HWND window, bool offered) {
    job.Clear();
    bool accepted = false;
    if (offered && app->ShowMessage(kMsgZoneBackupFound, 0, MB_YESNO | MB_ICONINFORMATION) == IDYES) {
        // Nothing is sent to the disk when the image has nowhere to go: it stays for the next format.
        ZoneInfoTable planned = zones;
        if (!AddImageZones(planned)) {
            app->ShowMessage(kMsgNoPrivateZone, 0, MB_ICONERROR);
            return false;
        }
        zones = planned;
        accepted = true;
    } else if (offered) {
        // Declined: the layout the user saw without the image's zones.
        DropPlannedImageZones(zones);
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
        if (app->ShowMessage(kMsgRetryRestore, 0, MB_RETRYCANCEL | MB_ICONINFORMATION) == IDRETRY)
            return kRetry;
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
