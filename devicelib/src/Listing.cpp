/*
 * Answers, for a disk that is not open yet, which serial and product id it stores in its system
 * block, and walks the present devices for the listings. Both identity reads build a throwaway
 * DeviceRecord and send commands through it, so no slot of the device table is used. Where the
 * geometry is read, it comes first, because the block size and the system block search depend on
 * it. A result of 0 means that the disk could not be asked, while 1 also covers a disk that
 * answered but has no system block.
 */
#include "Listing.h"

#include <cstring>
#include <new>

#include "CommandSetTransport.h"
#include "DeviceRecord.h"
#include "OsSeam.h"
#include "SystemBlockSearch.h"

namespace {

// One less than the buffer in Next, which is zero-filled, so a full-length id still ends in a NUL.
constexpr ULONG kInstanceIdLength = 200;
constexpr DWORD kStoredIdReadLimit = 16384;
constexpr size_t kIdentityBytes = 1024;  // the two sectors that hold the serial and the product id

// The product id a formatted disk keeps in its information block, as a C string.
void TakeStoredId(const BYTE* info, char productId[17]) {
    // The stored field is 16 bytes with no terminator, so `info` must reach at least
    // kStoredProductId + 16 bytes.
    std::memcpy(productId, info + InfoK402::kStoredProductId, 16);
    productId[16] = '\0';
}

// The serial (its first descriptor) and the stored product id of the start of an information
// block.
void TakeIdentity(const BYTE* info, char serial[260], char productId[17]) {
    wchar_t wide[127];
    const int chars = DecodeSerial(info, false, wide);
    // With an explicit length the conversion writes no NUL. Limiting it to 259 bytes leaves room
    // for the one stored below, and a failed conversion returns 0 and gives an empty serial.
    const int n = chars ? WideCharToMultiByte(CP_ACP, 0, wide, chars, serial, 259, nullptr, nullptr) : 0;
    serial[n > 0 ? n : 0] = '\0';
    CharUpperA(serial);
    TakeStoredId(info, productId);
}

}  // namespace

const char kNotFormattedId[] = "NOTFORMATTED";

// The two forms are not mixed: a padded vendor with an unpadded product is no match. memcmp
// compares fixed widths, as inquiry fields carry no NUL, so the four request strings must be
// readable for 8 or 16 bytes.
bool ListingRequest::NamesIdentity(const char* inquiryVendor, const char* inquiryProduct) const {
    return (std::memcmp(inquiryVendor, paddedVendor, 8) == 0 &&
            std::memcmp(inquiryProduct, paddedProduct, 16) == 0) ||
           (std::memcmp(inquiryVendor, vendor, 8) == 0 && std::memcmp(inquiryProduct, product, 16) == 0);
}

CPresentDevices::CPresentDevices()
    : m_set(Os().SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES)) {}

CPresentDevices::~CPresentDevices() {
    if (Listed()) Os().SetupDiDestroyDeviceInfoList(m_set);
}

bool CPresentDevices::Next(std::string* id) {
    SP_DEVINFO_DATA data = {};
    data.cbSize = sizeof data;
    if (!Listed() || !Os().SetupDiEnumDeviceInfo(m_set, m_index, &data)) return false;
    // Advanced before the id is asked for, so a device without one is reported once as empty and
    // the walk goes on.
    ++m_index;
    char text[kInstanceIdLength + 1] = {};
    if (Os().CM_Get_Device_ID_ExA(data.DevInst, text, kInstanceIdLength, 0, nullptr) != CR_SUCCESS)
        text[0] = '\0';
    *id = text;
    return true;
}

void PrepareListingRecord(DeviceRecord* record, HANDLE volume, int host, int target, const char* revision) {
    *record = DeviceRecord();
    record->volume = volume;
    record->hostId = static_cast<uint8_t>(host);
    record->targetId = static_cast<uint8_t>(target);
    // Stops at the NUL of a shorter text; a null revision leaves the field as the fresh record has
    // it.
    for (size_t i = 0; i < 4 && revision && revision[i]; ++i)
        record->revision[i] = revision[i];
    // Block 0 is a real block number, so "not found" has to be negative.
    record->systemBlock = -1;
    record->tempSystemBlock = -1;
}

std::unique_ptr<DeviceRecord> NewListingRecord(HANDLE volume, int host, int target, const char* revision) {
    std::unique_ptr<DeviceRecord> record(new (std::nothrow) DeviceRecord());
    if (record) PrepareListingRecord(record.get(), volume, host, target, revision);
    return record;
}

