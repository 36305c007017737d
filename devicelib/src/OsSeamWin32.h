// The OS seam bound to Win32: every touch point forwards to the system. The shipped library binds
// it (OsSeamWin32.cpp); the simulator's binding derives from it, answering what the simulated disks
// own and leaving the rest to Win32.
#pragma once

#include "OsSeam.h"

#include <shellapi.h>
#include <shlobj.h>

// Most calls pass straight to the Win32 function of the same name, with arguments and result
// unchanged. The SetupAPI and configuration manager calls instead go through a CLateBound member,
// which looks its function up on first use and remembers the outcome; those members are the only
// state the object holds. A volume handle from OpenVolume feeds the two pass-through calls and
// ends in CloseVolume. The administrator test is the one method that combines several system calls
// into an answer.
class COsSeamWin32 : public IOsSeam {
public:
    HANDLE OpenVolume(char driveLetter) override {
        char path[] = "\\\\.\\c:";
        // Index 4 is the placeholder letter: the unescaped text is \\.\c: and four characters
        // precede the c. With 'E' the path becomes \\.\E:, the volume itself and not its root
        // directory.
        path[4] = driveLetter;
        return ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    }
    BOOL CloseVolume(HANDLE volume) override { return ::CloseHandle(volume); }

    BOOL ScsiPassThrough(HANDLE volume, SCSI_PASS_THROUGH* request, DWORD length,
                         DWORD* bytesReturned) override {
        // The same block is passed as input and output, so status, sense bytes and data come back
        // in the caller's own memory. The null OVERLAPPED makes the call synchronous, which
        // matches a handle opened without FILE_FLAG_OVERLAPPED, and it requires bytesReturned to
        // be non-null.
        return ::DeviceIoControl(volume, IOCTL_SCSI_PASS_THROUGH, request, length, request, length,
                                 bytesReturned, nullptr);
    }
    BOOL ScsiPassThroughDirect(HANDLE volume, SCSI_PASS_THROUGH_DIRECT* request, DWORD length,
                               DWORD* bytesReturned) override {
        // Here length covers the header and sense area only. The data buffer lies outside the
        // block and must stay valid until the call returns.
        return ::DeviceIoControl(volume, IOCTL_SCSI_PASS_THROUGH_DIRECT, request, length, request, length,
                                 bytesReturned, nullptr);
    }

    DWORD GetLogicalDrives() override { return ::GetLogicalDrives(); }
    DWORD GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer) override {
        return ::GetLogicalDriveStringsA(bufferLength, buffer);
    }
    UINT GetDriveTypeA(LPCSTR rootPath) override { return ::GetDriveTypeA(rootPath); }

    HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND parent,
                                  DWORD flags) override {
        auto fn = m_getClassDevs.Get();
        // The fallback is INVALID_HANDLE_VALUE, not null, because that is how the real call
        // reports failure and what a caller tests for.
        return fn ? fn(classGuid, enumerator, parent, flags) : INVALID_HANDLE_VALUE;
    }
    BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data) override {
        auto fn = m_enumDeviceInfo.Get();
        return fn ? fn(set, index, data) : FALSE;
    }
    BOOL SetupDiGetDeviceInfoListDetailA(HDEVINFO set, PSP_DEVINFO_LIST_DETAIL_DATA_A detail) override {
        auto fn = m_listDetail.Get();
        return fn ? fn(set, detail) : FALSE;
    }
    BOOL SetupDiSetClassInstallParamsA(HDEVINFO set, PSP_DEVINFO_DATA data, PSP_CLASSINSTALL_HEADER params,
                                       DWORD paramsSize) override {
        auto fn = m_setInstallParams.Get();
        return fn ? fn(set, data, params, paramsSize) : FALSE;
    }
    BOOL SetupDiCallClassInstaller(DI_FUNCTION function, HDEVINFO set, PSP_DEVINFO_DATA data) override {
        auto fn = m_callInstaller.Get();
        return fn ? fn(function, set, data) : FALSE;
    }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override {
        auto fn = m_destroyList.Get();
        return fn ? fn(set) : FALSE;
    }
    CONFIGRET CM_Get_Device_ID_ExA(DEVINST instance, PCHAR buffer, ULONG bufferLength, ULONG flags,
                                   HMACHINE machine) override {
        auto fn = m_getDeviceId.Get();
        // CR_SUCCESS is zero, so a zero fallback would read as success; CR_FAILURE keeps a missing
        // function an error.
        return fn ? fn(instance, buffer, bufferLength, flags, machine) : CR_FAILURE;
    }

    LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) override {
        return ::RegOpenKeyExA(root, subKey, options, access, result);
    }
    LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                          LPDWORD dataLength) override {
        return ::RegQueryValueExA(key, valueName, reserved, type, data, dataLength);
    }
    LONG RegCloseKey(HKEY key) override { return ::RegCloseKey(key); }

    BOOL GetVersionExA(LPOSVERSIONINFOA info) override { return ::GetVersionExA(info); }

    // Builds the Administrators SID and looks for it among the groups of the process token. If any
    // step fails, the answer is false.
    bool IsUserAdministrator() override {
        SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
        PSID administrators = nullptr;
        // Two sub-authorities, 32 (built-in domain) and 544 (administrators), give S-1-5-32-544.
        // The six zeros fill the unused slots.
        if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                        0, 0, 0, 0, 0, 0, &administrators))
            return false;
        bool found = false;
        HANDLE token = nullptr;
        if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
            DWORD size = 0;
            ::GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
            // The call above has no buffer and is expected to fail; it is made only to learn the
            // size, so its result is ignored. A size still zero means the query gave nothing to
            // allocate for.
            if (size != 0) {
                auto* groups = static_cast<TOKEN_GROUPS*>(::HeapAlloc(::GetProcessHeap(), 0, size));
                if (groups && ::GetTokenInformation(token, TokenGroups, groups, size, &size)) {
                    // The loop stops at the first match. The SIDs point into the groups buffer, so
                    // they must be compared before it is freed.
                    for (DWORD i = 0; i < groups->GroupCount && !found; ++i)
                        found = ::EqualSid(groups->Groups[i].Sid, administrators) != FALSE;
                }
                if (groups) ::HeapFree(::GetProcessHeap(), 0, groups);
            }
            ::CloseHandle(token);
        }
        ::FreeSid(administrators);
        return found;
    }

    UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) override {
        return ::GetWindowsDirectoryA(buffer, size);
    }
    // The leading :: matters here and in the other forwarders: without it the name would find this
    // method first and call itself forever.
    void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
    DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) override {
        return ::WaitForSingleObject(object, milliseconds);
    }

    HMODULE LoadLibraryA(LPCSTR fileName) override { return ::LoadLibraryA(fileName); }
    FARPROC GetProcAddress(HMODULE module, LPCSTR procName) override {
        return ::GetProcAddress(module, procName);
    }
    BOOL FreeLibrary(HMODULE module) override { return ::FreeLibrary(module); }

    int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) override {
        return ::MessageBoxA(owner, text, caption, type);
    }
    void SHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2) override {
        ::SHChangeNotify(eventId, flags, item1, item2);
    }
    HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                            INT showCommand) override {
        // The result is a status value rather than a real module handle: above 32 means success,
        // while a small value such as SE_ERR_FNF is an error.
        return ::ShellExecuteA(owner, operation, file, parameters, directory, showCommand);
    }

