// What the library checks before and around a disk that no simulated disk can show: identities
// that reach the transport without naming a simulated drive ('[' lies between 'Z' and 'a'), the
// listing arguments handed to the transport, and geometries a real transport never passes on.
#include "core_fakes.h"

namespace {

using IdentityTest = CoreTest;

// The geometry comes from the transport as the device gave it; these two never reach the
// core from the simulated disk (a bank of no blocks, and the first generation's one code for
// every bank), but the core's checks must hold for any reply.
TEST_F(IdentityTest, GeometriesNoSimulatedDiskGives) {
    disk.geometry[0] = 2, disk.geometry[4] = 0;  // blocks code 0 of bank 1
    DeviceListEntry entry = Entry("E", "2.30");
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ(0x406, Qv02_GetLastError());
    EXPECT_EQ("Memory Status Reading Fail(Communication)!", LoggedMessage(0x406));
    EXPECT_TRUE(Exists(TempFile(0x406, "Bin")));  // logged with the device
    EXPECT_EQ(1, disk.opens);
    EXPECT_EQ(1, disk.closes);

    disk.geometry[4] = 3;  // bank 1 smaller than bank 0
    entry = Entry("E", "1.50");  // first generation is checked too
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ(0x406, Qv02_GetLastError());
}

TEST_F(IdentityTest, IdentityChecksOfBothLines) {
    const struct {
        const char* what;
        DWORD platform;
        char letter;
        int host, target;
        int word;  // 0: reaches the transport's open
        const char* message;
    } cases[] = {
        {"'A' passes", VER_PLATFORM_WIN32_NT, 'A', -1, -1, 0, nullptr},
        {"'[' lies between 'A' and 'z'", VER_PLATFORM_WIN32_NT, '[', -1, -1, 0, nullptr},
        {"'z' passes", VER_PLATFORM_WIN32_NT, 'z', -1, -1, 0, nullptr},
        {"'@' below 'A'", VER_PLATFORM_WIN32_NT, '@', -1, -1, 0x401, "Invalid Drive Letter : @ "},
        {"'{' above 'z'", VER_PLATFORM_WIN32_NT, '{', -1, -1, 0x401, "Invalid Drive Letter : { "},
        {"95 line: 15/15", VER_PLATFORM_WIN32_WINDOWS, 0, 15, 15, 0, nullptr},
        {"95 line: host 16", VER_PLATFORM_WIN32_WINDOWS, 0, 16, 0, 0x402, "Invalid Host ID : 16 "},
        {"95 line: target -1", VER_PLATFORM_WIN32_WINDOWS, 0, 0, -1, 0x402, "Invalid Target ID : -1 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seam.platform = c.platform;
        disk.opens = 0;
        DeviceListEntry entry = Entry();
        entry.driveLetters[0] = c.letter;
        entry.hostId = c.host;
        entry.targetId = c.target;
        const int handle = Qv02_OpenDevice(&entry);
        if (c.word == 0) {
            EXPECT_NE(QV_INVALID_DEVICE, handle);
            EXPECT_EQ(1, disk.opens);
            Qv02_CloseDevice(handle);
        } else {
            EXPECT_EQ(QV_INVALID_DEVICE, handle);
            EXPECT_EQ(c.word, Qv02_GetLastError());
            EXPECT_EQ(c.message, LoggedMessage(c.word));
            EXPECT_EQ(0, disk.opens);
        }
    }
}

TEST_F(IdentityTest, EnumDevicePassesTheIdsAsEachListingWantsThem) {
    DeviceList list = {};
    EXPECT_EQ(1, Qv02_EnumDevice("DEV__OEM", "QUARVEL", &list));
    EXPECT_EQ(1, Qv02_EnumDevice("dev__oem", "QUARVEL", &list));
    EXPECT_EQ(1, Qv02_EnumDevice("USB-DISK-LONGER", "QUARVEL_FLASHUSB_AND_MORE", &list));
    EXPECT_EQ((std::vector<std::string>{
                  "EnumSupportedDevices[QUARVEL]",
                  "EnumDevices[dev__oem][QUARVEL         ][dev__oem][QUARVEL]",
                  "EnumDevices[USB-DISK][QUARVEL_FLASHUSB][USB-DISK][QUARVEL_FLASHUSB]",
              }),
              disk.enumCalls);

    disk.enumResult = 0;
    EXPECT_EQ(0, Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list));
    EXPECT_EQ(0x302, Qv02_GetLastError());
    EXPECT_EQ("SPTI Error(Invalid Previledge Level)!", LoggedMessage(0x302));
    seam.platform = VER_PLATFORM_WIN32_WINDOWS;
    EXPECT_EQ(0, Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list));
    EXPECT_EQ("ASPI Error!", LoggedMessage(0x302));
    EXPECT_EQ(0, Qv02_EnumDevice("USB-DISK", nullptr, &list));
    EXPECT_EQ(0x303, Qv02_GetLastError());
}

}  // namespace
