// The library frame: error word, error log and dump, handle check, set-up and tear-down.
#include "memory_disk.h"

namespace {

using qvsim::Generation;

class LibraryTest : public MemoryDiskTest {
protected:
    // The defaults match the disk that AddDiskE adds, so Entry() opens it without arguments.
    static DeviceListEntry Entry(const char* letters = "E", const char* revision = "2.10") {
        return DiskEntry(letters, revision);
    }
    // A formatted second-generation disk lettered E.
    qvsim::MemoryDisk& AddDiskE() { return AddDisk(DiskOf(Generation::K402, "2.10", "E")); }
};


TEST_F(LibraryTest, ErrorWordIsReadAndCleared) {
    AddDiskE();
    // No device was opened, so the handle check refuses this value. The error word holds the
    // function code in its high byte and the reason in its low byte: 0x05 for CloseDevice, 0x01
    // for an invalid handle.
    EXPECT_EQ(0, Qv02_CloseDevice(static_cast<int>(0xCCCCCCCC)));
    EXPECT_EQ(0x501, Qv02_GetLastError());
    // The read above reset the word, so a second read gives 0.
    EXPECT_EQ(0, Qv02_GetLastError());

    // An older error stays until it is read or overwritten; a success leaves it alone.
    DeviceListEntry entry = Entry();
    // Handle 0 is refused, which leaves 0x601 pending across the successful open below.
    EXPECT_EQ(0, Qv02_GetMemStatus(0, nullptr));
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    EXPECT_EQ(0x601, Qv02_GetLastError());
}

TEST_F(LibraryTest, InvalidHandleLogsExactLinesWithoutDump) {
    EXPECT_EQ(0, Qv02_CloseDevice(static_cast<int>(0xCCCCCCCC)));
    const std::string rule(61, '=');
    // The whole file is compared, so the CRLF line ends and the 61-character rules are part of the
    // expected format.
    EXPECT_EQ(
        "FUNCTION CODE : CloseDevice\r\n" + rule + "\r\nInvalid Handle : 0xCCCCCCCC\r\n" + rule + "\r\n",
        Read(TempFile(0x501, "log")));
    // A refused handle leads to no device, hence to no block that could be dumped.
    EXPECT_FALSE(Exists(TempFile(0x501, "Bin")));
}

TEST_F(LibraryTest, RefusesEveryHandleThatIsNotOpen) {
    AddDiskE();
    DeviceListEntry entry = Entry();
    const int closed = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, closed);
    ASSERT_EQ(1, Qv02_CloseDevice(closed));
    // Left open on purpose: the InitLibrary call below must void it without a CloseDevice.
    const int voided = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, voided);
    Qv02_InitLibrary();
    const int open = Qv02_OpenDevice(&entry);  // may reuse the freed slot, never a handle
    ASSERT_NE(QV_INVALID_DEVICE, open);

    // The last row is one above a handle that is open, so a near miss has to be refused as well.
    const struct {
        const char* what;
        int handle;
    } cases[] = {
        {"zero", 0},
        {"minus one", -1},
        {"uninitialised", static_cast<int>(0xCCCCCCCC)},
        {"garbage", 0x12345678},
        {"closed", closed},
        {"voided by InitLibrary", voided},
        {"open handle + 1", open + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStatus status;
        EXPECT_EQ(0, Qv02_GetMemStatus(c.handle, &status));
        EXPECT_EQ(0x601, Qv02_GetLastError());
        char expected[40];
        // The handle is logged as eight hex digits, so 0 appears as 0x00000000 and -1 as
        // 0xFFFFFFFF.
        snprintf(expected, sizeof(expected), "Invalid Handle : 0x%08X", static_cast<unsigned>(c.handle));
        EXPECT_EQ(expected, LoggedMessage(0x601));
        // A second export on the same handle must replace the error with its own code, 0x501 in
        // place of 0x601.
        EXPECT_EQ(0, Qv02_CloseDevice(c.handle));
        EXPECT_EQ(0x501, Qv02_GetLastError());
    }
    // The refused calls, including the one on the neighbouring value, must leave the open device
    // usable.
    EXPECT_EQ(1, Qv02_CloseDevice(open));
}

