// Qv02_IsWP: the write protection of a listed disk, which need not be open.
#include "DeviceTransport.h"
#include "Library.h"

namespace {

constexpr int kWord = kFnIsWp << 8;

// The identity a listed disk is reached by: its first drive letter on the NT line, its host
// adapter and target on the 95 line. Fails (logged without a device) and returns false.
bool CheckListedIdentity(const DeviceListEntry* entry, bool nt) {
    if (nt) {
        const unsigned char letter = static_cast<unsigned char>(entry->driveLetters[0]);
        if (letter < 'A' || letter > 'z') {
            Fail(nullptr, kWord | 0x01, "Invalid Drive Letter : %c ", letter);
            return false;
        }
        return true;
    }
    if (entry->hostId < 0 || entry->hostId > 15) {
        Fail(nullptr, kWord | 0x02, "Invalid Host ID : %d ", entry->hostId);
        return false;
    }
    if (entry->targetId < 0 || entry->targetId > 15) {
        Fail(nullptr, kWord | 0x02, "Invalid Target ID : %d ", entry->targetId);
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

int QVAPI Qv02_IsWP(const DeviceListEntry* entry, int* isProtected) {
    EnsureLibraryLoaded();
    const bool nt = IsNtPlatform();
    if (!entry || !isProtected) {
        Fail(nullptr, kWord | (nt ? 0x01 : 0x02), "Invalid Parameter : NULL Pointer");
        return 0;
    }
    if (!CheckListedIdentity(entry, nt)) return 0;
    CDeviceTransport* transport = Transport();
    if (!transport || !transport->IsWriteProtected(entry, isProtected)) {
        Fail(nullptr, kWord | 0x03, "Communication Fail : Is Write Protect");
        return 0;
    }
    return 1;
}

}  // extern "C"
