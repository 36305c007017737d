// The library's one road to the operating system.
//
// Every call that QrvlLibX makes into Windows goes through the seam in force, Os(). The shipped
// library binds it to Win32 (OsSeamWin32.h); the simulated variants bind it to the simulated
// disks; tests install fakes with SetOsSeam. Keeping every touch point here lets the whole library
// run under Wine, where SCSI pass-through to a real disk does not work, and lets a test see what
// reached the system.
//
// Each virtual keeps the argument list and result of the Win32 call it stands for, so a binding
// is a thin forwarder and a fake reads like the documentation of the call. Where the library only
// ever uses one form of a call (opening a volume, the two pass-through control codes, the
// administrator test) the seam names that form instead of the general call.
#pragma once

#include <windows.h>
#include <ntddscsi.h>
#include <setupapi.h>
#include <cfgmgr32.h>

class IOsSeam {
public:
    virtual ~IOsSeam() = default;

    // --- volumes ---
    // CreateFileA on "\\.\c:" with the drive letter for c, GENERIC_READ | GENERIC_WRITE,
    // FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING. INVALID_HANDLE_VALUE on failure.
    virtual HANDLE OpenVolume(char driveLetter) = 0;
    // CloseHandle on a handle from OpenVolume.
    virtual BOOL CloseVolume(HANDLE volume) = 0;

    // --- SCSI pass-through (DeviceIoControl on a volume handle) ---
    // IOCTL_SCSI_PASS_THROUGH. `request` starts a block of `length` bytes that serves as both the
    // input and the output buffer: the header, the sense area at SenseInfoOffset and the data area
    // at DataBufferOffset. As the system does, the binding writes back ScsiStatus, the sense bytes,
    // the data of a data-in command and DataTransferLength (the bytes actually moved).
    virtual BOOL ScsiPassThrough(HANDLE volume, SCSI_PASS_THROUGH* request, DWORD length,
                                 DWORD* bytesReturned) = 0;
    // IOCTL_SCSI_PASS_THROUGH_DIRECT. `request` starts a block of `length` bytes (header and sense
    // area); the data travel from or to request->DataBuffer. Same write-back as above.
    virtual BOOL ScsiPassThroughDirect(HANDLE volume, SCSI_PASS_THROUGH_DIRECT* request, DWORD length,
                                       DWORD* bytesReturned) = 0;

    // --- the drive list ---
    virtual DWORD GetLogicalDrives() = 0;
    virtual DWORD GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer) = 0;
    virtual UINT GetDriveTypeA(LPCSTR rootPath) = 0;

    // --- device enumeration: SetupAPI and the configuration manager ---
    virtual HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND parent,
                                          DWORD flags) = 0;
    virtual BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data) = 0;
    virtual BOOL SetupDiGetDeviceInfoListDetailA(HDEVINFO set, PSP_DEVINFO_LIST_DETAIL_DATA_A detail) = 0;
    virtual BOOL SetupDiSetClassInstallParamsA(HDEVINFO set, PSP_DEVINFO_DATA data,
                                               PSP_CLASSINSTALL_HEADER params, DWORD paramsSize) = 0;
    virtual BOOL SetupDiCallClassInstaller(DI_FUNCTION function, HDEVINFO set, PSP_DEVINFO_DATA data) = 0;
    virtual BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) = 0;
    virtual CONFIGRET CM_Get_Device_ID_ExA(DEVINST instance, PCHAR buffer, ULONG bufferLength, ULONG flags,
                                           HMACHINE machine) = 0;

    // --- registry reads of the listings (read only; the library writes no registry value) ---
    virtual LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) = 0;
    virtual LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                  LPDWORD dataLength) = 0;
    virtual LONG RegCloseKey(HKEY key) = 0;

    // --- the system ---
    // Takes OSVERSIONINFOA or OSVERSIONINFOEXA, told apart by dwOSVersionInfoSize as in Win32.
    virtual BOOL GetVersionExA(LPOSVERSIONINFOA info) = 0;
    // True when the process token holds the built-in Administrators group (group attributes are
    // not examined).
    virtual bool IsUserAdministrator() = 0;
    virtual UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
    // WaitForSingleObject on an event of the library's own (an ASPI request that completes by
    // event). A seam may answer at once, so that a test of a request that never completes does not
    // wait out its time-out. Not pure: the default waits as the system does.
    virtual DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
        return ::WaitForSingleObject(object, milliseconds);
    }

    // --- modules loaded at run time (the ASPI layer, SetupAPI, the configuration manager) ---
    virtual HMODULE LoadLibraryA(LPCSTR fileName) = 0;
    virtual FARPROC GetProcAddress(HMODULE module, LPCSTR procName) = 0;
    virtual BOOL FreeLibrary(HMODULE module) = 0;

    // --- the user and the shell ---
    virtual int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) = 0;
    virtual void SHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2) = 0;
    virtual HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                                    LPCSTR directory, INT showCommand) = 0;
};

// The seam in force: the one installed by SetOsSeam, else the platform seam of this binary
// (created on first use and kept for the life of the process).
IOsSeam& Os();

// Installs a seam (tests, the simulator); nullptr restores the platform seam. The caller keeps
// ownership and keeps the object alive while it is installed.
void SetOsSeam(IOsSeam* seam);

// Defined exactly once per binary by its binding: OsSeamWin32.cpp in the shipped library, the
// simulator's binding in the simulated variants. Returns a new object owned by the caller.
IOsSeam* CreatePlatformSeam();
