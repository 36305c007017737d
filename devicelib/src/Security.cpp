// Security zones: log-in and lock, the lock state, the password and its hint.
//
// The password is checked here, against the copy of the information block read at open; the
// device is only told which zone to unlock.
#include "Security.h"

#include <cstring>

#include "DeviceTransport.h"
#include "Library.h"
#include "ZoneTable.h"

const uint8_t kK401PasswordTable[256] = {
    0x00, 0xDC, 0x45, 0x56, 0xBF, 0x28, 0x39, 0xA2, 0xB3, 0x1C, 0x85, 0x61, 0xCA, 0xDB, 0x44, 0xAD,
    0xBE, 0x27, 0x90, 0xA1, 0x0A, 0x1B, 0x4F, 0xB8, 0xC9, 0x32, 0x43, 0xAC, 0x15, 0x26, 0x8F, 0xF8,
    0x09, 0x3D, 0x4E, 0xB7, 0x20, 0x31, 0x9A, 0xAB, 0x14, 0x7D, 0x8E, 0xC2, 0xD3, 0x3C, 0xA5, 0xB6,
    0x1F, 0x88, 0x99, 0x02, 0x13, 0x7C, 0xB0, 0xC1, 0x2A, 0x3B, 0xA4, 0x0D, 0x1E, 0x87, 0xF0, 0x01,
    0x6A, 0x46, 0xAF, 0x18, 0x29, 0x92, 0xA3, 0x0C, 0x75, 0x86, 0xEF, 0xCB, 0x34, 0x9D, 0xAE, 0x17,
    0x80, 0x91, 0xFA, 0x0B, 0x74, 0xDD, 0xB9, 0x22, 0x33, 0x9C, 0x05, 0x16, 0x7F, 0xE8, 0xF9, 0x62,
    0x73, 0xA7, 0x10, 0x21, 0x8A, 0x9B, 0x04, 0x6D, 0x7E, 0xE7, 0x50, 0x2C, 0x95, 0xA6, 0x0F, 0x78,
    0x89, 0xF2, 0x03, 0x6C, 0xD5, 0xE6, 0x1A, 0x2B, 0x94, 0xFD, 0x0E, 0x77, 0xE0, 0xF1, 0x5A, 0x6B,
    0xD4, 0x08, 0x19, 0x82, 0x93, 0xFC, 0x65, 0x76, 0xDF, 0x48, 0x59, 0x8D, 0x9E, 0x07, 0x70, 0x81,
    0xEA, 0xFB, 0x64, 0xCD, 0xDE, 0x47, 0x23, 0x8C, 0xF5, 0x06, 0x6F, 0xD8, 0xE9, 0x52, 0x63, 0xCC,
    0x35, 0x11, 0x7A, 0x8B, 0xF4, 0x5D, 0x6E, 0xD7, 0x40, 0x51, 0xBA, 0x96, 0xFF, 0x68, 0x79, 0xE2,
    0xF3, 0x5C, 0xC5, 0xD6, 0x3F, 0xA8, 0x84, 0xED, 0xFE, 0x67, 0xD0, 0xE1, 0x4A, 0x5B, 0xC4, 0x2D,
    0x3E, 0x72, 0x83, 0xEC, 0x55, 0x66, 0xCF, 0x38, 0x49, 0xB2, 0xC3, 0xF7, 0x60, 0x71, 0xDA, 0xEB,
    0x54, 0xBD, 0xCE, 0x37, 0xA0, 0xB1, 0xE5, 0xF6, 0x5F, 0xC8, 0xD9, 0x42, 0x53, 0xBC, 0x25, 0x36,
    0x9F, 0x7B, 0xE4, 0x4D, 0x5E, 0xC7, 0x30, 0x41, 0xAA, 0xBB, 0x24, 0x58, 0x69, 0xD2, 0xE3, 0x4C,
    0xB5, 0xC6, 0x2F, 0x98, 0xA9, 0x12, 0xEE, 0x57, 0xC0, 0xD1, 0x3A, 0x4B, 0xB4, 0x1D, 0x2E, 0x97,
};

