#pragma once
// The system libraries the programs bind on first use instead of importing
// them: a program starts without them and all they bring along. Each is loaded
// once for the program's life (a worker thread and the window's thread may ask
// at the same time); NULL where the system lacks it.
#include <windows.h>

HMODULE Shell32Library();
HMODULE ComDlg32Library();
HMODULE Ole32Library();
HMODULE OleAut32Library();

// An entry point of such a library: NULL when the library or the entry is missing.
template <class Proc>
Proc LibraryEntry(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Proc>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}
