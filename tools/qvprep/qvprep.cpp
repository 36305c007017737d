// qvprep: prepares simulated (or real) Quarvel disks for tests and the run
// command through a given QrvlLibX.dll, the way the manager would.
//
//   qvprep DLL [--disk N] [--vendor V] [--product P] COMMAND...
//     layout ZONES           check the disk, write the zone table, a file system
//                            on every normal and security zone, new parameters.
//                            ZONES: TYPE:SIZE,... with TYPE normal, security or
//                            private and SIZE in bytes (K and M suffixes) or
//                            "rest" for the room the other zones leave.
//     password ZONE NEW HINT sets a fresh zone's password (its old one is empty)
//     fill ZONE SEED         writes a pattern made from SEED over the whole zone
//     crc ZONE               prints "crc=XXXXXXXX size=N" of the zone's data
//   The commands run in order on the disk-th disk of the identity (default 0,
//   USB-DISK / QUARVEL_FLASHUSB). Exit code 0 when all succeed, 1 when one
//   fails (it prints the library's error word), 2 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Crc32.h"
#include "QrvlLibX.h"

namespace {

const unsigned kChunk = QV_MAX_SECTOR_BYTES;
HMODULE g_dll;
int g_handle = QV_INVALID_DEVICE;

template <typename Fn>
Fn Export(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(g_dll, name)));
}

int Usage(const char* message) {
    std::fprintf(stderr, "qvprep: %s\n", message);
    return 2;
}

int Failed(const char* what) {
    std::fprintf(stderr, "qvprep: %s failed, error 0x%04X\n", what,
                 Export<int(QVAPI*)()>("Qv02_GetLastError")());
    return 1;
}

void CALLBACK NoProgress(int, unsigned, unsigned) {}

bool ParseSize(const std::string& text, unsigned long long& out) {
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    if (*end == 'K' || *end == 'k')
        out <<= 10, ++end;
    else if (*end == 'M' || *end == 'm')
        out <<= 20, ++end;
    return *end == 0 && out > 0 && out <= 0xFFFFFFFFull;
}

// The zone's data bytes: its size as the disk reports it, whole sectors. 0, or the exit code.
int ZoneBytes(int zone, unsigned& bytes) {
    ZoneInfoTable table = {};
    if (!Export<int(QVAPI*)(int, ZoneInfoTable*)>("Qv02_GetZoneInfo")(g_handle, &table))
        return Failed("Qv02_GetZoneInfo");
    if (zone < 0 || zone >= table.count) {
        std::fprintf(stderr, "qvprep: the disk has no zone %d\n", zone);
        return 1;
    }
    bytes = table.zones[zone].size - table.zones[zone].size % 512;
    return 0;
}

