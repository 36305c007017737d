// The 95 line's listings: every adapter and target asked, each disk matched to the drive letters
// of its registry entry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AspiTransport.h"
#include "Listing.h"
#include "listing_seam.h"

namespace {

// Sets up a simulated Windows 98 machine: disks plugged into the seam answer requests, registry
// units carry the drive letters, and the transport has to join the two. A test adds both sides,
// calls List and compares the short text forms from Entries. The seam also records requests and
// waits, which some tests inspect afterwards.
class AspiListingTest : public ::testing::Test {
protected:
    CListingSeam seam;
    // Declared after seam because members are built in order and destroyed in reverse, so the
    // scope never outlives the seam it points to.
    CSeamScope scope{&seam};

    AspiListingTest() {
        // Version 4.10 is Windows 98; the Windows Me test changes the minor number to 90 before
        // listing.
        seam.platform = VER_PLATFORM_WIN32_WINDOWS;
        seam.major = 4;
        seam.minor = 10;
    }

    qvsim::MemoryDisk& AddDisk(int target, const std::string& serial, int host = 0) {
        ListedDisk disk;
        disk.host = host;
        disk.target = target;
        disk.serial = serial;
        return AddDisk(disk);
    }
    qvsim::MemoryDisk& AddDisk(const ListedDisk& disk) { return seam.Plug(disk); }
    // One logical unit of a disk as Windows 98 registers it: the serial after the last '&'.
    void AddUnit(const std::string& serial, int unit, char letter,
                 const std::string& product = "QUARVEL_FLASHUSB") {
        // Serial S1 and unit 2 give a key ending in USB&LUN2&S1.
        seam.Add95Unit("SCSI\\USB-DISK" + product + "\\USB&LUN" + std::to_string(unit) + "&" + serial, unit,
                       letter, "USB-DISK", product);
    }

    DeviceList List() {
        CAspiTransport transport;
        DeviceList list;
        // A nonzero fill makes fields the listing fails to write visible to the tests.
        std::memset(&list, 0x55, sizeof list);
        EXPECT_EQ(
            1, transport.EnumDevices("USB-DISK", "QUARVEL_FLASHUSB", "USB-DISK", "QUARVEL_FLASHUSB", &list));
        return list;
    }

