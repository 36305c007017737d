#pragma once
// The format job: re-partitions and formats the selected disk on a worker
// thread while the main window keeps pumping messages. Private zones survive
// it: their contents go to a zone image file in Temp\ first, come back into
// the new layout afterwards, and the file goes only once they are back.
#include <afxwin.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "DeviceManager.h"
#include "JournalFiles.h"

class CTollvaneApp;

// The job's news to the window it was given: the disk check's position as
// wParam and its total as lParam. Only that window's thread sets its controls.
const UINT WM_FORMAT_PROGRESS = WM_APP + 1;
// Posted to the main window when the selected disk is there anew (at start, at its
// arrival): a copy its private zone needs is announced.
const UINT WM_PENDING_COPY = WM_APP + 9;

// Where a job stands with the private zones' copy. Each stage owes, when the job
// ends there, what the table in FormatJob.cpp says: the copy kept or removed,
// the disk's reset, and the words of the box.
enum FormatStage : int32_t {
    kStageNoCopy = 0,         // no copy in this job: a format alone
    kStageSaveFailed = 1,     // the save failed; nothing was sent to the disk
    kStageCopyWaits = 2,      // a copy (saved now or accepted) waits; nothing destructive was sent
    kStageFormatBegun = 3,    // the copy checked, its record says so; the disk may change from here on
    kStageRestoreFailed = 4,  // the format ran and the restore failed: the copy is kept, Retry offered
    kStageRestored = 5,       // the copy's data are back on the disk and the copy is gone
};

// The record the user-interface thread fills before the job starts and the
// job thread writes while it runs. It has no lock: the thread stores
// `running` = 0 last (release), and the watch reads the other fields only
// after it has loaded `running` = 0 (acquire).
struct FormatJob {
    std::atomic<int32_t> running{0};
    int32_t result = 0;
    uint8_t bootOption = 0;
    int32_t bootType = 0;
    int32_t fullFormat = 0;
    ZoneInfoTable zones = {};
    // The window that receives the job's progress.
    HWND owner = nullptr;
    const ZonePasswordBlock* passwords = nullptr;
    CheckDiskProgressProc progress = nullptr;
    char imagePath[260] = {};
    int32_t stage = kStageNoCopy;
    // The copy was saved by this job (not accepted from an earlier one).
    int32_t copyMadeNow = 0;
    // The disk holds a zone table written without the reset that makes the system
    // see it: whatever ends the job, the reset is made (see FormatJob.cpp).
    int32_t resetOwed = 0;
    // The disk's zone table when the user accepted the copy: a disk the copy may go to.
    ZoneInfoTable offeredTable = {};
    // The format stands, but a security zone's backup copy kept the old password: told with
    // the completion.
    int32_t backupStale = 0;
    // The device's error when the restore failed: the watch's box names it.
    int32_t error = 0;

    // Where the job works: the application (settings, texts, boxes) and its disk.
    CTollvaneApp* app = nullptr;
    CDeviceManager* device = nullptr;
    // The progress procedure's user value (see FormatProgressUser).
    int progressUser = 0;

    // Everything back to an idle job.
    void Clear();
    // The stage and everything after it, for a retry that keeps the plan.
    void ClearFromStage();
    // The copy's record and the copy itself, held by the job from its check to its
    // end: other programs may read them, not change or delete them.
    CCopyJournal record;
    HANDLE copyHold = INVALID_HANDLE_VALUE;
    // The copy and its record let go, at the job's end.
    void ReleaseCopy();
};

// The worker thread's procedure; its parameter is the FormatJob.
UINT __cdecl FormatJobThread(LPVOID param);

// The comparison of copies with the disk they were saved from, on a thread that holds the
// disk: a copy whose format began while the disk still shows the zone table of its save
// goes when the disk still holds every byte of it (the format stopped before it changed
// anything). Filled by the window's thread before the thread starts; read back by it only
// after `running` is 0 (release/acquire, as FormatJob).
struct CopySweep {
    std::atomic<int32_t> running{0};
    CDeviceManager* device = nullptr;
    std::vector<CString> copies;   // to compare
    std::vector<CString> removed;  // the disk held their data: removed with their records
    // Compared since the disk was last heard arriving (or the program started): the disk
    // keeps what it held then, so Format does not compare them again.
    std::vector<CString> compared;
};
UINT __cdecl CopySweepThread(LPVOID param);

// The progress procedure handed to the disk check. It runs on the library's
// own progress thread (and on the job thread) and only posts
// WM_FORMAT_PROGRESS to the window named by `user`.
void CALLBACK FormatProgressProc(int user, unsigned position, unsigned total);
// The library passes a 32-bit user value; a window handle fits in it on
// 64-bit Windows too (handles are 32-bit values sign-extended). 0: no window.
int FormatProgressUser(HWND window);

// What the main window does around the job: offer a left-behind image,
// start the thread, watch it end, report, retry a failed restore. The window
// keeps one of these and plugs its timers and buttons around it.
class CFormatJobControl {
public:
    // How a job that the watch saw end went on.
    enum WatchResult {
        kStillRunning,  // the thread runs; nothing was done
        kFinished,      // reported; the window enables its buttons and reselects the disk
        kRetry,         // the user chose to retry the restore: start RetryFormatJob
    };