private:
    // A function taken from a system library at run time. SetupAPI and the configuration manager are
    // loaded by name, so that the library still loads on a system that lacks them; a missing function
    // fails like the call it stands for.
    template <typename Fn>
    class CLateBound {
    public:
        // Only the pointers are kept, so both strings must outlive the object; literals and the
        // static arrays below do.
        CLateBound(const char* module, const char* name) : m_module(module), m_name(name) {}

        Fn Get() {
            if (!m_resolved) {
                // Set before the attempt, so a failed lookup is remembered too: later calls return
                // null without loading again.
                m_resolved = true;
                // Calls Win32 directly, not the virtual LoadLibraryA, so a derived seam that
                // overrides that method does not affect these lookups. The module is not released,
                // which keeps m_fn valid.
                HMODULE module = ::LoadLibraryA(m_module);
                if (module)
                    m_fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, m_name)));
            }
            return m_fn;
        }

    private:
        const char* m_module;
        const char* m_name;
        bool m_resolved = false;
        Fn m_fn = nullptr;
    };

    static constexpr char kSetupApi[] = "SetupAPI.Dll";
    static constexpr char kCfgMgr[] = "CfgMgr32.dll";

    // decltype takes the exact signature and calling convention from the SDK header without
    // evaluating the address, so no static import arises. Each member resolves by itself, and one
    // missing function leaves the others usable.
    CLateBound<decltype(&::SetupDiGetClassDevsA)> m_getClassDevs{kSetupApi, "SetupDiGetClassDevsA"};
    CLateBound<decltype(&::SetupDiEnumDeviceInfo)> m_enumDeviceInfo{kSetupApi, "SetupDiEnumDeviceInfo"};
    CLateBound<decltype(&::SetupDiGetDeviceInfoListDetailA)> m_listDetail{kSetupApi,
                                                                          "SetupDiGetDeviceInfoListDetailA"};
    CLateBound<decltype(&::SetupDiSetClassInstallParamsA)> m_setInstallParams{
        kSetupApi, "SetupDiSetClassInstallParamsA"};
    CLateBound<decltype(&::SetupDiCallClassInstaller)> m_callInstaller{kSetupApi,
                                                                       "SetupDiCallClassInstaller"};
    CLateBound<decltype(&::SetupDiDestroyDeviceInfoList)> m_destroyList{kSetupApi,
                                                                        "SetupDiDestroyDeviceInfoList"};
    CLateBound<decltype(&::CM_Get_Device_ID_ExA)> m_getDeviceId{kCfgMgr, "CM_Get_Device_ID_ExA"};
};