TEST_F(LibraryTest, FailureWithDeviceLogsItAndDumpsTheBlockWithoutPasswords) {
    qvsim::DiskConfig config = DiskOf(Generation::K402, "2.10", "EF");
    config.banks = 2;  // two banks of 1024 blocks, 16 KB blocks
    qvsim::MemoryDisk& disk = AddDisk(config, false);
    std::vector<BYTE> block = SystemBlock(16384, 3);
    // Each zone has a 16-byte entry from offset 64, with eight password bytes after its first
    // byte: zone 0 uses 65 to 72, zone 7 uses 177 to 184.
    for (int zone = 0; zone < 8; ++zone)
        memcpy(&block[64 + 16 * zone + 1], "secret!!", 8);
    WriteBlock(disk, 5, block, 0xFD);
    DeviceListEntry entry = Entry("EF");
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);

    // The handle is good and only the pointer is null, so the reason byte is 02 and the log can
    // describe the device.
    EXPECT_EQ(0, Qv02_GetMemStatus(handle, nullptr));
    EXPECT_EQ(0x602, Qv02_GetLastError());
    const std::string rule(61, '=');
    // The log names the function GetMemoryStatus although the export is Qv02_GetMemStatus. Each
    // bank shows 1024 blocks of 16 KB, which is 16384 KB, and the system block is 5, where the
    // test wrote it. The handle is compared literally, so this test depends on how handles are
    // numbered.
    EXPECT_EQ(
        "FUNCTION CODE : GetMemoryStatus\r\n" + rule + "\r\nInvalid Parameter : NULL Pointer\r\n" + rule +
            "\r\n"
            "CurIndex : 0\r\nhDevice : 0x51570004\r\nDriveLetter : EF\r\nHost Id : 255\r\nTarget Id : 255\r\n"
            "Vendor : USB-DISK\r\nProduct : QUARVEL_FLASHUSB\r\nRevision : 2.10\r\n"
            "Flash Count : 2\r\nFlash Type : 0\r\nFlash Bank 0 : 16384 KB\r\nFlash Bank 1 : 16384 KB\r\n"
            "System Block : 5\r\nTemporary System Block : -1\r\nBlock Size : 16384\r\n",
        Read(TempFile(0x602, "log")));

    // The dump holds the first 8192 bytes of the 16384-byte block. Passwords are overwritten with
    // zeros in place, so all other bytes keep their offsets.
    std::string expected(block.begin(), block.begin() + 8192);
    for (int zone = 0; zone < 8; ++zone)
        expected.replace(64 + 16 * zone + 1, 8, 8, '\0');
    EXPECT_EQ(expected, Read(TempFile(0x602, "Bin")));

    // The copy in memory keeps its passwords: written back, the block is what was read.
    ASSERT_TRUE(SyncDeviceInfo(FindDevice(handle), kSyncHostToDevice));
    const std::vector<BYTE> written = ReadBlock(disk, 5);
    // Compares the same 8192 bytes as the dump. Had the masking been done in the device's own
    // copy, zeros would now be on the disk.
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 8192, written.begin()));
}

// In this layout the hidden bytes are a single run of eight at offsets 52 to 59, not one run per
// zone.
TEST_F(LibraryTest, DumpOfFirstGenerationHidesThePasswordImage) {
    qvsim::MemoryDisk& disk = AddDisk(DiskOf(Generation::K401, "1.10", "E"), false);
    const std::vector<BYTE> block = SystemBlock(16384, 9, "SBLK");
    WriteBlock(disk, 0, block);
    DeviceListEntry entry = Entry("E", "1.10");
    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    EXPECT_EQ(0, Qv02_GetMemStatus(handle, nullptr));
    std::string expected(block.begin(), block.begin() + 8192);
    expected.replace(52, 8, 8, '\0');
    EXPECT_EQ(expected, Read(TempFile(0x602, "Bin")));
}

