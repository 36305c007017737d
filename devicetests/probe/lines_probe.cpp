// One user's session on every simulated disk the library lists, on whichever line the system
// reports (the simulated binding answers both; the 95 line goes through WNASPI32.DLL beside this
// program). It prints one line per step: "<step> ok", or "<step> FAIL 0x<error word>", and the
// values a step reads. The end-to-end tests run it once per line and compare.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "QrvlLibX.h"

namespace {

bool Step(const char* name, bool ok) {
    if (ok) {
        std::printf("%s ok\n", name);
    } else {
        std::printf("%s FAIL 0x%X\n", name, static_cast<unsigned>(Qv02_GetLastError()));
    }
    return ok;
}

void Session(const DeviceListEntry& entry) {
    char letters[9] = {};
    for (int u = 0; u < 8; ++u)
        letters[u] = entry.driveLetters[u] ? entry.driveLetters[u] : '-';
    std::printf("disk %s [%s] [%s] [%s]\n", letters, entry.vendor, entry.product, entry.revision);
    const bool k402 = entry.revision[0] >= '2';

    // Write protection of a listed disk that is not open.
    int protectedNow = -1;
    if (Step("iswp", Qv02_IsWP(&entry, &protectedNow) == 1)) std::printf("protected %d\n", protectedNow);

    const int handle = Qv02_OpenDevice(&entry);
    if (!Step("open", handle != QV_INVALID_DEVICE)) return;
    MemoryStatus memory = {};
    int capacity = 0;
    Step("memstatus", Qv02_GetMemStatus(handle, &memory) == 1);
    Step("capacity", Qv02_GetTotalCap(handle, &capacity) == 1);
    const unsigned block = static_cast<unsigned>(memory.banks[0].pagesPerBlock) * 512;

    // Partition: the second generation gets a normal zone and a security zone, the first
    // generation's one zone becomes a security zone.
    ZoneInfoTable zones = {};
    const unsigned whole = block ? static_cast<unsigned>(capacity) / block * block : 0;
    if (k402) {
        zones.count = 2;
        zones.zones[0].type = QV_ZONE_NORMAL;
        zones.zones[0].size = 64 * block;
        zones.zones[1].type = QV_ZONE_SECURITY;
        zones.zones[1].size = whole - 64 * block;
    } else {
        zones.count = 1;
        zones.zones[0].type = QV_ZONE_SECURITY;
        zones.zones[0].size = whole;
    }
    Step("partition", Qv02_SetZoneInfo(handle, &zones) == 1);
    const int security = k402 ? 1 : 0;

    MakeFsOptions options = {};
    options.bootFolder = "";
    options.clusterFlag = 1;
    for (int z = 0; z < zones.count; ++z)
        Step("makefs", Qv02_MakeFS(handle, z, &options) == 1);
    // As the manager ends a format: the disk takes up its new zones.
    Step("updateparam", Qv02_UpdateParam(handle) == 1);

    // The password and its hint, and the log-in with them.
    Step("changepin", Qv02_ChangePin(handle, security, "", "pw1234", "the hint") == 1);
    Step("lock", Qv02_LockDevice(handle, security) == 1);
    Step("wrong-password", Qv02_Login(handle, security, "pw9999") == 0 && Qv02_GetLastError() != 0);
    Step("login", Qv02_Login(handle, security, "pw1234") == 1);
    char hint[QV_HINT_LEN] = {};
    Step("hint", Qv02_GetHint(handle, security, hint) == 1 && std::strcmp(hint, "the hint") == 0);
    int locked = -1;
    if (Step("lockmode", Qv02_GetCurLockMode(handle, security, &locked) == 1))
        std::printf("locked %d\n", locked);

    // Sectors of the unlocked zone, written and read back.
    std::vector<unsigned char> out(2048), in(2048);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<unsigned char>(i * 7 + 3);
    Step("write-sectors", Qv02_WriteSecByZone(handle, security, 300, 2048, out.data()) == 1);
    Step("read-sectors", Qv02_ReadSecByZone(handle, security, 300, 2048, in.data()) == 1 && in == out);

    // Write protection in software, seen through the listed entry as well.
    int mode = -1;
    if (Step("wpmode", Qv02_GetWPMode(handle, &mode) == 1)) std::printf("mode %d\n", mode);
    for (int on : {1, 0}) {
        Step(on ? "setwp-on" : "setwp-off", Qv02_SetWP(handle, on) == 1);
        if (Step("iswp", Qv02_IsWP(&entry, &protectedNow) == 1)) std::printf("protected %d\n", protectedNow);
    }

    // Listed again, the disk shows the drive letters of its new zones.
    DeviceList again = {};
    if (Step("relist", Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &again) == 1)) {
        for (int i = 0; i < again.count && i < QV_MAX_LIST_ENTRIES; ++i) {
            if (std::strcmp(again.entries[i].revision, entry.revision) != 0) continue;
            char now[9] = {};
            for (int u = 0; u < 8; ++u)
                now[u] = again.entries[i].driveLetters[u] ? again.entries[i].driveLetters[u] : '-';
            std::printf("letters %s\n", now);
        }
    }

    Step("checkdisk", Qv02_CheckDisk(handle, 0, nullptr, 0) == 1);
    Step("close", Qv02_CloseDevice(handle) == 1);
}

}  // namespace

int main() {
    Qv02_InitLibrary();
    DeviceList list = {};
    if (Step("list", Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list) == 1)) {
        std::printf("count %d\n", list.count);
        for (int i = 0; i < list.count && i < QV_MAX_LIST_ENTRIES; ++i) {
            std::printf("entry %d %d\n", list.entries[i].hostId, list.entries[i].targetId);
            Session(list.entries[i]);
        }
    }
    Qv02_UninitLibrary();
    std::fflush(stdout);
    return 0;
}
