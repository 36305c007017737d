// What the listings of both lines share: the request behind EnumDevices and EnumSupportedDevices,
// the walk over the system's present devices, the reads that ask a disk who it is (over the
// transport's commands), and the order and grouping of the drive letters found. How a line finds
// a unit and its letter, and how it sends a command, stay with the line's transport.
#pragma once

#include <windows.h>
#include <mbstring.h>
#include <setupapi.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CCommandSetTransport;
class CDeviceTransport;
struct DeviceRecord;

constexpr int kListedDisks = 16;
// The highest host and target number the 95 line's SCSI layer addresses.
constexpr int kMaxHostTargetId = 15;
constexpr int kUnitsPerDisk = 8;
// The longest registry string a listing reads, and the standard inquiry data both lines ask for.
constexpr DWORD kListingValueLength = 260;
constexpr DWORD kInquiryLength = 36;

struct ListingRequest {
    // EnumDevices: the given identity, blank-padded and as given.
    const char* paddedVendor;
    const char* paddedProduct;
    const char* vendor;
    const char* product;
    // EnumSupportedDevices: the stored product id asked for (null for EnumDevices).
    const char* productId;

    // True when an inquiry's vendor (8 characters) and product (16) are the given identity, in
    // either form.
    bool NamesIdentity(const char* inquiryVendor, const char* inquiryProduct) const;
};

// The present devices of every class as SetupAPI lists them, let go with the object.
class CPresentDevices {
public:
    CPresentDevices();
    ~CPresentDevices();
    CPresentDevices(const CPresentDevices&) = delete;
    CPresentDevices& operator=(const CPresentDevices&) = delete;

    // False when the system gave no list.
    bool Listed() const { return m_set != INVALID_HANDLE_VALUE; }
    // The instance id of the next device, empty when the system gives none for it; false after
    // the last device.
    bool Next(std::string* id);

private:
    HDEVINFO m_set;
    DWORD m_index = 0;
};

// Makes `record` a listing's own record for commands to a disk that is not open: reached through
// an open volume (NT line) or by host adapter and target (95 line), for the revision text given
// (its first 4 characters), with no system block found yet.
void PrepareListingRecord(DeviceRecord* record, HANDLE volume, int host, int target, const char* revision);
// The same in a record of its own; null when there is no memory for it.
std::unique_ptr<DeviceRecord> NewListingRecord(HANDLE volume, int host, int target, const char* revision);

// Reads the geometry into a listing's own record: the flash type and bank 0's block layout, which
// decide where a block's spare is and how much of a block there is to read. 0 when the read fails
// or the device reports no pages per block.
int ReadListingGeometry(CDeviceTransport* transport, DeviceRecord* record);

// What a disk keeps of itself in its system block, read for a listing before the disk is open.
// The product id stored in a formatted disk's system block, reached through its volume (NT line):
// 16 characters and a NUL, or "NOTFORMATTED". 0, with the text empty, when a read fails.
int ReadStoredProductId(CDeviceTransport* transport, HANDLE volume, char productId[17], const char* revision);
extern const char kNotFormattedId[];
// The serial (upper case, at most 259 characters) and the stored product id (16 characters) of the
// disk at a host adapter and target (95 line). A disk without a system block yields an empty
// serial and leaves the product id as it was. 0 when a read fails.
int ReadDeviceIdentity(CCommandSetTransport* transport, int host, int target, char serial[260],
                       const char* revision, char productId[17]);
// Whether the product id a caller asked for is the one a disk keeps: a disk without one never
// matches, whatever the caller asked.
bool StoredIdMatches(const char* stored, const char* wanted);

// The scans keep their units in the system's multibyte order of `text`. Stable insertion: a unit
// goes before the first earlier unit whose text is greater.
template <typename Unit>
void InsertInScanOrder(std::vector<Unit>* units, const Unit& unit) {
    size_t at = 0;
    while (at < units->size() && _mbscmp(reinterpret_cast<const unsigned char*>((*units)[at].text.c_str()),
                                         reinterpret_cast<const unsigned char*>(unit.text.c_str())) <= 0)
        ++at;
    units->insert(units->begin() + static_cast<std::ptrdiff_t>(at), unit);
}

// Groups sorted units into at most kListedDisks disks. A unit for which StartsDisk() holds starts a
// disk with its letter for unit 0. Any other unit (1 to 7) joins the disk just started only when it
// is the same device (SameDevice): a unit whose disk was not started (the unit that starts it has
// no letter, or the table is full) must not lend its letter to a neighbour. Writes each disk's
// letters into its row of `letters` and leaves the rest as it was; returns the unit that started
// each disk.
template <typename Unit>
std::vector<const Unit*> GroupIntoDisks(const std::vector<Unit>& units,
                                        char letters[kListedDisks][kUnitsPerDisk]) {
    std::vector<const Unit*> disks;
    bool started = false;  // whether the disk just started took a row
    for (const Unit& unit : units) {
        if (unit.StartsDisk()) {
            started = disks.size() < static_cast<size_t>(kListedDisks);
            if (!started) continue;
            letters[disks.size()][0] = unit.letter;
            disks.push_back(&unit);
        } else if (started && unit.unit > 0 && unit.unit < kUnitsPerDisk && unit.SameDevice(*disks.back())) {
            letters[disks.size() - 1][unit.unit] = unit.letter;
        }
    }
    return disks;
}