    // Gives host, target and letters by unit: "0:1 E0F00000" is host 0, target 1, with E on unit
    // 0, F on unit 2 and 0 where a unit has no letter.
    static std::string Where(const DeviceListEntry& e) {
        return std::to_string(e.hostId) + ":" + std::to_string(e.targetId) + " " + EntryLetters(e);
    }
    static std::vector<std::string> Entries(const DeviceList& list) {
        std::vector<std::string> out;
        // The second bound keeps a wrong count from reading past the array.
        for (int i = 0; i < list.count && i < QV_MAX_LIST_ENTRIES; ++i)
            out.push_back(Where(list.entries[i]));
        return out;
    }
};

TEST_F(AspiListingTest, ADiskIsListedWithTheLettersOfItsUnitsAndOtherDevicesAreNot) {
    ListedDisk cdrom;
    cdrom.serial = "CD01";
    // SCSI device type 5 is a CD-ROM drive. It has a matching registry unit with letter D, so only
    // its type can keep it off the list.
    cdrom.deviceType = 5;
    AddDisk(cdrom);
    AddUnit("CD01", 0, 'D');
    AddDisk(1, "S1");
    AddUnit("S1", 0, 'E');
    AddUnit("S1", 2, 'F');
    AddDisk(2, "NOREG");  // answers, but the registry knows no letter of it

    const DeviceList list = List();
    EXPECT_EQ(std::vector<std::string>{"0:1 E0F00000"}, Entries(list));
    const DeviceListEntry& e = list.entries[0];
    EXPECT_STREQ("USB-DISK", e.vendor);
    EXPECT_STREQ("QUARVEL_FLASHUSB", e.product);
    EXPECT_STREQ("2.10", e.revision);
    // The entry is written whole: nothing of the caller's old bytes is left in it.
    EXPECT_EQ(0, e.reserved2);
    // The CD-ROM drive is asked for its inquiry and nothing else.
    int cdromRequests = 0;
    for (const SeenSrb& s : seam.srbs)
        cdromRequests += s.target == 0;
    EXPECT_EQ(1, cdromRequests);
    // Every target of the adapter is asked, with logical unit 0.
    EXPECT_EQ(8, seam.srbs.back().target + 1);
    for (const SeenSrb& s : seam.srbs)
        EXPECT_EQ(0, s.lun);
}

// Target 1 uses up the registry entries of S1, so target 3 with the same serial finds none left
// and is not listed. S2 is registered first, yet the result follows target order.
TEST_F(AspiListingTest, DisksWithTheSameIdsAreToldApartByTheirSerialsAndEachRegistryDiskServesOnce) {
    AddDisk(1, "S1");
    AddDisk(2, "S2");
    AddDisk(3, "S1");  // a second disk claiming the first one's serial
    AddUnit("S2", 0, 'G');
    AddUnit("S1", 0, 'E');
    AddUnit("S1", 1, 'F');
    EXPECT_EQ((std::vector<std::string>{"0:1 EF000000", "0:2 G0000000"}), Entries(List()));
}

// An entry has eight letter places, units 0 to 7. Letter H of S2 must vanish with its disk and not
// turn up in the entry of S1 or S3.
TEST_F(AspiListingTest, UnitsOfADiskThatWasNotStartedLendTheirLettersToNoOtherDisk) {
    AddDisk(1, "S1");
    AddDisk(2, "S2");
    AddDisk(3, "S3");
    AddUnit("S1", 0, 'E');
    AddUnit("S1", 8, 'J');  // no unit 8: ignored, not written into the next disk
    AddUnit("S2", 0, 0);    // unit 0 without a letter: the disk is not listed
    AddUnit("S2", 1, 'H');
    AddUnit("S3", 0, 'K');
    EXPECT_EQ((std::vector<std::string>{"0:1 E0000000", "0:3 K0000000"}), Entries(List()));
}

TEST_F(AspiListingTest, WindowsMeTakesTheUnitFromTheKeyAndNamesADiskWithoutSerialByInstance) {
    seam.minor = 90;
    AddDisk(1, "S1");
    ListedDisk blank;
    blank.target = 2;
    blank.serial = "";
    blank.formatted = false;  // no system block: no serial
    AddDisk(blank);
    // The unit numbers passed here, 5 and 3, disagree with the keys on purpose. E and F land in
    // places 0 and 1, which can only come from the &0 and &1 that end their keys.
    seam.Add95Unit("SCSI\\USB-DISKQUARVEL_FLASHUSB\\USB&S1&0", 5, 'E');
    seam.Add95Unit("SCSI\\USB-DISKQUARVEL_FLASHUSB\\USB&S1&1", 5, 'F');
    seam.Add95Unit("SCSI\\USB-DISKQUARVEL_FLASHUSB\\USB&PCI0000", 3, 'G');
    EXPECT_EQ((std::vector<std::string>{"0:1 EF000000", "0:2 G0000000"}), Entries(List()));
}

// Each case gives the revision both to the simulated disk and to the call. An unformatted disk
// must clear the old serial but leave the stored id buffer as it was.
TEST_F(AspiListingTest, TheIdentityIsReadFromTheSystemBlockOfEitherGeneration) {
    const struct {
        const char* status;
        int flashType;
        bool formatted;
        const char* serial;
        const char* stored;
    } cases[] = {
        {"2.10", 0, true, "ABC123", "QUARVEL_FLASHUSB"},
        {"3.10", 2, true, "ABC123", "QUARVEL_FLASHUSB"},
        {"1.50", 0, true, "ABC123", "QUARVEL_FLASHUSB"},
        {"2.10", 0, false, "", "untouched"},
        {"1.50", 0, false, "", "untouched"},
    };
    CAspiTransport transport;
    seam.completeByEvent = true;  // so that every request is waited for
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.formatted ? " formatted" : " not formatted"));
        seam.Unplug();
        ListedDisk disk;
        disk.target = 1;
        // Stored in lower case so that the upper-case result shows the conversion.
        disk.serial = "abc123";
        disk.revision = c.status;
        disk.flashType = c.flashType;
        disk.formatted = c.formatted;
        AddDisk(disk);
        char serial[260] = "old";
        char stored[17] = "untouched";
        // Cleared for each case so that back() below can only be a request or wait of this call.
        seam.srbs.clear();
        seam.waits.clear();
        ASSERT_EQ(1, ReadDeviceIdentity(&transport, 0, 1, serial, c.status, stored));
        EXPECT_STREQ(c.serial, serial);  // upper case
        EXPECT_STREQ(c.stored, stored);
        // The system block's first sectors (second generation: two sectors in their slots) or the
        // whole block 0 (first generation), each waited for 2 s.
        const SeenRequest& last = seam.srbs.back().r;
        if (c.status[0] == '1') {
            EXPECT_EQ(0xF4, last.cdb[0]);
            EXPECT_EQ(3, last.cdbLength);
            EXPECT_EQ(16384u, last.transferLength);
        } else if (c.formatted) {
            EXPECT_EQ(0x04, last.Op());
            EXPECT_EQ(13, last.cdbLength);
            EXPECT_EQ(2, last.cdb[11]);
            // Two sectors are asked for, so a slot is 1024 bytes for revision 3.10 (2 x 1024 =
            // 2048) and 576 bytes for 2.10 (2 x 576 = 1152).
            EXPECT_EQ(c.status[0] == '3' ? 2048u : 1152u, last.transferLength);
        }
        if (c.formatted) {
            EXPECT_EQ(2000u, seam.waits.back());
        }
    }
}