namespace {

constexpr int kCauseNotFormatted = 0x02;
constexpr int kCauseBadZone = 0x03;
constexpr int kCauseFailed = 0x04;      // a wrong password, or the device refused
constexpr int kCauseAfterMatch = 0x05;  // the unlock or the write after a matching password
// Not a failure: the change stands, but the disk's backup copy of the block still holds the
// old password, and would bring it back if the main copy were lost. Set with a result of 1.
constexpr int kCauseBackupStale = 0x06;
// The disk stopped answering during the write, so that nothing tells whether its next open
// loads the new password or the old one. Set with a result of 0.
constexpr int kCauseOutcomeUnknown = 0x07;

// The 8 bytes a password is compared and stored as: its first 8 characters, zero-padded; on
// the first generation each byte mapped through the table. Wiped when it goes out of scope.
class CPasswordImage {
public:
    CPasswordImage(const DeviceRecord& device, const char* text) {
        for (int i = 0; i < QV_PASSWORD_LEN && text[i]; ++i)
            bytes_[i] = static_cast<uint8_t>(text[i]);
        if (!device.IsK402()) {
            for (uint8_t& b : bytes_)
                b = kK401PasswordTable[b];
        }
    }
    ~CPasswordImage() { SecureZeroMemory(bytes_, sizeof bytes_); }
    CPasswordImage(const CPasswordImage&) = delete;
    CPasswordImage& operator=(const CPasswordImage&) = delete;

    const uint8_t* Bytes() const { return bytes_; }

private:
    uint8_t bytes_[QV_PASSWORD_LEN] = {};
};

// Where the zone's password (K402) or password image (K401) is kept in the block.
uint8_t* StoredPassword(DeviceRecord* device, int zone) {
    if (!device->IsK402()) return device->info.bytes + InfoK401::kPasswordImage;
    return device->info.bytes + DeviceInfoBlock::ZoneEntry(zone) + InfoK402::kZonePassword;
}

uint8_t* Hint(DeviceRecord* device, int zone) {
    if (!device->IsK402()) return device->info.bytes + InfoK401::kHint;
    return device->info.bytes + InfoK402::kHints + QV_HINT_LEN * zone;
}

bool Matches(DeviceRecord* device, int zone, const CPasswordImage& image) {
    return memcmp(StoredPassword(device, zone), image.Bytes(), QV_PASSWORD_LEN) == 0;
}

// The log that records a refused password is readable by every user of the computer: it
// shows neither the attempt nor its length.
const char kPasswordMask[] = "********";

// The checks common to the security exports: handle, formatted, zone number, zone type.
// `typeWord` spells "Type" or "TYPE" in the zone-type message of each generation, as the
// exports always have. Returns the device, or null after failing.
DeviceRecord* CheckSecurityZone(int handle, int zone, int function, const char* typeWordK402,
                                const char* typeWordK401) {
    DeviceRecord* device = CheckHandle(handle, function);
    if (!device) return nullptr;
    const int word = function << 8;
    const char* tag = device->GenerationTag();
    if (!HasUsableZones(*device)) {
        Fail(device, word | kCauseNotFormatted, "Not Formatted (%s)", tag);
        return nullptr;
    }
    if (zone < 0 || zone >= UsableZoneCount(*device)) {
        Fail(device, word | kCauseBadZone, "Invalid Zone Number : %d (%s)", zone, tag);
        return nullptr;
    }
    if (device->IsK402()) {
        if (device->info.ZoneType(zone) != QV_ZONE_SECURITY) {
            Fail(device, word | kCauseBadZone, "Invalid Zone %s : %d (K402)", typeWordK402, zone);
            return nullptr;
        }
    } else if (!device->info.Matches(InfoK401::kZoneKind, "PASSWORD", 8)) {
        Fail(device, word | kCauseBadZone, "Invalid Zone %s : %d (K401)", typeWordK401, 0);
        return nullptr;
    }
    return device;
}

}  // namespace

extern "C" {

int QVAPI Qv02_Login(int handle, int zone, const char* password) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckSecurityZone(handle, zone, kFnLogin, "Type", "Type");
    if (!device) return 0;
    if (!password) {
        Fail(device, kFnLogin << 8 | kCauseFailed, kNullPointer);
        return 0;
    }
    const CPasswordImage image(*device, password);
    if (!Matches(device, zone, image)) {
        Fail(device, kFnLogin << 8 | kCauseFailed, "Invalid Password %s (%s)", kPasswordMask,
             device->GenerationTag());
        return 0;
    }
    CDeviceTransport* transport = Transport();
    if (!transport || !transport->UnlockZone(device, zone)) {
        Fail(device, kFnLogin << 8 | kCauseAfterMatch, "Communication Fail : Log In");
        return 0;
    }
    return 1;
}

