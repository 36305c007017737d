#pragma once
// Finding and answering the modal dialogs that rows open, from inside their
// message loops.
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "qvtest/drive.h"

namespace pgtest {

// A visible dialog ("#32770") of this thread, by title when one is given.
inline HWND FindThreadDialog(const char* title = nullptr) {
    for (HWND hwnd : qvtest::ThreadWindows()) {
        char cls[16] = {}, text[128] = {};
        ::GetClassNameA(hwnd, cls, sizeof(cls));
        ::GetWindowTextA(hwnd, text, sizeof(text));
        if (std::strcmp(cls, "#32770") == 0 && ::IsWindowVisible(hwnd) &&
            (!title || std::strcmp(text, title) == 0))
            return hwnd;
    }
    return nullptr;
}

// Once the dialog shows, runs the action on it; whatever stays open is
// cancelled so that no test waits on a dialog.
inline void AnswerDialog(const char* title, std::function<void(HWND)> action) {
    qvtest::RunWhen([title] { return FindThreadDialog(title) != nullptr; },
                    [title, action] {
                        HWND dlg = FindThreadDialog(title);
                        if (!dlg) return;
                        action(dlg);
                        if (::IsWindow(dlg) && ::IsWindowVisible(dlg)) ::PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
                    });
}

// Types a name into the system's file dialog (its file-name box) and accepts it.
inline void TypeFileName(HWND dlg, const char* name) {
    HWND box = ::GetDlgItem(dlg, 0x47C);
    if (!box) box = ::GetDlgItem(dlg, 0x480);
    ::SetWindowTextA(box, name);
    ::PostMessageA(dlg, WM_COMMAND, IDOK, 0);
}

// Answers the next file dialog with a name; no name cancels.
inline void AnswerFileDialog(const char* name) {
    AnswerDialog(nullptr, [name](HWND dlg) {
        if (name) TypeFileName(dlg, name);
        else
            ::PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    });
}

inline void ClickButton(HWND dlg, int id) {
    ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, id)));
}

inline void ChooseEntry(HWND dlg, int id, const char* text) {
    HWND combo = ::GetDlgItem(dlg, id);
    const LRESULT index = ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    ::SendMessageA(combo, CB_SETCURSEL, index, 0);
    ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

}  // namespace pgtest