// A disk is kept if its stored id equals the one asked for, or if its inquiry product is a
// supported one whatever the stored id. The last case asks for an empty id, which must not match
// the missing id of an unformatted disk.
TEST_F(AspiListingTest, TheSupportedListingKeepsADiskByItsStoredIdOrItsSupportedIds) {
    const struct {
        const char* name;
        const char* product;
        bool formatted;
        const char* storedId;
        const char* asked;
        bool listed;
    } cases[] = {
        {"stored id asked for", "OEM-PRODUCT", true, "OEM-PRODUCT", "OEM-PRODUCT", true},
        {"another stored id", "OEM-PRODUCT", true, "OEM-PRODUCT", "OTHER", false},
        {"supported, any stored id", "QUARVEL_FLASHUSB", true, "SOMETHING", "OTHER", true},
        {"not formatted, supported", "QUARVEL_FLASHUSB", false, "", "OTHER", true},
        {"not formatted, not supported", "OEM-PRODUCT", false, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.Unplug();
        // All cases share one seam, so registry entries left from the case before could match this
        // disk.
        seam.deviceIds.clear();
        seam.keys.clear();
        ListedDisk disk;
        disk.target = 1;
        disk.serial = c.formatted ? "S1" : "";
        disk.product = c.product;
        disk.formatted = c.formatted;
        disk.storedId = c.storedId;
        AddDisk(disk);
        if (c.formatted) {
            AddUnit("S1", 0, 'E', c.product);
        } else {
            // Without a serial there is nothing for the key to match, so it ends in an instance
            // name instead.
            seam.Add95Unit("SCSI\\USB-DISK\\USB&INST_0", 0, 'E', "USB-DISK", c.product);
        }
        CAspiTransport transport;
        DeviceList list = {};
        ASSERT_EQ(1, transport.EnumSupportedDevices(c.asked, &list));
        EXPECT_EQ(c.listed ? 1 : 0, list.count);
    }
}

// Host 0 is filled with eight disks, lettered E to L, and a ninth sits on host 1. All nine have
// registry letters, so only the size of the list can drop one.
TEST_F(AspiListingTest, NineDisksListEightAndAnIncompleteLayerListsNone) {
    for (int t = 0; t < 8; ++t) {
        const std::string serial = "S" + std::to_string(t);
        AddDisk(t, serial);
        AddUnit(serial, 0, static_cast<char>('E' + t));
    }
    AddDisk(0, "S8", 1);
    AddUnit("S8", 0, 'P');
    // The high byte is the ASPI status and the low byte the number of adapters; 2 is needed for
    // host 1 to be asked.
    seam.supportInfo = SS_COMP << 8 | 2;
    EXPECT_EQ(8u, Entries(List()).size());

    // The disks and registry stay as they were, so the empty list comes from the error status
    // alone.
    seam.supportInfo = SS_ERR << 8 | 2;
    CAspiTransport transport;
    DeviceList list = {};
    EXPECT_EQ(0,
              transport.EnumDevices("USB-DISK", "QUARVEL_FLASHUSB", "USB-DISK", "QUARVEL_FLASHUSB", &list));
    EXPECT_EQ(0, list.count);
}

}  // namespace
