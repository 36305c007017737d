/*
 * Answers message boxes without showing them: Proc hands the arguments of a box to the current
 * recorder, which notes them and returns a prepared answer at once. The constructor makes a
 * recorder current and the destructor withdraws it. The recorded boxes and the answers share one
 * critical section, so a box may come from another thread while the test reads or waits.
 */
#include "qvtest/msgbox.h"

#include "qvtest/pump.h"

namespace qvtest {

namespace {
MessageBoxRecorder* volatile g_current = nullptr;
}

MessageBoxRecorder::MessageBoxRecorder() {
    InitializeCriticalSection(&lock_);
    g_current = this;
}

MessageBoxRecorder::~MessageBoxRecorder() {
    // A later recorder may have taken over by now, and its registration must stay.
    if (g_current == this) g_current = nullptr;
    DeleteCriticalSection(&lock_);
}

int MessageBoxRecorder::Proc(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    MessageBoxRecorder* recorder = g_current;
    // A box after the recorder is gone must not block a test run either.
    return recorder ? recorder->Record(hWndOwner, lpszText, lpszCaption, nType) : IDOK;
}

int MessageBoxRecorder::Record(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    RecordedBox box;
    box.owner = hWndOwner;
    box.text = lpszText ? lpszText : "";
    box.caption = lpszCaption ? lpszCaption : "";
    box.type = nType;
    box.threadId = GetCurrentThreadId();
    EnterCriticalSection(&lock_);
    boxes_.push_back(box);
    int answer = defaultAnswer_;
    // Queued answers go first, one per box, then the default. Recording and answering under one
    // lock keeps the n-th box paired with the n-th answer.
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    LeaveCriticalSection(&lock_);
    return answer;
}

void MessageBoxRecorder::SetDefaultAnswer(int answer) {
    EnterCriticalSection(&lock_);
    defaultAnswer_ = answer;
    LeaveCriticalSection(&lock_);
}

void MessageBoxRecorder::QueueAnswer(int answer) {
    EnterCriticalSection(&lock_);
    answers_.push_back(answer);
    LeaveCriticalSection(&lock_);
}

std::vector<RecordedBox> MessageBoxRecorder::Boxes() const {
    EnterCriticalSection(&lock_);
    std::vector<RecordedBox> copy = boxes_;
    LeaveCriticalSection(&lock_);
    return copy;
}

size_t MessageBoxRecorder::Count() const {
    EnterCriticalSection(&lock_);
    const size_t n = boxes_.size();
    LeaveCriticalSection(&lock_);
    return n;
}

void MessageBoxRecorder::Clear() {
    EnterCriticalSection(&lock_);
    boxes_.clear();
    answers_.clear();
    LeaveCriticalSection(&lock_);
}

bool MessageBoxRecorder::WaitForCount(size_t n, DWORD timeoutMs) const {
    return PumpUntil([&] { return Count() >= n; }, timeoutMs);
}

}  // namespace qvtest
