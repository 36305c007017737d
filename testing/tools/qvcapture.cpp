// qvcapture TITLE FILE.bmp [TIMEOUT_MS]
// Waits for a visible dialog window (class "#32770") of any process whose
// title starts with TITLE, lets it paint, waits while another window of its
// program lies over it (a splash, say), and saves it as a 24-bit BMP.
// Exit code 0 when saved, 1 when no such window came up in time or the file
// cannot be written, 2 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qvtest/capture.h"

namespace {

struct Search {
    const char* title;
    HWND found;
};

BOOL CALLBACK Visit(HWND hwnd, LPARAM param) {
    Search* search = reinterpret_cast<Search*>(param);
    char className[64] = {}, title[256] = {};
    ::GetClassNameA(hwnd, className, sizeof(className));
    ::GetWindowTextA(hwnd, title, sizeof(title));
    if (::IsWindowVisible(hwnd) && !::IsIconic(hwnd) && std::strcmp(className, "#32770") == 0 &&
        std::strncmp(title, search->title, std::strlen(search->title)) == 0) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Whether a visible top-level window of the same program overlaps hwnd.
struct Cover {
    HWND hwnd;
    DWORD pid;
    RECT rect;
    bool covered;
};

BOOL CALLBACK VisitCover(HWND hwnd, LPARAM param) {
    Cover* cover = reinterpret_cast<Cover*>(param);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    RECT rect, overlap;
    if (hwnd != cover->hwnd && pid == cover->pid && ::IsWindowVisible(hwnd) && ::GetWindowRect(hwnd, &rect) &&
        ::IntersectRect(&overlap, &rect, &cover->rect)) {
        cover->covered = true;
        return FALSE;
    }
    return TRUE;
}

bool Covered(HWND hwnd) {
    Cover cover = {hwnd, 0, {}, false};
    ::GetWindowThreadProcessId(hwnd, &cover.pid);
    ::GetWindowRect(hwnd, &cover.rect);
    ::EnumWindows(VisitCover, reinterpret_cast<LPARAM>(&cover));
    return cover.covered;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: qvcapture TITLE FILE.bmp [TIMEOUT_MS]\n");
        return 2;
    }
    const DWORD timeout = argc == 4 ? static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)) : 30000;
    Search search = {argv[1], nullptr};
    const DWORD start = ::GetTickCount();
    while (!search.found && ::GetTickCount() - start < timeout) {
        ::EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
        if (!search.found) ::Sleep(100);
    }
    if (!search.found) {
        std::fprintf(stderr, "qvcapture: no window \"%s\" came up\n", argv[1]);
        return 1;
    }
    // The window's first paint follows its showing.
    ::Sleep(1000);
    while (Covered(search.found) && ::GetTickCount() - start < timeout)
        ::Sleep(100);
    ::RedrawWindow(search.found, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    ::Sleep(300);
    if (!qvtest::SaveBmp(qvtest::CaptureWindow(search.found), argv[2])) {
        std::fprintf(stderr, "qvcapture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
