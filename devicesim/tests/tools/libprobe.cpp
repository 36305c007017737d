// libprobe DLL LETTERS REVISION COMMAND...: opens a simulated disk through the library in
// DLL, as the log-in program would, and runs the commands in order, one output line each
// (the volume command prints two). Run as a 95-line program it opens the first disk of the
// simulated ASPI layer (host 0, target 0), which lives beside it.
//   login ZONE PASSWORD  "login=R error=0xEEEE"
//   locked ZONE          "locked=L"
//   hint ZONE            "hint=TEXT"
//   zones                "zones=N", then "zone=I type=T start=S size=S" for each zone
//   volume ZONE LBA      the master boot record at LBA and the boot sector its first
//                        partition points at: "mbr=HEX", "boot=HEX" (512 bytes each;
//                        "read=0 error=0xEEEE" when a read fails)
//   repeat N userdata    N calls of Qv02_WriteUserData, then Qv02_ChangePin on ZONE from
//   repeat N pin ZONE    its empty password to itself: "repeat ok=A failed=F uncaused=U",
//                        where U counts the failures that left no error word
// Tests use it as the second process that finds what the first one left on the disk.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QrvlLibX.h"

namespace {

HMODULE g_dll;

template <typename Fn>
Fn Export(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(g_dll, name)));
}

int LastError() {
    return Export<int(QVAPI*)()>("Qv02_GetLastError")();
}

bool ReadSector(int h, int zone, unsigned lba, unsigned char* sector) {
    return Export<int(QVAPI*)(int, int, unsigned, unsigned, void*)>("Qv02_ReadSecByZone")(h, zone, lba, 512,
                                                                                          sector) == 1;
}

void PrintSector(const char* name, const unsigned char* sector) {
    std::printf("%s=", name);
    for (int i = 0; i < 512; ++i)
        std::printf("%02X", sector[i]);
    std::printf("\n");
}

// Runs the command at argv[i]; returns the index of the next one, or 0 when it is malformed.
int Run(int h, int argc, char** argv, int i) {
    const std::string command = argv[i];
    auto needs = [&](int n) { return i + n < argc; };
    if (command == "login" && needs(2)) {
        int result =
            Export<int(QVAPI*)(int, int, const char*)>("Qv02_Login")(h, std::atoi(argv[i + 1]), argv[i + 2]);
        std::printf("login=%d error=0x%04X\n", result, LastError());
        return i + 3;
    }
    if (command == "locked" && needs(1)) {
        int locked = -1;
        if (!Export<int(QVAPI*)(int, int, int*)>("Qv02_GetCurLockMode")(h, std::atoi(argv[i + 1]), &locked))
            std::printf("locked=failed error=0x%04X\n", LastError());
        else
            std::printf("locked=%d\n", locked);
        return i + 2;
    }
    if (command == "hint" && needs(1)) {
        char hint[QV_HINT_LEN + 1] = {};
        if (!Export<int(QVAPI*)(int, int, char*)>("Qv02_GetHint")(h, std::atoi(argv[i + 1]), hint))
            std::printf("hint=failed error=0x%04X\n", LastError());
        else
            std::printf("hint=%s\n", hint);
        return i + 2;
    }
    if (command == "zones") {
        ZoneInfoTable table = {};
        if (!Export<int(QVAPI*)(int, ZoneInfoTable*)>("Qv02_GetZoneInfo")(h, &table)) {
            std::printf("zones=failed error=0x%04X\n", LastError());
            return i + 1;
        }
        std::printf("zones=%d\n", table.count);
        for (int z = 0; z < table.count && z < QV_MAX_ZONES; ++z)
            std::printf("zone=%d type=%d start=%u size=%u\n", z, table.zones[z].type, table.zones[z].start,
                        table.zones[z].size);
        return i + 1;
    }
    if (command == "repeat" && needs(2)) {
        const int n = std::atoi(argv[i + 1]);
        const std::string what = argv[i + 2];
        const bool pin = what == "pin";
        if (!pin && what != "userdata") return 0;
        if (pin && !needs(3)) return 0;
        const int zone = pin ? std::atoi(argv[i + 3]) : 0;
        int ok = 0, failed = 0, uncaused = 0;
        for (int k = 0; k < n; ++k) {
            unsigned char data[QV_USER_DATA_LEN];
            std::memset(data, k & 0xFF, sizeof data);
            const int result = pin ? Export<int(QVAPI*)(int, int, const char*, const char*, const char*)>(
                                         "Qv02_ChangePin")(h, zone, "", "", "")
                                   : Export<int(QVAPI*)(int, const void*)>("Qv02_WriteUserData")(h, data);
            const int error = LastError();
            if (result == 1) {
                ++ok;
            } else {
                ++failed;
                if (error == 0) ++uncaused;
            }
        }
        std::printf("repeat ok=%d failed=%d uncaused=%d\n", ok, failed, uncaused);
        return i + (pin ? 4 : 3);
    }
    if (command == "volume" && needs(2)) {
        const int zone = std::atoi(argv[i + 1]);
        const unsigned lba = static_cast<unsigned>(std::strtoul(argv[i + 2], nullptr, 0));
        unsigned char mbr[512] = {}, boot[512] = {};
        if (!ReadSector(h, zone, lba, mbr)) {
            std::printf("read=0 error=0x%04X\n", LastError());
            return i + 3;
        }
        PrintSector("mbr", mbr);
        const unsigned first = mbr[454] | mbr[455] << 8 | mbr[456] << 16 | unsigned(mbr[457]) << 24;
        if (!ReadSector(h, zone, lba + first, boot))
            std::printf("read=0 error=0x%04X\n", LastError());
        else
            PrintSector("boot", boot);
        return i + 3;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "libprobe: DLL LETTERS REVISION COMMAND...\n");
        return 2;
    }
    g_dll = LoadLibraryA(argv[1]);
    if (!g_dll) {
        std::fprintf(stderr, "libprobe: cannot load %s (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    Export<void(QVAPI*)()>("Qv02_InitLibrary")();
    DeviceListEntry entry = {};
    for (size_t i = 0; i < sizeof entry.driveLetters && argv[2][i]; ++i)
        entry.driveLetters[i] = argv[2][i];
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    const bool line95 = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    entry.hostId = entry.targetId = line95 ? 0 : -1;
    std::memcpy(entry.vendor, "USB-DISK", 8);
    std::memcpy(entry.product, "QUARVEL_FLASHUSB", 16);
    std::memcpy(entry.revision, argv[3], std::min<size_t>(std::strlen(argv[3]), 4));
    const int h = Export<int(QVAPI*)(const DeviceListEntry*)>("Qv02_OpenDevice")(&entry);
    if (h == QV_INVALID_DEVICE) {
        std::printf("open=failed error=0x%04X\n", LastError());
        return 1;
    }
    int code = 0;
    for (int i = 4; i < argc;) {
        const int next = Run(h, argc, argv, i);
        if (!next) {
            std::fprintf(stderr, "libprobe: cannot run \"%s\"\n", argv[i]);
            code = 2;
            break;
        }
        i = next;
    }
    Export<int(QVAPI*)(int)>("Qv02_CloseDevice")(h);
    Export<void(QVAPI*)()>("Qv02_UninitLibrary")();
    FreeLibrary(g_dll);
    return code;
}
