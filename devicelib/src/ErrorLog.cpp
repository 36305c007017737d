// The library's one failure path: the error word, and the log and dump files that the
// support people ask users for. Both files go to the temp folder under the Windows
// directory, named after the error word, so each kind of failure keeps its latest trace.
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "Library.h"
#include "OsSeam.h"

namespace {

const char* FunctionLogName(int word) {
    static const char* const kNames[] = {
        "Error None",     "InitLibrary",    "UnInitLibrary",   "EnumDevice",
        "OpenDevice",     "CloseDevice",    "GetMemoryStatus", "CheckDisk",
        "UpdateParam",    "RefreshWindow",  "GetTotalCap",     "IsWp",
        "SetLED",         "ResetDevice",    "GetSerialNo",     "GetMinZoneSize",
        "ReadSecByZone",  "WriteSecByZone", "WriteUserData",   "ReadUserData",
        "GetZoneInfo",    "SetZoneInfo",    "LogIn",           "LockDevice",
        "GetCurLockMode", "ChangePin",      "GetHint",         "MakeFS",
        nullptr,          "GetWPMode",      "SetWP",
    };
    const unsigned code = (static_cast<unsigned>(word) & 0xFF00u) >> 8;
    if (code < sizeof(kNames) / sizeof(kNames[0]) && kNames[code]) return kNames[code];
    return "Unknown";  // 0x1C (the file copiers) has no name of its own
}

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// "%s\temp\0x%08X.<ext>" under the Windows directory; false when the path does not fit.
bool TempFilePath(char (&path)[MAX_PATH + 32], int word, const char* ext) {
    char windows[MAX_PATH + 1] = {};
    const UINT n = Os().GetWindowsDirectoryA(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    const int len =
        snprintf(path, sizeof(path), "%s\\temp\\0x%08X.%s", windows, static_cast<unsigned>(word), ext);
    return len > 0 && static_cast<size_t>(len) < sizeof(path);
}

void WriteText(FILE* f, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void WriteText(FILE* f, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int len = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (len <= 0) return;
    fwrite(line, 1, static_cast<size_t>(len) < sizeof(line) ? len : sizeof(line) - 1, f);
}

void WriteRule(FILE* f) {
    static const char kRule[] =
        "=============================================================\r\n";  // 61 '='
    static_assert(sizeof(kRule) - 1 == 63, "rule of 61 characters");
    fwrite(kRule, 1, sizeof(kRule) - 1, f);
}

// The dump must not carry the zones' passwords into a folder every user can read.
void HidePasswords(const DeviceRecord& device, DeviceInfoBlock& block) {
    if (device.IsK402()) {
        for (int zone = 0; zone < QV_MAX_ZONES; ++zone) {
            memset(block.bytes + DeviceInfoBlock::ZoneEntry(zone) + InfoK402::kZonePassword, 0,
                   QV_PASSWORD_LEN);
        }
    } else {
        memset(block.bytes + InfoK401::kPasswordImage, 0, QV_PASSWORD_LEN);
    }
}

}  // namespace

void WriteErrorLog(const DeviceRecord* device, int word, const char* message) {
    char path[MAX_PATH + 32];
    if (!TempFilePath(path, word, "log")) return;
    File log(fopen(path, "wb"));
    if (!log) return;
    FILE* f = log.get();

    WriteText(f, "FUNCTION CODE : %s\r\n", FunctionLogName(word));
    WriteRule(f);
    fputs(message ? message : "", f);
    fputs("\r\n", f);
    WriteRule(f);
    if (!device) return;

    WriteText(f, "CurIndex : %d\r\n", device->slot);
    WriteText(f, "hDevice : 0x%08X\r\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(device->volume)));
    WriteText(f, "DriveLetter : %.8s\r\n", device->driveLetters);
    WriteText(f, "Host Id : %d\r\n", device->hostId);
    WriteText(f, "Target Id : %d\r\n", device->targetId);
    WriteText(f, "Vendor : %.8s\r\n", device->vendor);
    WriteText(f, "Product : %.16s\r\n", device->product);
    WriteText(f, "Revision : %.4s\r\n", device->revision);
    const MemoryStatus& mem = device->memStatus;
    WriteText(f, "Flash Count : %d\r\n", mem.bankCount);
    WriteText(f, "Flash Type : %d\r\n", mem.flashType);
    // The bank count is checked at open, but a failing open logs before that.
    const int banks = mem.bankCount < 0 ? 0 : (mem.bankCount > QV_MAX_BANKS ? QV_MAX_BANKS : mem.bankCount);
    for (int i = 0; i < banks; ++i) {
        const long long kb = static_cast<long long>(mem.banks[i].pagesPerBlock) * mem.banks[i].blocks / 2;
        WriteText(f, "Flash Bank %d : %d KB\r\n", i, static_cast<int>(kb));
    }
    WriteText(f, "System Block : %d\r\n", device->systemBlock);
    WriteText(f, "Temporary System Block : %d\r\n", device->tempSystemBlock);
    WriteText(f, "Block Size : %d\r\n", device->blockSize);
    log.reset();

    if (!TempFilePath(path, word, "Bin")) return;
    File bin(fopen(path, "wb"));
    if (!bin) return;
    std::unique_ptr<DeviceInfoBlock> dump(new DeviceInfoBlock(device->info));
    HidePasswords(*device, *dump);
    fwrite(dump->bytes, 1, sizeof(dump->bytes), bin.get());
}

void Fail(const DeviceRecord* device, int word, const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    const int len = vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (len < 0) message[0] = '\0';
    SetErrorWord(word);
    WriteErrorLog(device, word, message);
}
