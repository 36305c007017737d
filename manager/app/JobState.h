#pragma once
// What the manager is doing with its disk right now. The main window keeps
// one of these and everything that may start, change or end something reads
// it: the command buttons, the tray and context menus, Close and Exit, the
// device-change handler and the language and skin commands. It lives on the
// window's thread only; the job thread has its own word (FormatJob::running).
class CJobState {
public:
    enum Phase {
        kIdle,          // nothing runs: every command is the user's
        kRunning,       // the job thread works on the disk
        kSettling,      // the thread ended; its boxes and the reselect are pending
        kRetryPending,  // the user chose Retry; the second run starts shortly
    };

    Phase GetPhase() const { return phase; }
    void SetPhase(Phase next) { phase = next; }
    // From the start of a job until its last box is answered and the disk is selected again.
    bool IsJobActive() const { return phase != kIdle; }

    // One of the manager's own dialogs runs modally from the main window.
    bool IsDialogOpen() const { return dialogOpen; }
    void SetDialogOpen(bool open) { dialogOpen = open; }

    // A command may open a dialog or change the disk only when nothing else holds it.
    bool MayStartCommand() const { return phase == kIdle && !dialogOpen; }
    // The program may end (and unload the library) only without a job.
    bool MayEnd() const { return phase == kIdle; }

private:
    Phase phase = kIdle;
    bool dialogOpen = false;
};
