#pragma once
// What the manager is doing with its disk right now. The main window keeps
// one of these and everything that may start, change or end something reads
// it: the command buttons, the tray and context menus, Close and Exit, the
// device-change handler, the write-protect poll and the language and skin
// commands. It lives on the window's thread only; the job thread has its own
// word (FormatJob::running).
#include <functional>

class CJobState {
public:
    enum Phase {
        kIdle,          // nothing runs: every command is the user's
        kRunning,       // the job thread works on the disk
        kSettling,      // the thread ended; its boxes and the reselect are pending
        kRetryPending,  // the user chose Retry; the second run starts shortly
        kSweeping,      // a thread compares the copies in Temp\ with the disk they were saved from
    };

    Phase GetPhase() const { return phase; }
    void SetPhase(Phase next) {
        phase = next;
        Changed();
    }
    // From the start of a job until its last box is answered and the disk is selected again.
    bool IsJobActive() const { return phase != kIdle; }

    // A modal loop of the window's thread runs: one of the manager's dialogs
    // or a message box. While it runs, the tray, the timers and posted
    // commands still reach the window, so every loop is counted here.
    bool IsModalOpen() const { return modalDepth > 0; }
    bool IsDialogOpen() const { return IsModalOpen(); }
    void EnterModal() {
        ++modalDepth;
        Changed();
    }
    void LeaveModal() {
        if (modalDepth > 0) --modalDepth;
        Changed();
    }

    // The user confirmed the exit: nothing starts any more.
    bool IsEnding() const { return ending; }
    void SetEnding(bool on) {
        ending = on;
        Changed();
    }

    // A command may open a dialog or change the disk only when nothing else holds it.
    bool MayStartCommand() const { return phase == kIdle && modalDepth == 0 && !ending; }
    // The program may end (and unload the library) only without a job.
    bool MayEnd() const { return phase == kIdle; }

    // Told after every change, so that what follows from the state (the poll,
    // the buttons) is derived again.
    void SetListener(std::function<void()> listener) { onChange = std::move(listener); }

private:
    void Changed() {
        if (onChange) onChange();
    }

    Phase phase = kIdle;
    int modalDepth = 0;
    bool ending = false;
    std::function<void()> onChange;
};

// One modal loop of the window's thread, counted in the job state for its
// whole run; nested loops unwind themselves in order.
class CModalScope {
public:
    explicit CModalScope(CJobState* state) : state(state) {
        if (state) state->EnterModal();
    }
    ~CModalScope() {
        if (state) state->LeaveModal();
    }
    CModalScope(const CModalScope&) = delete;
    CModalScope& operator=(const CModalScope&) = delete;

private:
    CJobState* state;
};