TEST_F(LibraryTest, InitAndUninitCloseTheVolumesOfOpenDevices) {
    AddDiskE();
    CVolumeCounter disk(Seam());
    // Kept in a named variable because a temporary would be destroyed at the end of the statement,
    // before the library calls that are to be counted.
    const auto inUse = UseLocalSeam(disk);
    DeviceListEntry entry = Entry();
    // The same disk is opened twice, giving two open devices; InitLibrary must close a volume for
    // each, so the counter reaches 2.
    ASSERT_NE(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    ASSERT_NE(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    Qv02_InitLibrary();
    EXPECT_EQ(2, disk.closes);

    const int handle = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, handle);
    Qv02_UninitLibrary();
    // The counter is never reset: two closes from InitLibrary and one from UninitLibrary make 3.
    EXPECT_EQ(3, disk.closes);

    // Without a transport the device exports fail until the library is set up again.
    DeviceList list = {};
    EXPECT_EQ(0, Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list));
    EXPECT_EQ(0x301, Qv02_GetLastError());
    EXPECT_EQ("Device Class Initialization Fail!", LoggedMessage(0x301));
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ(0x403, Qv02_GetLastError());
    // UninitLibrary has voided this handle, so closing it fails like any unknown handle.
    EXPECT_EQ(0, Qv02_CloseDevice(handle));
    EXPECT_EQ(0x501, Qv02_GetLastError());

    // Setting the library up again is enough to open devices; the same entry works unchanged.
    Qv02_InitLibrary();
    EXPECT_NE(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
}

TEST_F(LibraryTest, GetOsVersionFailureShowsItsBoxAndTakesThe95Line) {
    AddDiskE();
    // Only the version query is replaced; the base class forwards the other calls to the fixture's
    // seam, where the message box is recorded.
    struct NoVersion : CForwardingSeam {
        using CForwardingSeam::CForwardingSeam;
        BOOL GetVersionExA(LPOSVERSIONINFOA) override { return FALSE; }
    } noVersion(Seam());
    const auto inUse = UseLocalSeam(noVersion);
    DeviceListEntry entry = Entry();  // NT-style entry: host and target -1
    // With no version to go by, the open takes the 95 path, which needs a real host id and so
    // refuses the entry's -1.
    EXPECT_EQ(QV_INVALID_DEVICE, Qv02_OpenDevice(&entry));
    EXPECT_EQ(0x402, Qv02_GetLastError());
    // The space after -1 belongs to the message and must stay for the comparison to hold.
    EXPECT_EQ("Invalid Host ID : -1 ", LoggedMessage(0x402));
    ASSERT_EQ(1u, Seam().messageBoxes.size());
    EXPECT_EQ("Get OS Version Fail", Seam().messageBoxes[0]);
}

// Every export that takes a handle checks it first and fails under its own function code.
TEST_F(LibraryTest, ExportsCheckTheHandleAndFailUnderTheirCode) {
    AddDiskE();
    DeviceListEntry entry = Entry();
    const int h = Qv02_OpenDevice(&entry);
    ASSERT_NE(QV_INVALID_DEVICE, h);
    ZoneInfoTable zones = {};
    MakeFsOptions options = {};
    char buffer[512] = {};
    int value = 0;
    // Lambdas without captures convert to plain function pointers, so exports with different
    // parameters fit one table; each lambda uses only the arguments its export needs.
    const struct {
        int code;
        int (*call)(int handle, void* p, int* v);
    } cases[] = {
        {0x0D, [](int x, void*, int*) { return Qv02_ResetDevice(x); }},
        {0x09, [](int x, void*, int*) { return Qv02_RefreshWindow(x, 0); }},
        {0x08, [](int x, void*, int*) { return Qv02_UpdateParam(x); }},
        {0x0A, [](int x, void*, int* v) { return Qv02_GetTotalCap(x, v); }},
        {0x0E, [](int x, void* p, int* v) { return Qv02_GetSerialNo(x, static_cast<char*>(p), v); }},
        {0x14, [](int x, void* p, int*) { return Qv02_GetZoneInfo(x, static_cast<ZoneInfoTable*>(p)); }},
        {0x15, [](int x, void* p, int*) { return Qv02_SetZoneInfo(x, static_cast<ZoneInfoTable*>(p)); }},
        {0x16, [](int x, void*, int*) { return Qv02_Login(x, 0, ""); }},
        {0x17, [](int x, void*, int*) { return Qv02_LockDevice(x, 0); }},
        {0x18, [](int x, void*, int* v) { return Qv02_GetCurLockMode(x, 0, v); }},
        {0x19, [](int x, void*, int*) { return Qv02_ChangePin(x, 0, "", "", ""); }},
        {0x1A, [](int x, void* p, int*) { return Qv02_GetHint(x, 0, static_cast<char*>(p)); }},
        {0x10, [](int x, void* p, int*) { return Qv02_ReadSecByZone(x, 0, 0, 512, p); }},
        {0x11, [](int x, void* p, int*) { return Qv02_WriteSecByZone(x, 0, 0, 512, p); }},
        {0x13, [](int x, void* p, int*) { return Qv02_ReadUserData(x, p); }},
        {0x12, [](int x, void* p, int*) { return Qv02_WriteUserData(x, p); }},
        {0x1B, [](int x, void* p, int*) { return Qv02_MakeFS(x, 0, static_cast<MakeFsOptions*>(p)); }},
        {0x07, [](int x, void*, int*) { return Qv02_CheckDisk(x, 0, nullptr, 0); }},
        {0x1D, [](int x, void*, int* v) { return Qv02_GetWPMode(x, v); }},
        {0x1E, [](int x, void*, int*) { return Qv02_SetWP(x, 0); }},
        {0x0C, [](int x, void*, int*) { return Qv02_SetLED(x, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The lambdas cast the void pointer back to a specific type, so it must point to an object
        // of that type: zones for 0x14 and 0x15, options for 0x1B, the character buffer for the
        // rest.
        void* p = c.code == 0x14 || c.code == 0x15 ? static_cast<void*>(&zones)
                  : c.code == 0x1B                 ? static_cast<void*>(&options)
                                                   : static_cast<void*>(buffer);
        EXPECT_EQ(0, c.call(0x7777, p, &value));
        // The shift binds tighter than the OR, so code 0x1B gives 0x1B01. Reading the word also
        // clears it for the next case.
        EXPECT_EQ(c.code << 8 | 0x01, Qv02_GetLastError());
    }
    // This export answers 0 for a bad handle without setting an error, so the word stays 0 after
    // the loop's last read.
    EXPECT_EQ(0, Qv02_IsHighSpeed(0x7777));
    EXPECT_EQ(0, Qv02_IsHighSpeed(0));
    EXPECT_EQ(0, Qv02_GetLastError());
}

}  // namespace
