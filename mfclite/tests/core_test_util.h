#pragma once
// Small helpers shared by the class library's tests.
#include <afxwin.h>

#include <string>
#include <vector>

#include "qvtest/afxmsgbox.h"

namespace coretest {

// What the handlers under test did, in order; each test clears it first.
inline std::vector<std::string> g_log;

// A visible top-level window of a library-registered class.
inline BOOL CreatePopup(CWnd& wnd, LPCSTR title = "core test", int x = 50, int y = 50, int cx = 240,
                        int cy = 160) {
    return wnd.CreateEx(0,
                        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                        title, WS_POPUP | WS_VISIBLE | WS_CAPTION, x, y, cx, cy, nullptr, nullptr);
}

// Routes every message box of the library into a recorder for the life of the object.
using RecordedBoxes = qvtest::AfxRecordedBoxes;

}  // namespace coretest
