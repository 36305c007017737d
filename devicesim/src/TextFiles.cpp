#include "TextFiles.h"

#include <windows.h>

namespace qvsim {

bool ReadTextFile(const std::string& path, std::string* out) {
    out->clear();
    // Shared for deletion too, so that a writer can rename a new file over this one meanwhile.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got)
        out->append(buf, got);
    CloseHandle(h);
    return true;
}

}  // namespace qvsim
