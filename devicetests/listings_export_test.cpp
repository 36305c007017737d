// Qv02_EnumDevice with the library's own transport of each line: what the caller gets listed, what
// it can open, and what it is told when nothing can be listed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Library.h"
#include "QrvlLibX.h"
#include "listing_seam.h"
#include "test_folders.h"

namespace {

class CExportSeam : public CListingSeam {
public:
    std::string windowsDir;
    UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) override {
        return CopyWindowsFolder(windowsDir, buffer, size);
    }
};

class ListingExportTest : public ::testing::Test {
protected:
    CExportSeam seam;

    void SetUp() override {
        seam.windowsDir = TestFolder("qvlist");
        CreateWindowsFolder(seam.windowsDir);
        SetOsSeam(&seam);
        SetTransportFactory(nullptr);
    }
    void TearDown() override {
        Qv02_UninitLibrary();
        SetOsSeam(nullptr);
        RemoveTree(seam.windowsDir);
    }

    void UseLine(bool nt) {
        seam.platform = nt ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS;
        seam.major = nt ? 5 : 4;
        seam.minor = nt ? 1 : 10;
        Qv02_InitLibrary();  // the transport follows the line
    }

    // Two disks on either line: an OEM disk known only by its stored product id, and a supported
    // disk that is not formatted.
    void AddDisks() {
        ListedDisk oem;
        oem.letter = 'E';
        oem.host = 0;
        oem.target = 1;
        oem.product = "OEM-PRODUCT";
        oem.storedId = "OEM-PRODUCT";
        oem.serial = "S1";
        seam.Plug(oem);
        ListedDisk blank;
        blank.letter = 'G';
        blank.host = 0;
        blank.target = 2;
        blank.formatted = false;
        blank.serial = "";
        seam.Plug(blank);
        seam.AddNtUnit("S1&0", 'E');
        seam.AddNtUnit("S2&0", 'G');
        seam.Add95Unit("SCSI\\USB-DISKOEM-PRODUCT\\USB&LUN0&S1", 0, 'E', "USB-DISK", "OEM-PRODUCT");
        seam.Add95Unit("SCSI\\USB-DISKQUARVEL_FLASHUSB\\USB&LUN0&INST_0", 0, 'G');
    }

    std::string LoggedMessage(int word) const { return ErrorLogMessage(seam.windowsDir, word); }
};

TEST_F(ListingExportTest, DevOemListsByStoredIdAndAnyOtherVendorByInquiryIdsOnBothLines) {
    AddDisks();
    for (bool nt : {true, false}) {
        SCOPED_TRACE(nt ? "NT line" : "95 line");
        UseLine(nt);
        DeviceList list = {};
        ASSERT_EQ(1, Qv02_EnumDevice("DEV__OEM", "OEM-PRODUCT", &list));
        ASSERT_EQ(2, list.count);
        EXPECT_EQ('E', list.entries[0].driveLetters[0]);
        EXPECT_EQ('G', list.entries[1].driveLetters[0]);
        EXPECT_EQ(nt ? -1 : 1, list.entries[0].targetId);

        // Only the upper-case vendor names the stored-id listing.
        list = DeviceList{};
        ASSERT_EQ(1, Qv02_EnumDevice("dev__oem", "OEM-PRODUCT", &list));
        ASSERT_EQ(1, list.count);
        EXPECT_EQ('G', list.entries[0].driveLetters[0]);

        // A listed disk opens with the line's transport.
        const int handle = Qv02_OpenDevice(&list.entries[0]);
        EXPECT_NE(QV_INVALID_DEVICE, handle) << std::hex << Qv02_GetLastError();
        EXPECT_EQ(1, Qv02_CloseDevice(handle));
    }
}

TEST_F(ListingExportTest, ALineThatCannotListSaysWhy) {
    AddDisks();
    const struct {
        bool nt;
        const char* message;
    } cases[] = {
        {true, "SPTI Error(Invalid Previledge Level)!"},  // not an administrator
        {false, "ASPI Error!"},                           // no WNASPI32.DLL
    };
    seam.administrator = false;
    seam.aspiPresent = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        UseLine(c.nt);
        DeviceList list = {};
        list.count = 5;
        EXPECT_EQ(0, Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list));
        EXPECT_EQ(0, list.count);
        EXPECT_EQ(0x302, Qv02_GetLastError());
        EXPECT_EQ(c.message, LoggedMessage(0x302));
    }
}

}  // namespace