    explicit CFormatJobControl(CTollvaneApp* app);
    ~CFormatJobControl() = default;
    CFormatJobControl(const CFormatJobControl&) = delete;
    CFormatJobControl& operator=(const CFormatJobControl&) = delete;

    // Looks in Temp\ for the newest image of the selected disk: 1 with its path
    // and its date as "yyyy/mm/dd hh:mm", else 0.
    // Files it cannot use (unreadable, or an image of this disk that lost
    // data) are named together in one box.
    int FindZoneBackup(CString& path, CString& date);
    // When a copy in Temp\ holds what the selected disk's private zone may lack (its
    // format began, or its record cannot be read), one box says so, where the copy is,
    // and that Format offers it. It reads headers and records only.
    void AnnouncePendingCopy();
    // Clears the backup texts and, when an image waits, asks the one question
    // (16584 with the copy's date, whether it can be checked, 16693 when the disk
    // still has a private zone the copy would replace, and what each answer does).
    // Yes puts the copy back, No sets it aside when the job is prepared, Cancel
    // ends the command.
    bool OfferZoneBackup();
    bool OfferCancelled() const { return offerAnswer == IDCANCEL; }
    // Before the format dialog opens: when the user answered 16584
    // Yes, the layout the dialog starts from gets the image's private zones
    // (see AddImageZones), so that its zone bar shows the room they take.
    // False, with a box, when they cannot fit: the command ends there, before
    // anything is sent to the disk, and the image stays.
    bool PlanImageZones(ZoneInfoTable& zones);
    // Fills the job from the plan the user accepted; `window` receives its
    // progress. When the offered image was accepted, the plan gets its private
    // zones where it has none yet, and its own private zones must hold the
    // image's. False, with a box, when they do not fit: nothing may start then,
    // and the image stays.
    bool Prepare(ZoneInfoTable& zones, const ZonePasswordBlock* passwords, uint8_t bootOption,
                 int32_t bootType, bool fullFormat, HWND window, bool offered);
    // Wait cursor on and the thread started. False (with a box) when no thread
    // could be started; the job then counts as ended and failed.
    bool Start();
    // The second format and restore from the kept image, after the user chose
    // Retry. False when the disk refused it (write-protected, or its state
    // unreadable; a box said so): the caller then goes on as after Cancel.
    bool RetryFormatJob();
    // After a failed restore that is not retried: the disk skipped its reset
    // for the restore, so it is reset now (the job's disk only), and the image stays for the
    // next format. False when the reset is still owed; `tell` says so in a box.
    bool GiveUpRestore(bool tell = true);
    // A disk plugged in or taken out while the offer or (`atRetry`) the Retry box waited:
    // one box says that the answer no longer holds, that nothing was sent and where the
    // copy is. A failed restore is then given up as after Cancel.
    void VoidAnswer(bool atRetry);
    // One tick of the job watch.
    WatchResult Watch();

    // When a copy of the selected disk can be judged only by the disk's data (its format
    // began, and the disk still shows the table of its save), a thread that holds the disk
    // compares them (see CopySweep). False when there is nothing to compare or no thread
    // could hold the disk: what is left is told as it stands. `arrived`: the disk is there
    // anew (at start, at its arrival), and every such copy is compared again.
    bool StartCopySweep(bool arrived);
    bool IsSweeping() const { return sweep.running.load(std::memory_order_acquire) != 0; }
    // After the sweep's thread ended: joined, and the copies it removed named in one box.
    void EndCopySweep();

    bool IsRunning() const { return job.running.load(std::memory_order_acquire) != 0; }
    const FormatJob& Job() const { return job; }
    const CString& BackupPath() const { return backupPath; }
    const CString& BackupDate() const { return backupDate; }

private:
    bool OfferAccepted() const { return offerAnswer == IDYES && !backupPath.IsEmpty(); }
    void ShowUnreadableImages(const std::vector<CString>& files);
    void ShowImageFiles(unsigned message, const std::vector<CString>& files, UINT style);
    void ShowFiles(const CString& lead, const std::vector<CString>& files, UINT style);
    // A thread started suspended, given the disk, then run; `running` is 1 while it runs.
    // False when it could not be started or could not hold the disk (it never ran then).
    bool StartHeldThread(AFX_THREADPROC proc, LPVOID param, std::atomic<int32_t>& running);
    // An accepted image whose private zones the layout lacks: they are
    // appended at the sizes the image records, the room taken from the last
    // zone. A layout with private zones of its own must fit each of the
    // image's zones into them. 0 when it fits, else the message that says why.
    int AddImageZones(ZoneInfoTable& zones, int* added = nullptr);
    void ShowCompleted();
    void PrepareRetry();

    CTollvaneApp* app;
    CDeviceManager* device;
    FormatJob job;
    CopySweep sweep;
    CString backupPath;
    CString backupDate;
    // The answer to 16584 (IDYES, IDNO, IDCANCEL; 0 before it is asked).
    int offerAnswer = 0;
    // The offered copy has no record to be checked by; its record says the disk needs it.
    bool offerUnchecked = false;
    // The offered copy has an earlier version's record: its CRC and length, no journal.
    bool offerOldRecord = false;
    bool offerPending = false;
    // The disk cannot be told apart from the offered copy's disk (see CopyJudgement).
    bool offerOtherDisk = false;
    // The disk's table when the question was answered.
    ZoneInfoTable offeredTable = {};
    // How many private zones PlanImageZones appended for the image.
    int plannedImageZones = 0;
};
