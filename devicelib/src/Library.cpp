// The library frame: set-up and tear-down, the error word, the device table and the
// handle check, the platform tests.
#include "Library.h"

#include <atomic>
#include <memory>

#include "AspiTransport.h"
#include "DeviceTransport.h"
#include "OsSeam.h"
#include "SptiTransport.h"

namespace {

bool g_loaded = false;
CDeviceTransport* g_transport = nullptr;
TransportFactory g_factory = nullptr;
int g_errorWord = 0;
DeviceRecord* g_devices[QV_MAX_DEVICES] = {};
// Handles are (serial << 4) | slot with a serial that only grows, so a handle that was
// closed, or voided by Qv02_InitLibrary, never names a later device.
unsigned g_nextSerial = 1;
// Read by the progress thread too.
std::atomic<int> g_runningCheckDisk(0);

CDeviceTransport* CreateTransport() {
    const bool nt = IsNtPlatform();
    if (g_factory) return g_factory(nt);
    if (nt) return new CSptiTransport();
    return new CAspiTransport();
}

// Records dropped at set-up or tear-down still hold open volumes: close them first,
// with the transport that opened them.
void CloseAllDevices() {
    for (DeviceRecord*& slot : g_devices) {
        if (!slot) continue;
        if (g_transport) g_transport->CloseDevice(slot);
        DestroyDeviceRecord(slot);
    }
}

// Tearing the library down from inside a check-disk callback would delete the transport and the
// records the engine goes on using once the callback returns.
bool RefusedDuringCheckDisk(int function, const char* name) {
    if (g_runningCheckDisk.load() == 0) return false;
    WriteErrorLog(nullptr, function << 8 | 0x01, name);
    return true;
}

bool IsRefusedHandle(unsigned value) {
    return value == 0 || value == 0xFFFFFFFFu || value == 0xCCCCCCCCu;
}

}  // namespace

void EnsureLibraryLoaded() {
    if (g_loaded) return;
    g_loaded = true;
    g_transport = CreateTransport();
    g_errorWord = 0;
}

CDeviceTransport* Transport() {
    return g_transport;
}
void SetTransportFactory(TransportFactory factory) {
    g_factory = factory;
}
int RunningCheckDisk() {
    return g_runningCheckDisk.load();
}
void SetRunningCheckDisk(int handle) {
    g_runningCheckDisk = handle;
}
void SetErrorWord(int word) {
    g_errorWord = word;
}

DeviceRecord* CreateDeviceRecord() {
    for (int i = 0; i < QV_MAX_DEVICES; ++i) {
        if (g_devices[i]) continue;
        unsigned handle;
        do {
            handle = (g_nextSerial << 4) | static_cast<unsigned>(i);
            g_nextSerial = g_nextSerial >= 0x0FFFFFFFu ? 1 : g_nextSerial + 1;
        } while (IsRefusedHandle(handle));
        DeviceRecord* device = new DeviceRecord();
        device->slot = i;
        device->handle = static_cast<int>(handle);
        device->systemBlock = -1;
        device->tempSystemBlock = -1;
        g_devices[i] = device;
        return device;
    }
    return nullptr;
}

void DestroyDeviceRecord(DeviceRecord* device) {
    if (!device) return;
    for (DeviceRecord*& slot : g_devices) {
        if (slot == device) slot = nullptr;
    }
    // The record holds the zones' passwords; leave nothing of it in freed memory.
    SecureZeroMemory(device, sizeof(*device));
    delete device;
}

DeviceRecord* FindDevice(int handle) {
    if (IsRefusedHandle(static_cast<unsigned>(handle))) return nullptr;
    for (DeviceRecord* device : g_devices) {
        if (device && device->handle == handle) return device;
    }
    return nullptr;
}

DeviceRecord* CheckHandle(int handle, int function) {
    DeviceRecord* device = FindDevice(handle);
    if (!device) {
        Fail(nullptr, function << 8 | kCauseInvalidHandle, "Invalid Handle : 0x%08X",
             static_cast<unsigned>(handle));
    }
    return device;
}

bool IsNtPlatform() {
    OSVERSIONINFOEXA extended = {};
    extended.dwOSVersionInfoSize = sizeof(extended);
    if (Os().GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
        return extended.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS;
    }
    OSVERSIONINFOA plain = {};
    plain.dwOSVersionInfoSize = sizeof(plain);
    if (Os().GetVersionExA(&plain)) return plain.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS;
    Os().MessageBoxA(nullptr, "Get OS Version Fail", "QrvlLibX", MB_OK | MB_ICONERROR);
    return false;
}

bool IsUserAdministrator() {
    return Os().IsUserAdministrator();
}

extern "C" {

void QVAPI Qv02_InitLibrary(void) {
    if (RefusedDuringCheckDisk(kFnInitLibrary, "Refused : Check Disk Running")) return;
    g_loaded = true;
    CloseAllDevices();
    delete g_transport;
    g_transport = CreateTransport();
    g_errorWord = 0;
}

void QVAPI Qv02_UninitLibrary(void) {
    EnsureLibraryLoaded();
    if (RefusedDuringCheckDisk(kFnUninitLibrary, "Refused : Check Disk Running")) return;
    CloseAllDevices();
    delete g_transport;
    g_transport = nullptr;
    // Gives the system time to settle the volumes just closed before the caller unloads us.
    Os().Sleep(200);
}

int QVAPI Qv02_GetLastError(void) {
    EnsureLibraryLoaded();
    const int word = g_errorWord;
    g_errorWord = 0;
    return word;
}

}  // extern "C"