int ReadListingGeometry(CDeviceTransport* transport, DeviceRecord* record) {
    BYTE geometry[11];
    if (!transport->ReadMemoryStatus(record, geometry) || geometry[2] == 0) return 0;
    record->memStatus.bankCount = geometry[0];
    record->memStatus.flashType = geometry[1];
    record->memStatus.banks[0].pageSize = kSectorSize;
    // The device counts pages in units of 16: a reply of 8 gives 128 pages, hence a block of 128
    // sectors.
    record->memStatus.banks[0].pagesPerBlock = geometry[2] * 16;
    record->blockSize = geometry[2] * 16 * kSectorSize;
    return 1;
}

int ReadStoredProductId(CDeviceTransport* transport, HANDLE volume, char productId[17],
                        const char* revision) {
    std::memset(productId, 0, 17);
    std::unique_ptr<DeviceRecord> record = NewListingRecord(volume, 0, 0, revision);
    if (!record) return 0;
    if (!ReadListingGeometry(transport, record.get())) return 0;

    DWORD readSize = static_cast<DWORD>(record->blockSize);
    int block = 0;
    // A K402 disk has its system block searched for; any other is read at block 0 and judged by
    // its signature afterwards.
    if (record->IsK402()) {
        if (!FindMarkedBlockForNtListing(record.get(), transport, &block)) return 0;
        if (block < 0) {
            std::strcpy(productId, kNotFormattedId);
            return 1;
        }
        if (readSize > kStoredIdReadLimit) readSize = kStoredIdReadLimit;
    }
    // Also guarantees the four signature bytes compared below.
    if (readSize < InfoK402::kStoredProductId + 16) return 0;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[readSize]);
    if (!buffer ||
        !transport->ReadPhysicalBlock(record.get(), 0, static_cast<WORD>(block), readSize, buffer.get()))
        return 0;
    if (!record->IsK402() && std::memcmp(buffer.get(), "SBLK", 4) != 0) {
        std::strcpy(productId, kNotFormattedId);
        return 1;
    }
    TakeStoredId(buffer.get(), productId);
    return 1;
}

int ReadDeviceIdentity(CCommandSetTransport* transport, int host, int target, char serial[260],
                       const char* revision, char productId[17]) {
    serial[0] = '\0';
    // Checked before the numbers are narrowed to the record's 8-bit fields, where 256 would turn
    // into 0.
    if (host < 0 || host > kMaxHostTargetId || target < 0 || target > kMaxHostTargetId) return 0;
    std::unique_ptr<DeviceRecord> record = NewListingRecord(INVALID_HANDLE_VALUE, host, target, revision);
    if (!record) return 0;
    const CommandForm form = CommandFormOf(revision);
    std::unique_ptr<BYTE[]> info;

    if (form != CommandForm::First) {
        // The spare's page depends on the flash type, which the geometry gives.
        if (!ReadListingGeometry(transport, record.get())) return 0;
        int marked = -1;
        if (!FindSystemBlockFor95Listing(record.get(), transport, &marked)) return 0;
        if (marked < 0) return 1;
        const DeviceCommand command = CommandSet::ReadIdentitySectors(form, static_cast<WORD>(marked));
        std::unique_ptr<BYTE[]> slots(new (std::nothrow) BYTE[command.transferLength]);
        info.reset(new (std::nothrow) BYTE[kIdentityBytes]);
        if (!slots || !info || !transport->SendCommand(record.get(), command, slots.get())) return 0;
        // Each sector travels in a slot with its spare; the information block is the sectors alone.
        const DWORD slot = command.transferLength / 2;
        // If the transfer were 1056 bytes, a slot would be 528 and the second sector would start
        // at byte 528, past the first one's spare.
        std::memcpy(info.get(), slots.get(), kSectorSize);
        std::memcpy(info.get() + kSectorSize, slots.get() + slot, kSectorSize);
    } else {
        BYTE reply[4];
        if (!transport->SendCommand(record.get(), CommandSet::MemoryStatus(form), reply)) return 0;
        // The last reply byte counts sectors: 1 falls short of the two that the identity needs and
        // fails, 2 is just enough.
        const DWORD blockSize = static_cast<DWORD>(reply[3]) * kSectorSize;
        // A block too small to hold the identity is no system block of this disk.
        if (blockSize < kIdentityBytes) return 0;
        info.reset(new (std::nothrow) BYTE[blockSize]);
        if (!info ||
            !transport->SendCommand(record.get(), CommandSet::ReadIdentityBlock(blockSize), info.get()))
            return 0;
        if (std::memcmp(info.get(), "SBLK", 4) != 0) return 1;
    }
    TakeIdentity(info.get(), serial, productId);
    return 1;
}

// The length test stops a 20-character request from matching on its first 16 characters. The
// comparison is exact, so "ABC" does not match an id stored as "ABC" followed by blanks.
bool StoredIdMatches(const char* stored, const char* wanted) {
    return stored[0] != '\0' && std::strlen(wanted) <= 16 && std::strncmp(stored, wanted, 16) == 0;
}