int Layout(const std::string& zones) {
    ZoneInfoTable table = {};
    int rest = -1;
    unsigned long long others = 0;
    size_t at = 0;
    while (at <= zones.size()) {
        size_t comma = zones.find(',', at);
        if (comma == std::string::npos) comma = zones.size();
        const std::string item = zones.substr(at, comma - at);
        at = comma + 1;
        const size_t colon = item.find(':');
        if (colon == std::string::npos || table.count == QV_MAX_ZONES)
            return Usage("layout: TYPE:SIZE,... (1 to 8 zones)");
        const std::string type = item.substr(0, colon), size = item.substr(colon + 1);
        ZoneInfoEntry& z = table.zones[table.count];
        if (type == "normal")
            z.type = QV_ZONE_NORMAL;
        else if (type == "security")
            z.type = QV_ZONE_SECURITY;
        else if (type == "private")
            z.type = QV_ZONE_PRIVATE;
        else
            return Usage("layout: a zone type is normal, security or private");
        unsigned long long bytes = 0;
        if (size == "rest") {
            if (rest >= 0) return Usage("layout: one zone at most takes the rest");
            rest = table.count;
        } else if (!ParseSize(size, bytes)) {
            return Usage("layout: a size is bytes, with K or M, or \"rest\"");
        }
        z.size = static_cast<unsigned>(bytes);
        others += bytes;
        ++table.count;
    }
    if (!Export<int(QVAPI*)(int, int, CheckDiskProgressProc, int)>("Qv02_CheckDisk")(g_handle, 0, NoProgress,
                                                                                     0))
        return Failed("Qv02_CheckDisk");
    MemoryStatus status = {};
    int capacity = 0;
    if (!Export<int(QVAPI*)(int, MemoryStatus*)>("Qv02_GetMemStatus")(g_handle, &status))
        return Failed("Qv02_GetMemStatus");
    if (!Export<int(QVAPI*)(int, int*)>("Qv02_GetTotalCap")(g_handle, &capacity))
        return Failed("Qv02_GetTotalCap");
    const unsigned unit = static_cast<unsigned>(status.banks[0].pageSize * status.banks[0].pagesPerBlock);
    if (rest >= 0) {
        if (others >= static_cast<unsigned>(capacity)) return Usage("layout: no room left for the rest");
        table.zones[rest].size = static_cast<unsigned>(capacity - others);
    }
    for (int i = 0; i < table.count; ++i)
        if (unit) table.zones[i].size -= table.zones[i].size % unit;
    if (!Export<int(QVAPI*)(int, const ZoneInfoTable*)>("Qv02_SetZoneInfo")(g_handle, &table))
        return Failed("Qv02_SetZoneInfo");
    for (int i = 0; i < table.count; ++i) {
        if (table.zones[i].type == QV_ZONE_PRIVATE) continue;
        MakeFsOptions options = {};
        options.clusterFlag = 1;
        if (!Export<int(QVAPI*)(int, int, const MakeFsOptions*)>("Qv02_MakeFS")(g_handle, i, &options))
            return Failed("Qv02_MakeFS");
    }
    if (!Export<int(QVAPI*)(int)>("Qv02_UpdateParam")(g_handle)) return Failed("Qv02_UpdateParam");
    return 0;
}

int Password(int zone, const char* password, const char* hint) {
    char none[9] = {};
    if (!Export<int(QVAPI*)(int, int, const char*, const char*, const char*)>("Qv02_ChangePin")(
            g_handle, zone, none, password, hint))
        return Failed("Qv02_ChangePin");
    return 0;
}

// A pattern no two seeds share and no sector repeats: a linear congruential sequence.
void Pattern(unsigned seed, unsigned offset, unsigned char* out, unsigned length) {
    unsigned x = seed * 2654435761u + offset / 4;
    for (unsigned i = 0; i < length; i += 4) {
        x = x * 1103515245u + 12345u;
        for (unsigned k = 0; k < 4 && i + k < length; ++k)
            out[i + k] = static_cast<unsigned char>(x >> (8 * k));
    }
}

int Fill(int zone, unsigned seed) {
    unsigned bytes = 0;
    if (int code = ZoneBytes(zone, bytes)) return code;
    std::vector<unsigned char> chunk(kChunk);
    auto write = Export<int(QVAPI*)(int, int, unsigned, unsigned, const void*)>("Qv02_WriteSecByZone");
    for (unsigned done = 0; done < bytes;) {
        const unsigned n = bytes - done < kChunk ? bytes - done : kChunk;
        Pattern(seed, done, chunk.data(), n);
        if (!write(g_handle, zone, done / 512, n, chunk.data())) return Failed("Qv02_WriteSecByZone");
        done += n;
    }
    return 0;
}

int Crc(int zone) {
    unsigned bytes = 0;
    if (int code = ZoneBytes(zone, bytes)) return code;
    std::vector<unsigned char> chunk(kChunk);
    auto read = Export<int(QVAPI*)(int, int, unsigned, unsigned, void*)>("Qv02_ReadSecByZone");
    uint32_t crc = 0;
    for (unsigned done = 0; done < bytes;) {
        const unsigned n = bytes - done < kChunk ? bytes - done : kChunk;
        if (!read(g_handle, zone, done / 512, n, chunk.data())) return Failed("Qv02_ReadSecByZone");
        crc = Crc32(crc, chunk.data(), n);
        done += n;
    }
    std::printf("crc=%08X size=%u\n", crc, bytes);
    return 0;
}

