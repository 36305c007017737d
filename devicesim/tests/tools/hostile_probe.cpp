// hostile_probe DLL DISKDIR FIRSTSEED LASTSEED: runs every export of the library in DLL
// against the disk in DISKDIR (made when missing) answering in hostile mode, one seed
// after another, on the line the system reports (NT or 95). Every
// buffer handed to the library is fenced with canary bytes; a write past a buffer ends
// the run with exit code 3. It prints "seed N" before each seed (so a crash or a hang
// names its seed) and "done" at the end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ImageStore.h"
#include "QrvlLibX.h"

namespace {

HMODULE g_dll;
// Names the seed in a fence report and also shapes the arguments of the zone-size request.
int g_seed;
std::string g_folder, g_file;  // a boot folder holding one file, that file also a security file
// Set once in main; RunSeed picks the host and target ids by it.
bool g_line95;

// Gives null when the DLL lacks the name, and most callers skip the call then. The calls in
// RunSeed made without a test need their export to exist.
template <typename Fn>
Fn Export(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(g_dll, name)));
}

// Memory for one argument: the object in the middle, canary bytes on both sides.
class Fenced {
public:
    // Everything starts as canary and the middle is then filled. A 4-byte object takes 132 bytes:
    // it sits at 64 to 67 with 64 canaries on either side.
    explicit Fenced(size_t size, uint8_t fill = 0) : size_(size), mem_(size + 2 * kFence, kCanary) {
        std::memset(mem_.data() + kFence, fill, size);
    }
    template <typename T>
    T* As() {
        return reinterpret_cast<T*>(mem_.data() + kFence);
    }
    // Walks both fences in one pass: mem_[i] is the front one and mem_[kFence + size_ + i] the
    // rear one. Call it right after the library call, so that the report names the right function.
    void Check(const char* call) const {
        for (size_t i = 0; i < kFence; ++i)
            if (mem_[i] != kCanary || mem_[kFence + size_ + i] != kCanary) {
                std::printf("seed %d: %s wrote outside its %u-byte buffer\n", g_seed, call, unsigned(size_));
                std::fflush(stdout);
                std::exit(3);
            }
    }

private:
    static constexpr size_t kFence = 64;
    static constexpr uint8_t kCanary = 0xA5;
    size_t size_;
    // Keeps its size after construction, so pointers from As stay valid as long as the object
    // lives.
    std::vector<uint8_t> mem_;
};

// The check disk call needs a callback; this one ignores its arguments.
void __stdcall Progress(int, unsigned, unsigned) {}

using V0 = void(QVAPI*)();
using I0 = int(QVAPI*)();
using IH = int(QVAPI*)(int);
using IHP = int(QVAPI*)(int, void*);
using IHZ = int(QVAPI*)(int, int);
using IHZP = int(QVAPI*)(int, int, void*);
using IHII = int(QVAPI*)(int, int, int);

