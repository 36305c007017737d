/*
 * Writes or removes a .lnk file through the shell's COM objects. UpdateDesktopShortcut finds the
 * desktop folder and the description and hands both to CreateDesktopShortcut, which derives the
 * link's name, target and working folder from the running program's path. Creating and deleting
 * build the same link path, so a delete finds what a create made as long as the program file keeps
 * its name.
 */
#include "DesktopShortcut.h"

#include <mfclite/olecalls.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>

#include "ProgramPath.h"
#include "ShellCalls.h"
#include "TollvaneApp.h"

int UpdateDesktopShortcut(BOOL create) {
    LPITEMIDLIST pidl = nullptr;
    if (FAILED(ShellGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &pidl))) return 0;
    // Only the success of the lookup matters here; the shell allocated the list, so it is freed at
    // once.
    ComTaskMemFree(pidl);
    char desktop[MAX_PATH] = {};
    if (!ShellGetSpecialFolderPath(nullptr, desktop, CSIDL_DESKTOP, FALSE)) return 0;
    // The shortcut's description is the program's name, as the tray shows it.
    const CTollvaneApp* pApp = CTollvaneApp::GetInstance();
    const CString name =
        pApp && !pApp->GetAppName().IsEmpty() ? pApp->GetAppName() : CString(AfxGetAppName());
    // Folder and link name are later joined without a separator, hence the backslash.
    CreateDesktopShortcut(create, CString(desktop) + "\\", "", name);
    return 1;
}

void CreateDesktopShortcut(BOOL create, LPCSTR folder, LPCSTR arguments, LPCSTR description) {
    CString dir = folder ? folder : "";
    if (dir.IsEmpty()) {
        const char* profile = getenv("USERPROFILE");
        dir = CString(profile ? profile : "") + "\\Desktop\\";
    }
    const CString target = GetProgramPath();
    char drive[_MAX_DRIVE] = {}, directory[_MAX_DIR] = {}, name[_MAX_FNAME] = {};
    _splitpath(target, drive, directory, name, nullptr);
    CString workDir = CString(drive) + directory;
    if (workDir.GetLength() > 0 && workDir[workDir.GetLength() - 1] == '\\')
        workDir = workDir.Left(workDir.GetLength() - 1);
    CString quoted;
    quoted.Format("%c%s%c", '"', static_cast<LPCSTR>(workDir), '"');
    CString link;
    link.Format("%s%s.lnk", static_cast<LPCSTR>(dir), name);

    if (!create) {
        ::DeleteFileA(link);
        return;
    }
    const HRESULT init = ComInitialize();
    IShellLinkA* shellLink = nullptr;
    if (SUCCEEDED(ComCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&shellLink)))) {
        shellLink->SetPath(target);
        shellLink->SetArguments(arguments ? arguments : "");
        shellLink->SetDescription(description ? description : "");
        shellLink->SetWorkingDirectory(quoted);
        IPersistFile* file = nullptr;
        if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            WCHAR wide[MAX_PATH] = {};
            ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, link, -1, wide, MAX_PATH);
            file->Save(wide, TRUE);
            file->Release();
        }
        shellLink->Release();
    }
    // Only a successful initialise is balanced, including S_FALSE for a thread that was already
    // initialised; after a failure there is no count to give back.
    if (SUCCEEDED(init)) ComUninitialize();
}
