#pragma once
// A top-level window of ours for the grid's tests: controls created in it
// get their notifications and owner-draw messages reflected, and it keeps
// what the grid sends it.
#include <windows.h>

#include <richedit.h>

#include <vector>

#include "afxwin.h"

namespace pgtest {

struct HostMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class Host : public CWnd {
public:
    Host() {
        CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE)),
                 "grid test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 520, 420, nullptr, nullptr);
    }
    ~Host() override {
        if (m_hWnd) DestroyWindow();
    }

    // Messages in [WM_USER + 1000, WM_USER + 1005] as they arrived.
    std::vector<HostMessage> reports;
    // The fonts that Apply sent, copied during the call.
    std::vector<LOGFONT> appliedFonts;
    std::vector<CHARFORMATA> appliedFormats;
    // Apply with a CHARFORMATA (the dialog's option 0x100).
    bool applyCarriesCharFormat = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER + 1000 && message <= WM_USER + 1005) {
            reports.push_back({message, wParam, lParam});
            if (message == WM_USER + 1000) {
                if (applyCarriesCharFormat)
                    appliedFormats.push_back(*reinterpret_cast<const CHARFORMATA*>(lParam));
                else
                    appliedFonts.push_back(*reinterpret_cast<const LOGFONT*>(lParam));
                return 77;
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace pgtest