// Return values are dropped, since a hostile disk may make any call fail. What counts is that each
// call comes back and leaves the fences whole. The calls that depend on the handle end with the
// reset, after which RunSeed closes it.
void RunHandleExports(int h, const DeviceListEntry& entry) {
    // Gives each call a fresh zeroed buffer of exactly the size it may fill, so nothing carries
    // over from the call before.
    auto withOut = [&](const char* name, size_t size) {
        Fenced out(size);
        if (auto f = Export<IHP>(name)) f(h, out.As<void>());
        out.Check(name);
    };
    withOut("Qv02_GetMemStatus", sizeof(MemoryStatus));
    withOut("Qv02_GetTotalCap", sizeof(int));
    withOut("Qv02_GetZoneInfo", sizeof(ZoneInfoTable));
    withOut("Qv02_ReadUserData", QV_USER_DATA_LEN);
    withOut("Qv02_GetWPMode", sizeof(int));
    {
        // Two separate fences, so an overlong serial cannot hide in the memory of the count.
        Fenced serial(QV_SERIAL_MAX), count(sizeof(int));
        if (auto f = Export<int(QVAPI*)(int, char*, int*)>("Qv02_GetSerialNo"))
            f(h, serial.As<char>(), count.As<int>());
        serial.Check("Qv02_GetSerialNo");
        count.Check("Qv02_GetSerialNo");
    }
    if (auto f = Export<IH>("Qv02_IsHighSpeed")) f(h);
    {
        Fenced data(QV_USER_DATA_LEN, 0x42);
        if (auto f = Export<int(QVAPI*)(int, const void*)>("Qv02_WriteUserData")) f(h, data.As<void>());
        // Input buffers are checked too: the library should not write around data it was given to
        // read.
        data.Check("Qv02_WriteUserData");
    }
    {
        Fenced table(sizeof(ZoneInfoTable));
        ZoneInfoTable* t = table.As<ZoneInfoTable>();
        t->count = 2;
        t->zones[0].size = 16384 * 64;
        t->zones[1].type = 1;
        t->zones[1].size = 16384 * 64;
        if (auto f = Export<int(QVAPI*)(int, const ZoneInfoTable*)>("Qv02_SetZoneInfo")) f(h, t);
        table.Check("Qv02_SetZoneInfo");
    }
    // Zones 0 and 1 are those of the table just sent; the others lie outside it, one of them
    // negative.
    for (int zone : {0, 1, 7, 8, -1}) {
        if (auto f = Export<int(QVAPI*)(int, int, const char*)>("Qv02_Login")) f(h, zone, "password");
        if (auto f = Export<IHZ>("Qv02_LockDevice")) f(h, zone);
        {
            Fenced locked(sizeof(int));
            if (auto f = Export<IHZP>("Qv02_GetCurLockMode")) f(h, zone, locked.As<void>());
            locked.Check("Qv02_GetCurLockMode");
        }
        if (auto f = Export<int(QVAPI*)(int, int, const char*, const char*, const char*)>("Qv02_ChangePin"))
            f(h, zone, "old", "new", "a hint");
        {
            Fenced hint(QV_HINT_LEN);
            if (auto f = Export<int(QVAPI*)(int, int, char*)>("Qv02_GetHint")) f(h, zone, hint.As<char>());
            hint.Check("Qv02_GetHint");
        }
        // The length in bytes is also the size of the buffer, so reading even one byte more hits
        // the fence. The write sends back whatever the read left there.
        for (unsigned length : {512u, 65536u}) {
            Fenced buf(length);
            if (auto f = Export<int(QVAPI*)(int, int, unsigned, unsigned, void*)>("Qv02_ReadSecByZone"))
                f(h, zone, 0, length, buf.As<void>());
            buf.Check("Qv02_ReadSecByZone");
            if (auto f =
                    Export<int(QVAPI*)(int, int, unsigned, unsigned, const void*)>("Qv02_WriteSecByZone"))
                f(h, zone, 8, length, buf.As<void>());
            buf.Check("Qv02_WriteSecByZone");
        }
        {
            Fenced options(sizeof(MakeFsOptions));
            MakeFsOptions* o = options.As<MakeFsOptions>();
            // Varies the options with the zone: the flag is 0 for zones 0 and 8 and 1 for 1, 7 and
            // -1, while the boot option is set for zone 1 alone.
            o->clusterFlag = zone & 1;
            o->bootOption = zone == 1;
            // These pointers stay valid because the strings are globals that do not change after
            // main sets them.
            o->bootFolder = g_folder.c_str();
            o->securityFileCount = 1;
            o->securityFiles[0] = g_file.c_str();
            if (auto f = Export<int(QVAPI*)(int, int, const MakeFsOptions*)>("Qv02_MakeFS"))
                f(h, zone, options.As<MakeFsOptions>());
            options.Check("Qv02_MakeFS");
        }
        if (auto f = Export<IHZ>("Qv02_RefreshWindow")) f(h, zone);
    }
    // 0x1FF does not fit in a byte, so the library has to cope with an out-of-range value.
    if (auto f = Export<IHII>("Qv02_SetLED")) f(h, 1, 0x1FF);
    if (auto f = Export<IHZ>("Qv02_SetWP")) f(h, 1);
    if (auto f = Export<IHZ>("Qv02_SetWP")) f(h, 0);
    if (auto f = Export<IH>("Qv02_UpdateParam")) f(h);
    // A check disk walks every block the device claims: only where that stays small.
    Fenced mem(sizeof(MemoryStatus));
    if (auto f = Export<IHP>("Qv02_GetMemStatus")) f(h, mem.As<void>());
    // The block counts come from the hostile disk. If the status call fills nothing in, the sum
    // stays 0 and the check disk is skipped, as it is for a negative sum or one above 4096.
    long blocks = 0;
    for (int i = 0; i < QV_MAX_BANKS; ++i)
        blocks += mem.As<MemoryStatus>()->banks[i].blocks;
    if (blocks > 0 && blocks <= 4096)
        if (auto f = Export<int(QVAPI*)(int, int, CheckDiskProgressProc, int)>("Qv02_CheckDisk"))
            f(h, 0, Progress, 7);
    if (auto f = Export<IH>("Qv02_ResetDevice")) f(h);
    (void)entry;
}