int QVAPI Qv02_LockDevice(int handle, int zone) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckSecurityZone(handle, zone, kFnLockDevice, "Type", "Type");
    if (!device) return 0;
    CDeviceTransport* transport = Transport();
    // The first generation has no lock command: the end of a format relocks its zone.
    const int locked =
        transport && (device->IsK402() ? transport->LockZone(device, zone) : transport->EndFormat(device));
    if (!locked) {
        Fail(device, kFnLockDevice << 8 | kCauseFailed, "Communication Fail : LOCK DEVICE (%s)",
             device->GenerationTag());
        return 0;
    }
    return 1;
}

int QVAPI Qv02_GetCurLockMode(int handle, int zone, int* locked) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckSecurityZone(handle, zone, kFnGetCurLockMode, "Type", "Type");
    if (!device) return 0;
    if (!locked) {
        Fail(device, kFnGetCurLockMode << 8 | kCauseBadZone, kNullPointer);
        return 0;
    }
    CDeviceTransport* transport = Transport();
    if (!transport || !transport->GetLockMode(device, zone, locked)) {
        Fail(device, kFnGetCurLockMode << 8 | kCauseFailed, "Communication Fail : %d ", zone);
        return 0;
    }
    return 1;
}

int QVAPI Qv02_ChangePin(int handle, int zone, const char* oldPassword, const char* newPassword,
                         const char* hint) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckSecurityZone(handle, zone, kFnChangePin, "TYPE", "Type");
    if (!device) return 0;
    if (!oldPassword || !newPassword) {
        Fail(device, kFnChangePin << 8 | kCauseFailed, kNullPointer);
        return 0;
    }
    if (!hint) {
        Fail(device, kFnChangePin << 8 | kCauseBadZone, kNullPointer);
        return 0;
    }
    const CPasswordImage oldImage(*device, oldPassword);
    if (!Matches(device, zone, oldImage)) {
        Fail(device, kFnChangePin << 8 | kCauseFailed, "Invalid Password : %s (%s)", kPasswordMask,
             device->GenerationTag());
        return 0;
    }
    DeviceInfoBlock before = device->info;
    const CPasswordImage newImage(*device, newPassword);
    memcpy(StoredPassword(device, zone), newImage.Bytes(), QV_PASSWORD_LEN);
    uint8_t* hintArea = Hint(device, zone);
    const size_t hintLength = strnlen(hint, QV_HINT_LEN);
    memcpy(hintArea, hint, hintLength);
    memset(hintArea + hintLength, 0, QV_HINT_LEN - hintLength);
    if (device->IsK402()) {
        device->info.SetByte(DeviceInfoBlock::ZoneEntry(zone) + InfoK402::kZoneIndex,
                             static_cast<uint8_t>(zone));
    }
    bool backupStale = false, unknown = false;
    const bool written = CommitDeviceInfo(device, before, &backupStale, &unknown);
    // The copy holds the old password; it leaves no trace in freed stack either.
    SecureZeroMemory(&before, sizeof before);
    if (unknown) {
        Fail(device, kFnChangePin << 8 | kCauseOutcomeUnknown,
             "Device Information Update Unknown : Device Not Answering");
        return 0;
    }
    if (!written) {
        Fail(device, kFnChangePin << 8 | kCauseAfterMatch, "Device Information Update Fail : Host to Device");
        return 0;
    }
    if (backupStale) {
        Fail(device, kFnChangePin << 8 | kCauseBackupStale,
             "Backup Information Update Fail : Host to Device");
    }
    return 1;
}

int QVAPI Qv02_GetHint(int handle, int zone, char* out) {
    EnsureLibraryLoaded();
    DeviceRecord* device = CheckSecurityZone(handle, zone, kFnGetHint, "TYPE", "TYPE");
    if (!device) return 0;
    if (!out) {
        Fail(device, kFnGetHint << 8 | kCauseBadZone, kNullPointer);
        return 0;
    }
    memcpy(out, Hint(device, zone), QV_HINT_LEN);
    return 1;
}

}  // extern "C"