// Runs the command at argv[i]; the index of the next one in next, or a usage error.
int Run(int argc, char** argv, int i, int& next) {
    const std::string command = argv[i];
    auto needs = [&](int n) { return i + n < argc; };
    if (command == "layout" && needs(1)) {
        next = i + 2;
        return Layout(argv[i + 1]);
    }
    if (command == "password" && needs(3)) {
        next = i + 4;
        if (std::strlen(argv[i + 2]) > 8 || std::strlen(argv[i + 3]) > QV_HINT_LEN)
            return Usage("password: at most 8 characters, a hint of at most 512");
        return Password(std::atoi(argv[i + 1]), argv[i + 2], argv[i + 3]);
    }
    if (command == "fill" && needs(2)) {
        next = i + 3;
        return Fill(std::atoi(argv[i + 1]), static_cast<unsigned>(std::strtoul(argv[i + 2], nullptr, 0)));
    }
    if (command == "crc" && needs(1)) {
        next = i + 2;
        return Crc(std::atoi(argv[i + 1]));
    }
    std::fprintf(stderr, "qvprep: cannot run \"%s\"\n", argv[i]);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage("DLL [--disk N] [--vendor V] [--product P] COMMAND...");
    int disk = 0, i = 2;
    std::string vendor = "USB-DISK", product = "QUARVEL_FLASHUSB";
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        const std::string option = argv[i];
        if (option == "--disk")
            disk = std::atoi(argv[i + 1]);
        else if (option == "--vendor")
            vendor = argv[i + 1];
        else if (option == "--product")
            product = argv[i + 1];
        else
            return Usage(("unknown option " + option).c_str());
    }
    if (i >= argc) return Usage("no command given");
    g_dll = LoadLibraryA(argv[1]);
    if (!g_dll) {
        std::fprintf(stderr, "qvprep: cannot load %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    for (const char* name :
         {"Qv02_InitLibrary", "Qv02_UninitLibrary", "Qv02_GetLastError", "Qv02_EnumDevice", "Qv02_OpenDevice",
          "Qv02_CloseDevice", "Qv02_CheckDisk", "Qv02_GetMemStatus", "Qv02_GetTotalCap", "Qv02_SetZoneInfo",
          "Qv02_GetZoneInfo", "Qv02_MakeFS", "Qv02_UpdateParam", "Qv02_ChangePin", "Qv02_ReadSecByZone",
          "Qv02_WriteSecByZone"})
        if (!GetProcAddress(g_dll, name)) {
            std::fprintf(stderr, "qvprep: %s does not export %s\n", argv[1], name);
            return 1;
        }
    Export<void(QVAPI*)()>("Qv02_InitLibrary")();
    DeviceList list = {};
    const int n = Export<int(QVAPI*)(const char*, const char*, DeviceList*)>("Qv02_EnumDevice")(
        vendor.c_str(), product.c_str(), &list);
    int code = 0;
    if (disk < 0 || disk >= n || disk >= QV_MAX_LIST_ENTRIES) {
        std::fprintf(stderr, "qvprep: no disk %d of %s %s (%d found)\n", disk, vendor.c_str(),
                     product.c_str(), n < 0 ? 0 : n);
        code = 1;
    } else {
        g_handle = Export<int(QVAPI*)(const DeviceListEntry*)>("Qv02_OpenDevice")(&list.entries[disk]);
        if (g_handle == QV_INVALID_DEVICE) code = Failed("Qv02_OpenDevice");
    }
    while (code == 0 && i < argc) {
        int next = argc;
        code = Run(argc, argv, i, next);
        i = next;
    }
    if (g_handle != QV_INVALID_DEVICE) Export<int(QVAPI*)(int)>("Qv02_CloseDevice")(g_handle);
    Export<void(QVAPI*)()>("Qv02_UninitLibrary")();
    FreeLibrary(g_dll);
    return code;
}
