#include "LoginApp.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "BoundedPath.h"
#include "LoginDlg.h"
#include "TrailerLayout.h"

BEGIN_MESSAGE_MAP(CLoginApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

BOOL CLoginApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();

    char windowsDir[kPathSize] = {};
    char ownPath[kPathSize] = {};
    const UINT dirLength = ::GetWindowsDirectoryA(windowsDir, sizeof(windowsDir));
    const DWORD pathLength = ::GetModuleFileNameA(nullptr, ownPath, sizeof(ownPath));
    // A path that does not fit is no path to work with.
    if (dirLength == 0 || dirLength >= sizeof(windowsDir) || pathLength == 0 || pathLength >= sizeof(ownPath))
        return FALSE;

    if (!m_lpCmdLine || !m_lpCmdLine[0])
        StartTempCopy(windowsDir, ownPath);
    else
        RunDialog(ownPath);
    return FALSE;
}

void CLoginApp::StartTempCopy(const char* windowsDir, const char* ownPath) {
    // Only a program in the root folder of a removable drive copies itself.
    char folder[kPathSize] = {};
    std::strcpy(folder, ownPath);
    char* lastSlash = std::strrchr(folder, '\\');
    if (!lastSlash) return;
    lastSlash[1] = 0;
    const bool root = std::strlen(folder) == 3 && folder[1] == ':';
    if (!root || ::GetDriveTypeA(folder) != DRIVE_REMOVABLE) return;
    folder[2] = 0;  // the drive argument, "E:"

    char workDir[kPathSize];
    char target[kPathSize];
    if (!FormatPath(workDir, "%s\\temp\\", windowsDir) ||
        !FormatPath(target, "%s\\temp\\%c%s", windowsDir, ownPath[0], "Kestrune.exe"))
        return;
    // Start only what was just copied: a file that merely has the name (an
    // older copy, or one put there by someone else) is not ours to run.
    if (!::CopyFileA(ownPath, target, FALSE)) return;
    ::ShellExecuteA(nullptr, "open", target, folder, workDir, SW_SHOWNORMAL);
}

void CLoginApp::RunDialog(const char* ownPath) {
    HANDLE mutex = ::CreateMutexA(nullptr, TRUE, m_lpCmdLine);
    if (::GetLastError() == ERROR_ALREADY_EXISTS) return;

    CFile file;
    if (!file.Open(ownPath, CFile::modeRead | CFile::shareDenyNone)) {
        AfxMessageBox("Invalid File Name", MB_ICONSTOP);
        return;
    }
    unsigned char vendor[kTrailerVendorSize + 1] = {};
    unsigned char product[kTrailerProductSize + 1] = {};
    if (file.GetLength() >= kShortTrailerSize) {
        file.Seek(-static_cast<LONG>(kShortTrailerSize), CFile::end);
        file.Read(vendor, kTrailerVendorSize);
        file.Read(product, kTrailerProductSize);
    }
    file.Close();

    CLoginDlg dlg(m_lpCmdLine);
    m_pMainWnd = &dlg;
    std::memset(dlg.vendorId, 0, sizeof(dlg.vendorId));
    std::memset(dlg.productId, 0, sizeof(dlg.productId));
    // An all-zero field deciphers to an empty text: an identity no disk has.
    const std::string vendorText = DecipherTrailerField(vendor, kTrailerVendorSize);
    const std::string productText = DecipherTrailerField(product, kTrailerProductSize);
    std::strncpy(dlg.vendorId, vendorText.c_str(), kTrailerVendorSize);
    std::strncpy(dlg.productId, productText.c_str(), kTrailerProductSize);
    dlg.DoModal();

    if (mutex) ::ReleaseMutex(mutex);
    m_pMainWnd = nullptr;
}
