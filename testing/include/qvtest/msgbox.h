#pragma once
// Records message boxes instead of showing them.
//
// Every program shows its boxes through one replaceable function; a test
// installs MessageBoxRecorder::Proc there (for the class library:
// AfxSetMessageBoxProc(&qvtest::MessageBoxRecorder::Proc)). Boxes from any
// thread are recorded; each gets the next queued answer, else the default one.
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

namespace qvtest {

struct RecordedBox {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    DWORD threadId = 0;
};

class MessageBoxRecorder {
public:
    // The newest recorder is the one Proc records into; at most one at a time.
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // The replacement message-box function.
    static int Proc(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);

    // The answer for boxes without a queued one (IDOK at first).
    void SetDefaultAnswer(int answer);
    void QueueAnswer(int answer);

    std::vector<RecordedBox> Boxes() const;
    size_t Count() const;
    void Clear();
    // Pumps this thread's messages until n boxes are recorded or the time is up.
    bool WaitForCount(size_t n, DWORD timeoutMs = 5000) const;

private:
    int Record(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);

    mutable CRITICAL_SECTION lock_;
    std::vector<RecordedBox> boxes_;
    std::deque<int> answers_;
    int defaultAnswer_ = IDOK;
};

}  // namespace qvtest
