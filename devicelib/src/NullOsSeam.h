// A seam on which every touch point fails at once and nothing reaches the system: no volume
// opens, no device or drive is listed, no registry key exists, Sleep returns at once, a wait
// returns at once with the object's state and message boxes answer IDOK unseen. Fakes derive
// from it and override only the calls they observe.
#pragma once

#include "OsSeam.h"

class CNullOsSeam : public IOsSeam {
public:
    HANDLE OpenVolume(char) override { return INVALID_HANDLE_VALUE; }
    BOOL CloseVolume(HANDLE) override { return FALSE; }
    BOOL ScsiPassThrough(HANDLE, SCSI_PASS_THROUGH*, DWORD, DWORD*) override { return FALSE; }
    BOOL ScsiPassThroughDirect(HANDLE, SCSI_PASS_THROUGH_DIRECT*, DWORD, DWORD*) override { return FALSE; }
    DWORD GetLogicalDrives() override { return 0; }
    DWORD GetLogicalDriveStringsA(DWORD, LPSTR) override { return 0; }
    UINT GetDriveTypeA(LPCSTR) override { return DRIVE_NO_ROOT_DIR; }
    HDEVINFO SetupDiGetClassDevsA(const GUID*, PCSTR, HWND, DWORD) override { return INVALID_HANDLE_VALUE; }
    BOOL SetupDiEnumDeviceInfo(HDEVINFO, DWORD, PSP_DEVINFO_DATA) override { return FALSE; }
    BOOL SetupDiGetDeviceInfoListDetailA(HDEVINFO, PSP_DEVINFO_LIST_DETAIL_DATA_A) override { return FALSE; }
    BOOL SetupDiSetClassInstallParamsA(HDEVINFO, PSP_DEVINFO_DATA, PSP_CLASSINSTALL_HEADER, DWORD) override {
        return FALSE;
    }
    BOOL SetupDiCallClassInstaller(DI_FUNCTION, HDEVINFO, PSP_DEVINFO_DATA) override { return FALSE; }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO) override { return FALSE; }
    CONFIGRET CM_Get_Device_ID_ExA(DEVINST, PCHAR, ULONG, ULONG, HMACHINE) override { return CR_FAILURE; }
    LONG RegOpenKeyExA(HKEY, LPCSTR, DWORD, REGSAM, PHKEY) override { return ERROR_FILE_NOT_FOUND; }
    LONG RegQueryValueExA(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) override {
        return ERROR_FILE_NOT_FOUND;
    }
    LONG RegCloseKey(HKEY) override { return ERROR_INVALID_HANDLE; }
    BOOL GetVersionExA(LPOSVERSIONINFOA) override { return FALSE; }
    bool IsUserAdministrator() override { return false; }
    UINT GetWindowsDirectoryA(LPSTR, UINT) override { return 0; }
    void Sleep(DWORD) override {}
    DWORD WaitForSingleObject(HANDLE object, DWORD) override { return ::WaitForSingleObject(object, 0); }
    HMODULE LoadLibraryA(LPCSTR) override { return nullptr; }
    FARPROC GetProcAddress(HMODULE, LPCSTR) override { return nullptr; }
    BOOL FreeLibrary(HMODULE) override { return FALSE; }
    int MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) override { return IDOK; }
    void SHChangeNotify(LONG, UINT, LPCVOID, LPCVOID) override {}
    HINSTANCE ShellExecuteA(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) override {
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_FNF));
    }
};
