// The device as a whole: write protection, the LEDs, the speed class, the serial number, the
// end of a low-level format, and making Windows see a changed zone or a changed device.
#include <cstdio>
#include <cstring>

#include "DeviceTransport.h"
#include "DiskLock.h"
#include "Library.h"
#include "OsSeam.h"
#include "ZoneTable.h"

#include <shlobj.h>

namespace {

// The USB device setup class, {36FC9E60-C465-11CF-8056-444553540000}.
const GUID kUsbDeviceClass = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Room the caller gives for the serial number; the text written is kept terminated inside it.
constexpr int kSerialRoom = QV_SERIAL_MAX;

// The serial number of the information block's string descriptor, in the system code page:
// false when the disk is not formatted, else the characters in `out` (terminated, at most
// kSerialRoom - 1 bytes) and their number in *count (0 when the disk has none). Sets no error.
bool ReadSerial(const DeviceRecord& device, char* out, int* count) {
    if (!device.IsFormatted()) return false;
    *count = 0;
    WCHAR wide[127];
    const int characters = DecodeSerial(device.info.bytes, !device.IsK402(), wide);
    if (characters == 0) return true;

    // A descriptor may hold up to 126 characters: convert as many whole characters as fit.
    int n = characters;
    while (n > 0 && WideCharToMultiByte(CP_ACP, 0, wide, n, nullptr, 0, nullptr, nullptr) > kSerialRoom - 1)
        --n;
    const int bytes =
        n > 0 ? WideCharToMultiByte(CP_ACP, 0, wide, n, out, kSerialRoom - 1, nullptr, nullptr) : 0;
    out[bytes > 0 ? bytes : 0] = '\0';
    *count = bytes > 0 ? n : 0;
    return true;
}

bool IsOpenVolume(HANDLE volume) {
    return volume != INVALID_HANDLE_VALUE && volume != nullptr;
}

// The NT line reaches the device through a volume handle, which must be let go while Windows
// remounts the drive and taken up again afterwards. The 95 line holds none.
void CloseVolume(DeviceRecord* device) {
    if (IsOpenVolume(device->volume)) Os().CloseVolume(device->volume);
    device->volume = INVALID_HANDLE_VALUE;
}

void ReopenVolume(DeviceRecord* device, char driveLetter) {
    CloseVolume(device);
    device->volume = Os().OpenVolume(driveLetter);
}

// Tells the shell that the medium of a drive went and came back.
void NotifyMediaChanged(const char* root) {
    Os().SHChangeNotify(SHCNE_MEDIAREMOVED, SHCNF_PATHA | SHCNF_FLUSH, root, nullptr);
    Os().SHChangeNotify(SHCNE_MEDIAINSERTED, SHCNF_PATHA | SHCNF_FLUSH, root, nullptr);
}

// Restarts the USB device whose instance id is `instanceId` (case ignored): the class
// installer's property change makes Windows enumerate it again. Nothing is reported; a device
// not found is left alone. The whole id must match: serial "SN123" is a prefix of another
// disk's "SN1234", and restarting that disk could cut off a write in progress.
void RestartUsbDevice(const char* instanceId, bool nt) {
    IOsSeam& os = Os();
    HDEVINFO set = nt ? os.SetupDiGetClassDevsA(&kUsbDeviceClass, nullptr, nullptr, DIGCF_PRESENT)
                      : os.SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (set == INVALID_HANDLE_VALUE) return;
    SP_DEVINFO_LIST_DETAIL_DATA_A detail = {};
    detail.cbSize = sizeof detail;
    HMACHINE machine =
        os.SetupDiGetDeviceInfoListDetailA(set, &detail) ? detail.RemoteMachineHandle : nullptr;
    const size_t idLength = strlen(instanceId);
    SP_DEVINFO_DATA data = {};
    data.cbSize = sizeof data;
    for (DWORD i = 0; os.SetupDiEnumDeviceInfo(set, i, &data); ++i) {
        char id[201] = {};
        if (os.CM_Get_Device_ID_ExA(data.DevInst, id, 200, 0, machine) != CR_SUCCESS) id[0] = '\0';
        if (_strnicmp(id, instanceId, idLength) != 0 || id[idLength] != '\0') continue;
        SP_PROPCHANGE_PARAMS params = {};
        params.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
        params.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
        params.StateChange = DICS_PROPCHANGE;
        params.Scope = DICS_FLAG_CONFIGSPECIFIC;
        params.HwProfile = 0;
        if (os.SetupDiSetClassInstallParamsA(set, &data, &params.ClassInstallHeader, sizeof params))
            os.SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set, &data);
        break;
    }
    os.SetupDiDestroyDeviceInfoList(set);
}

