#include "Listing.h"

#include <cstring>
#include <new>

#include "DeviceRecord.h"
#include "DeviceTransport.h"
#include "OsSeam.h"

namespace {

constexpr ULONG kInstanceIdLength = 200;

}  // namespace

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
    for (size_t i = 0; i < 4 && revision && revision[i]; ++i)
        record->revision[i] = revision[i];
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
    record->memStatus.banks[0].pagesPerBlock = geometry[2] * 16;
    record->blockSize = geometry[2] * 16 * kSectorSize;
    return 1;
}