// Takes the library through a whole life for one seed, from initialising to uninitialising, so
// library state that is tied to that span does not leak into the next seed.
void RunSeed() {
    Export<V0>("Qv02_InitLibrary")();
    {
        Fenced list(sizeof(DeviceList));
        if (auto f = Export<int(QVAPI*)(const char*, const char*, DeviceList*)>("Qv02_EnumDevice")) {
            f("USB-DISK", "QUARVEL_FLASHUSB", list.As<DeviceList>());
            // Both enumerations share one list, so the fence is checked after each to tell which
            // call broke it.
            list.Check("Qv02_EnumDevice");
            f("DEV__OEM", "QUARVEL_FLASHUSB", list.As<DeviceList>());
            list.Check("Qv02_EnumDevice(DEV__OEM)");
        }
    }
    {
        Fenced request(sizeof(MinZoneSizeRequest));
        MinZoneSizeRequest* r = request.As<MinZoneSizeRequest>();
        // Seed 3 asks for a capacity of 3931 with 3 files, and sizes from 3000 upward. The file
        // count wraps at 40, so seed 45 gives 5.
        r->capacity = 1000 + g_seed * 977;
        r->fileCount = static_cast<unsigned char>(g_seed % 40);
        for (int i = 0; i < QV_MAX_SECURITY_FILES; ++i)
            r->fileSizes[i] = g_seed * 1000 + i;
        if (auto f = Export<int(QVAPI*)(const MinZoneSizeRequest*)>("Qv02_GetMinZoneSize")) f(r);
        request.Check("Qv02_GetMinZoneSize");
    }
    for (const char* revision : {"2.10", "1.10", "3.10"}) {
        // The entry is built by hand, so opening does not depend on what the hostile enumeration
        // returned.
        Fenced e(sizeof(DeviceListEntry));
        DeviceListEntry* entry = e.As<DeviceListEntry>();
        entry->driveLetters[0] = 'E';
        // The ids are 0 on the 95 line and -1 on NT.
        entry->hostId = entry->targetId = g_line95 ? 0 : -1;
        // The names are copied without a terminator; the zero fill of the fence supplies whatever
        // follows them in the entry.
        std::memcpy(entry->vendor, "USB-DISK", 8);
        std::memcpy(entry->product, "QUARVEL_FLASHUSB", 16);
        std::memcpy(entry->revision, revision, 4);
        Fenced wp(sizeof(int));
        if (auto f = Export<int(QVAPI*)(const DeviceListEntry*, int*)>("Qv02_IsWP")) f(entry, wp.As<int>());
        wp.Check("Qv02_IsWP");
        int h = Export<int(QVAPI*)(const DeviceListEntry*)>("Qv02_OpenDevice")(entry);
        // Covers both calls that received the entry, Qv02_IsWP and Qv02_OpenDevice.
        e.Check("Qv02_OpenDevice");
        if (h != QV_INVALID_DEVICE) {
            RunHandleExports(h, *entry);
            Export<IH>("Qv02_CloseDevice")(h);
        }
    }
    Export<I0>("Qv02_GetLastError")();
    Export<V0>("Qv02_UninitLibrary")();
}

}  // namespace

// Exit code 2 means wrong usage, 1 a disk or DLL that could not be set up, 3 a broken fence and 0
// a full run.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "hostile_probe: DLL DISKDIR FIRSTSEED LASTSEED\n");
        return 2;
    }
    std::string dir = argv[2];
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    g_line95 = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    // An existing disk is used as it is. A new one gets letter E, the same letter RunSeed puts in
    // its entries.
    if (!qvsim::ImageStore(dir).Exists(nullptr)) {
        qvsim::DiskConfig c;
        c.letters = "E";
        std::string error;
        if (!qvsim::ImageStore::Create(dir, c, true, &error)) {
            std::fprintf(stderr, "hostile_probe: %s\n", error.c_str());
            return 1;
        }
    }
    // Both variables are set before the DLL is loaded, so they are in place whenever code in it
    // reads them.
    SetEnvironmentVariableA("QRVL_SIM_DISKS", dir.c_str());
    SetEnvironmentVariableA("QRVL_SIM_NO_WAIT", "1");
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps probes that run side by side out of each other's folder.
    g_folder = std::string(temp) + "qvsim-hostile-" + std::to_string(GetCurrentProcessId());
    g_file = g_folder + "\\readme.txt";
    CreateDirectoryA(g_folder.c_str(), nullptr);
    // 3000 bytes span six 512-byte sectors, the last one partly filled.
    qvsim::WriteTextFile(g_file, std::string(3000, 'q'));
    g_dll = LoadLibraryA(argv[1]);
    if (!g_dll) {
        std::fprintf(stderr, "hostile_probe: cannot load %s (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    // Both ends are included; a first seed above the last runs nothing and still prints "done".
    for (int seed = std::atoi(argv[3]); seed <= std::atoi(argv[4]); ++seed) {
        g_seed = seed;
        qvsim::ImageStore disk(dir);
        // Stores the seed in the disk itself, where the library's requests meet it. The command
        // count goes back to zero so that each seed starts counting from the same point.
        disk.With([&](qvsim::DeviceModel&, qvsim::DiskConfig& c, qvsim::RamState& ram, qvsim::FaultPlan&) {
            c.hostileSeed = static_cast<uint32_t>(seed);
            ram.commands = 0;
        });
        std::printf("seed %d\n", seed);
        // Without the flush a crash could lose the buffered line, and with it the number of the
        // failing seed.
        std::fflush(stdout);
        RunSeed();
    }
    // The file goes first, because RemoveDirectoryA removes empty folders only.
    DeleteFileA(g_file.c_str());
    RemoveDirectoryA(g_folder.c_str());
    std::printf("done\n");
    return 0;
}