void ResetK402(DeviceRecord* device, bool nt) {
    char serial[kSerialRoom] = {};
    int count = 0;
    ReadSerial(*device, serial, &count);
    const DeviceInfoBlock& info = device->info;
    char instanceId[160];
    snprintf(instanceId, sizeof instanceId, "USB\\VID_%02X%02X&PID_%02X%02X\\%s",
             info.Byte(InfoK402::kUsbVendorId), info.Byte(InfoK402::kUsbVendorId + 1),
             info.Byte(InfoK402::kUsbProductId), info.Byte(InfoK402::kUsbProductId + 1), serial);
    if (nt) {
        CloseVolume(device);
        Os().Sleep(1000);
    }
    // Without a serial number the id names only the model, and would restart the first disk
    // of that model, which may be another one.
    if (serial[0] != '\0') RestartUsbDevice(instanceId, nt);
}

}  // namespace

extern "C" {

int QVAPI Qv02_GetWPMode(int handle, int* softwareMode) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnGetWpMode);
    if (!device) return 0;
    if (!softwareMode) {
        Fail(device, kFnGetWpMode << 8 | 0x02, kNullPointer);
        return 0;
    }
    if (!device->IsK402()) {
        Fail(device, kFnGetWpMode << 8 | 0x03, "Not Supported Function(K401)");
        return 0;
    }
    if (!device->IsFormatted()) {
        Fail(device, kFnGetWpMode << 8 | 0x02, "Not Formatted (K402)");
        return 0;
    }
    *softwareMode = HasSoftwareWriteProtect(device->revision) && device->info.Byte(InfoK402::kWpMode) == 1;
    return 1;
}

int QVAPI Qv02_SetWP(int handle, int on) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnSetWp);
    if (!device) return 0;
    const int word = kFnSetWp << 8;
    if (!device->IsK402()) {
        Fail(device, word | 0x05, "Not Supported Function(K401) ");
        return 0;
    }
    if (!device->IsFormatted()) {
        Fail(device, word | 0x02, "Not Formatted (K402)");
        return 0;
    }
    if (!HasSoftwareWriteProtect(device->revision)) {
        Fail(device, word | 0x05, "Not Supported Function(K402) ");
        return 0;
    }
    if (device->info.Byte(InfoK402::kWpMode) != 1) {
        Fail(device, word | 0x03, "Invalid Protect Mode : HW_PROTECTMODE (K402)");
        return 0;
    }
    // The block gets the flag before the device gets the command, the order callers know: a
    // command that then fails leaves the new flag stored.
    const DeviceInfoBlock before = device->info;
    device->info.SetByte(InfoK402::kWpOn, on ? 1 : 0);
    if (!CommitDeviceInfo(device, before)) {
        Fail(device, word | 0x04, "Communication Fail : Update Information (K402)");
        return 0;
    }
    CDeviceTransport* transport = Transport();
    const int sent =
        transport && (on ? transport->EnableWriteProtect(device) : transport->DisableWriteProtect(device));
    if (!sent) {
        Fail(device, word | 0x05,
             on ? "Communication Fail : Enable Write Protection (K402)"
                : "Communication Fail : Disable Write Protection (K402)");
        return 0;
    }
    return 1;
}

int QVAPI Qv02_SetLED(int handle, int led0, int led1) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnSetLed);
    if (!device) return 0;
    if (!device->IsK402()) {
        Fail(device, kFnSetLed << 8 | 0x03, "Not Supported Function ");
        return 0;
    }
    const BYTE low0 = static_cast<BYTE>(led0 & 0xFF), low1 = static_cast<BYTE>(led1 & 0xFF);
    CDeviceTransport* transport = Transport();
    if (!transport || !transport->SetLED(device, low0, low1)) {
        Fail(device, kFnSetLed << 8 | 0x02, "Communication Fail : SetLED, LED0: 0x%02X LED1 : 0x%02X", low0,
             low1);
        return 0;
    }
    return 1;
}

