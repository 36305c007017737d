// The listings against the system's own device set and registry (Wine's SetupAPI lists the device
// keys written under HKLM\SYSTEM\CurrentControlSet\Enum). The disks are simulated, and the drive
// list and, on the 95 line, the ASPI layer stay the test's own: Wine has no USB disks to ask.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AspiTransport.h"
#include "OsSeamWin32.h"
#include "SptiTransport.h"
#include "listing_seam.h"
#include "listings_registry.h"

namespace {

// The listings' seam, with the device set, the registry and the administrator test of the system.
class CSystemRegistrySeam : public CListingSeam {
public:
    CSystemRegistrySeam() : system_(new COsSeamWin32) {
        HMODULE setupApi = ::LoadLibraryA("setupapi.dll");
        // The configuration manager's CM_Get_Device_ID_ExA is a stub under Wine; SetupAPI's own
        // CM_Get_Device_IDA answers for the same device set.
        if (setupApi)
            getDeviceId_ = reinterpret_cast<decltype(getDeviceId_)>(
                reinterpret_cast<void*>(::GetProcAddress(setupApi, "CM_Get_Device_IDA")));
    }
    bool Usable() const { return getDeviceId_ != nullptr; }

    HDEVINFO SetupDiGetClassDevsA(const GUID* guid, PCSTR enumerator, HWND parent, DWORD flags) override {
        return system_->SetupDiGetClassDevsA(guid, enumerator, parent, flags);
    }
    BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data) override {
        return system_->SetupDiEnumDeviceInfo(set, index, data);
    }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override {
        return system_->SetupDiDestroyDeviceInfoList(set);
    }
    CONFIGRET CM_Get_Device_ID_ExA(DEVINST instance, PCHAR buffer, ULONG length, ULONG flags,
                                   HMACHINE) override {
        return getDeviceId_(instance, buffer, length, flags);
    }
    LONG RegOpenKeyExA(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY result) override {
        return system_->RegOpenKeyExA(root, path, options, access, result);
    }
    LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                          LPDWORD length) override {
        return system_->RegQueryValueExA(key, name, reserved, type, data, length);
    }
    LONG RegCloseKey(HKEY key) override { return system_->RegCloseKey(key); }
    bool IsUserAdministrator() override { return system_->IsUserAdministrator(); }

private:
    std::unique_ptr<IOsSeam> system_;
    CONFIGRET(WINAPI* getDeviceId_)(DEVINST, PSTR, ULONG, ULONG) = nullptr;
};

class SystemRegistryListingTest : public ::testing::Test {
protected:
    CSystemRegistrySeam seam;
    CSeamScope scope{&seam};
    CRegistryFixture registry;

    void SetUp() override {
        // The one test against the system's own device set must not pass by not running.
        ASSERT_TRUE(seam.Usable()) << "setupapi.dll has no CM_Get_Device_IDA";
    }

    // A USB storage unit of the NT line mounted on `letter`.
    void NtUnit(const std::string& instance, const std::string& prefix, char letter) {
        const std::string device = "USBSTOR\\DISK&VEN_QVTEST&PROD_LISTING&REV_2.10";
        registry.Key(kEnum, device + "\\" + instance);
        registry.String(kEnum + device + "\\" + instance, "ClassGUID", kDiskDriveClass);
        registry.String(kEnum + device + "\\" + instance, "ParentIdPrefix", prefix);
        const std::string text = "\\??\\STORAGE#RemovableMedia#" + prefix + "&RM#{53f5630d-b6bf-11d0-94f2}";
        std::vector<BYTE> value;
        for (char c : text) {
            value.push_back(static_cast<BYTE>(c));
            value.push_back(0);
        }
        registry.Value("SYSTEM\\MountedDevices", std::string("\\DosDevices\\") + letter + ":", REG_BINARY,
                       value.data(), static_cast<DWORD>(value.size()));
        seam.driveLetters += letter;
    }
};

TEST_F(SystemRegistryListingTest, TheNtLineGroupsTheUnitsThatTheSystemLists) {
    NtUnit("QVSER1&0", "7&QVTEST1&0", 'Q');
    NtUnit("QVSER1&1", "7&QVTEST2&0", 'R');
    NtUnit("QVSER2&0", "7&QVTEST3&0", 'S');
    ListedDisk disk;
    disk.letter = 'Q';
    seam.Plug(disk);

    char letters[16][8];
    const int disks = CSptiTransport::GetUsbDriveLetters(letters);
    ASSERT_EQ(2, disks);
    EXPECT_EQ(std::string("QR\0\0\0\0\0\0", 8), std::string(letters[0], 8));
    EXPECT_EQ(std::string("S\0\0\0\0\0\0\0", 8), std::string(letters[1], 8));

    // The listing asks the system whether the user may send pass-through commands.
    CSptiTransport transport;
    DeviceList list = {};
    ASSERT_EQ(1, transport.EnumDevices("USB-DISK", "QUARVEL_FLASHUSB", "USB-DISK", "QUARVEL_FLASHUSB", &list))
        << "the user of the test prefix is no administrator";
    ASSERT_EQ(1, list.count);  // S opens no disk
    EXPECT_EQ('Q', list.entries[0].driveLetters[0]);
    EXPECT_EQ('R', list.entries[0].driveLetters[1]);
}

TEST_F(SystemRegistryListingTest, The95LineReadsTheScsiEnumerationValues) {
    seam.platform = VER_PLATFORM_WIN32_WINDOWS;
    seam.major = 4;
    seam.minor = 10;
    // The device keys where the system lists them, the values where the 95 line keeps them.
    const struct {
        const char* id;
        const char* unit;
        const char* letter;
    } units[] = {
        {"SCSI\\USB-DISKQUARVEL_FLASHUSB\\QVUSB&LUN0&QVSER9", "0", "T"},
        {"SCSI\\USB-DISKQUARVEL_FLASHUSB\\QVUSB&LUN1&QVSER9", "1", "U"},
    };
    for (const auto& u : units) {
        registry.Key(kEnum, u.id);
        registry.String(kEnum + std::string(u.id), "ClassGUID", kDiskDriveClass);
        registry.Key("", std::string("Enum\\") + u.id);
        const std::string values = std::string("Enum\\") + u.id;
        registry.String(values, "SCSILUN", u.unit);
        registry.String(values, "CurrentDriveLetterAssignment", u.letter);
        registry.String(values, "Manufacturer", "USB-DISK");
        registry.String(values, "ProductId", "QUARVEL_FLASHUSB");
    }
    CAspiTransport transport;
    std::vector<CAspiTransport::DiskLetters> disks;
    ASSERT_EQ(1, transport.FindDriveLetters(&disks));
    EXPECT_EQ("USB-DISK,QUARVEL_FLASHUSB,QVSER9,TU      ", disks[0].Text());
}

}  // namespace
