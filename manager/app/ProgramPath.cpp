#include "ProgramPath.h"

static CString g_programPath;

CString GetProgramPath() {
    if (!g_programPath.IsEmpty()) return g_programPath;
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return CString();
    return CString(path, static_cast<int>(n));
}

void SetProgramPath(LPCSTR path) {
    g_programPath = path ? path : "";
}

CString GetProgramDirectory() {
    CString path = GetProgramPath();
    if (path.IsEmpty()) return CString();
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(path, drive, dir, nullptr, nullptr);
    CString result;
    result.Format("%s%s", drive, dir);
    return result;
}