// Answers 1 or 0 and, whatever happens, records no error.
int QVAPI Qv02_IsHighSpeed(int handle) {
    EnsureLibraryLoaded();
    DeviceRecord* device = FindDevice(handle);
    CDeviceTransport* transport = Transport();
    return device && transport && transport->IsHighSpeed(device) ? 1 : 0;
}

int QVAPI Qv02_GetSerialNo(int handle, char* out, int* count) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnGetSerialNo);
    if (!device) return 0;
    if (!out || !count) {
        Fail(device, kFnGetSerialNo << 8 | 0x02, kNullPointer);
        return 0;
    }
    // Read into a buffer of our own: with no serial number the caller's stays untouched.
    char serial[kSerialRoom] = {};
    int characters = 0;
    if (!ReadSerial(*device, serial, &characters)) {
        Fail(device, kFnGetSerialNo << 8 | 0x02, "Not Formatted : %s", device->GenerationTag());
        return 0;
    }
    if (characters > 0) memcpy(out, serial, strlen(serial) + 1);
    *count = characters;
    return 1;
}

int QVAPI Qv02_UpdateParam(int handle) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnUpdateParam);
    if (!device) return 0;
    if (!device->IsFormatted()) {
        Fail(device, kFnUpdateParam << 8 | 0x02, "Low Levle Format First!");
        return 0;
    }
    CDeviceTransport* transport = Transport();
    // The device rebuilds its tables from the system block; not while another process rewrites it.
    const CDiskLock lock(*device);
    if (!lock.Held() || !transport || !transport->EndFormat(device)) {
        Fail(device, kFnUpdateParam << 8 | 0x03, "Communication Fail : End Format");
        return 0;
    }
    return 1;
}

int QVAPI Qv02_RefreshWindow(int handle, int zone) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnRefreshWindow);
    if (!device) return 0;
    // Both generations: a zone the disk does not have is refused before anything is sent.
    const int zones = device->IsK402() ? UsableZoneCount(*device) : 1;
    if (zone < 0 || zone >= zones) {
        Fail(nullptr, kFnRefreshWindow << 8 | 0x02, "Invalid Zone Number : %d", zone);
        return 0;
    }
    CDeviceTransport* transport = Transport();
    if (!transport || !transport->ChangeMedia(device, zone)) {
        Fail(nullptr, kFnRefreshWindow << 8 | 0x03, "Communication Fail : Media Changing , Zone Number %d",
             zone);
        return 0;
    }
    const bool nt = IsNtPlatform();
    if (nt) CloseVolume(device);
    Os().Sleep(500);
    const char letter = device->driveLetters[zone];
    // A zone without a drive letter has no window to refresh.
    if (letter != '\0') {
        char root[] = "E:\\";
        root[0] = letter;
        NotifyMediaChanged(root);
        Os().Sleep(2500);
        Os().SHChangeNotify(SHCNE_ASSOCCHANGED, 0, nullptr, nullptr);
        Os().ShellExecuteA(nullptr, "open", root, nullptr, nullptr, SW_SHOWMAXIMIZED);
    }
    if (nt) ReopenVolume(device, letter != '\0' ? letter : device->driveLetters[0]);
    return 1;
}

int QVAPI Qv02_ResetDevice(int handle) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckHandle(handle, kFnResetDevice);
    if (!device) return 0;
    const bool nt = IsNtPlatform();
    if (device->IsK402()) {
        ResetK402(device, nt);
    } else {
        CDeviceTransport* transport = Transport();
        if (!transport || !transport->ChangeMedia(device, 0)) {
            Fail(device, kFnResetDevice << 8 | 0x02, "Communication Fail : CHANGE MEDIA (K401)");
            return 0;
        }
        if (nt) CloseVolume(device);
        if (device->driveLetters[0] != '\0') {
            char root[] = "E:\\";
            root[0] = device->driveLetters[0];
            NotifyMediaChanged(root);
        }
        Os().SHChangeNotify(SHCNE_ASSOCCHANGED, 0, nullptr, nullptr);
    }
    if (nt) ReopenVolume(device, device->driveLetters[0]);
    return 1;
}

}  // extern "C"
