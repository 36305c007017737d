// A disk's autorun program for the manager's arrival tests: appends the folder
// it was started in, one line per start, to its own path with ".txt" added.
#include <windows.h>

#include <cstdio>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char self[MAX_PATH] = {}, folder[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    ::GetCurrentDirectoryA(MAX_PATH, folder);
    FILE* out = std::fopen((std::string(self) + ".txt").c_str(), "a");
    if (!out) return 1;
    std::fprintf(out, "%s\n", folder);
    return std::fclose(out) == 0 ? 0 : 1;
}
