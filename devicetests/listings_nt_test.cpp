// The NT line's listings: drive letters grouped by disk from the device set and the mounted-device
// database, and the disks kept by their inquiry ids or their stored product id.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Listing.h"
#include "SptiTransport.h"
#include "listing_seam.h"

namespace {

// Tests the NT line's listings at two levels. GetUsbDriveLetters is called alone to see how units
// become rows of drive letters, 16 disks by 8 units. EnumDevices and EnumSupportedDevices are then
// called on a transport to see which of those disks are kept. Units (AddNtUnit) and disks (AddDisk
// or Plug) are set up separately in one seam, so a test can have a unit whose volume does not
// open, as with J below. The seam has to be filled before a listing is asked for.
class NtListingTest : public ::testing::Test {
protected:
    CListingSeam seam;
    // Has to stay below seam: members are built in order and destroyed in reverse, so the scope
    // ends while the seam it points to still exists.
    CSeamScope scope{&seam};

    // Writes each disk as eight characters with '0' for an empty unit, so letters E and F on one
    // disk read "EF000000"; a blank separates disks.
    static std::string Groups(const char letters[16][8], int count) {
        std::string s;
        for (int d = 0; d < count; ++d) {
            if (d) s += ' ';
            for (int u = 0; u < 8; ++u)
                s += letters[d][u] ? letters[d][u] : '0';
        }
        return s;
    }
    // Returns the plugged disk so that a test can arm a fault on it in the same expression.
    qvsim::MemoryDisk& AddDisk(char letter, const char* product = "QUARVEL_FLASHUSB") {
        ListedDisk disk;
        disk.letter = letter;
        disk.product = product;
        return seam.Plug(disk);
    }
};

TEST_F(NtListingTest, UnitsAreGroupedIntoDisksByTheirIds) {
    // Rows come back in the order of the ids, not of the listing: BB22 is added first but its G
    // follows AA11's "EF", and '7' sorts before 'A'. Within a row the unit number picks the
    // column.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, char>> units;  // last id component, drive letter (0: none)
        const char* groups;
    } cases[] = {
        {"two disks", {{"BB22&0", 'G'}, {"AA11&1", 'F'}, {"AA11&0", 'E'}}, "EF000000 G0000000"},
        {"an id whose second character is '&' starts a disk",
         {{"AA11&0", 'E'}, {"7&X1&1", 'F'}},
         "F0000000 E0000000"},
        {"unit 0 without a letter: its other units go nowhere",
         {{"AA11&0", 'E'}, {"CC33&0", 0}, {"CC33&1", 'H'}, {"CC33&2", 'I'}},
         "E0000000"},
        {"a first unit that starts no disk", {{"AA11&1", 'F'}, {"BB22&0", 'G'}}, "G0000000"},
        {"unit 8 is ignored", {{"AA11&0", 'E'}, {"AA11&8", 'F'}, {"BB22&0", 'G'}}, "E0000000 G0000000"},
        {"no ParentIdPrefix: the id names the volume", {{"AA11&0", 'E'}, {"AA11&1", 'F'}}, "EF000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The seam is shared by all cases, so units left from the previous one would join the next
        // one's groups.
        seam.deviceIds.clear();
        seam.keys.clear();
        seam.mounted.clear();
        seam.driveLetters = "C";
        // The case name selects the setup: a name containing "ParentIdPrefix" adds its units
        // without that value. Renaming a case can change what it tests.
        const bool withPrefix = std::string(c.name).find("ParentIdPrefix") == std::string::npos;
        for (const auto& unit : c.units)
            seam.AddNtUnit(unit.first, unit.second, withPrefix);
        char letters[16][8];
        // Filled with a non-zero pattern so that the check of the unused rows fails if the call
        // leaves them untouched.
        std::memset(letters, 0x55, sizeof letters);
        const int disks = CSptiTransport::GetUsbDriveLetters(letters);
        EXPECT_EQ(c.groups, Groups(letters, disks));
        // With two disks found, the remaining 14 rows, 112 bytes, must be zero.
        EXPECT_EQ(std::string((16 - disks) * 8, '\0'), std::string(&letters[disks][0], (16 - disks) * 8));
    }
}

// One bad key discards the whole result: E has a key and a letter, yet the count is 0 and all 128
// bytes are zero.
TEST_F(NtListingTest, AKeyThatCannotBeOpenedEndsTheScanWithNoDisk) {
    seam.AddNtUnit("AA11&0", 'E');
    seam.deviceIds.push_back("USBSTOR\\DISK&VEN_X\\GONE&0");  // listed, but without a key
    char letters[16][8];
    EXPECT_EQ(0, CSptiTransport::GetUsbDriveLetters(letters));
    EXPECT_EQ(std::string(128, '\0'), std::string(&letters[0][0], 128));
}

TEST_F(NtListingTest, TheListingKeepsSupportedAndAskedForDisksThatReportAStatusOfAtLeast1) {
    seam.AddNtUnit("AA11&0", 'E');
    seam.AddNtUnit("AA11&1", 'F');
    seam.AddNtUnit("BB22&0", 'G');
    seam.AddNtUnit("CC33&0", 'H');
    seam.AddNtUnit("DD44&0", 'I');
    seam.AddNtUnit("EE55&0", 'J');
    // The inquiry reports another revision than the status text (2.10).
    ArmFault(AddDisk('E'), "inquiry", qvsim::FaultKind::RevisionLow);
    AddDisk('G', "OEM-PRODUCT");                                         // the identity asked for
    AddDisk('H', "SOMETHING ELSE");                                      // neither supported nor asked for
    ArmFault(AddDisk('I'), "status-text", qvsim::FaultKind::RevisionLow);  // reports a status below 1.0
    // J does not open.

    CSptiTransport transport;
    DeviceList list;
    std::memset(&list, 0x55, sizeof list);
    const char vendor[9] = "USB-DISK";
    const char product[17] = "OEM-PRODUCT";
    // The product is passed twice, padded with blanks to the 16 characters of an inquiry field and
    // as a plain string.
    ASSERT_EQ(1, transport.EnumDevices("USB-DISK", "OEM-PRODUCT     ", vendor, product, &list));
    ASSERT_EQ(2, list.count);
    EXPECT_EQ("EF000000", EntryLetters(list.entries[0]));
    EXPECT_EQ(-1, list.entries[0].hostId);
    EXPECT_EQ(-1, list.entries[0].targetId);
    EXPECT_STREQ("USB-DISK", list.entries[0].vendor);
    EXPECT_STREQ("QUARVEL_FLASHUSB", list.entries[0].product);
    EXPECT_STREQ("0.90", list.entries[0].revision);  // the inquiry's revision
    EXPECT_EQ("G0000000", EntryLetters(list.entries[1]));
    EXPECT_STREQ("OEM-PRODUCT     ", list.entries[1].product);
    // Every volume the listing opened it closed again.
    EXPECT_EQ(seam.opened.size(), seam.closed.size() + 1);  // J did not open
}

// The letter table has room for 16 disks but the list ends at eight entries; the ninth disk, of E
// to M, is left out and the call still returns 1.
TEST_F(NtListingTest, NineDisksListEight) {
    for (int d = 0; d < 9; ++d) {
        const char letter = static_cast<char>('E' + d);
        seam.AddNtUnit(std::string("SER") + letter + "&0", letter);
        AddDisk(letter);
    }
    CSptiTransport transport;
    DeviceList list = {};
    ASSERT_EQ(1,
              transport.EnumDevices("USB-DISK", "QUARVEL_FLASHUSB", "USB-DISK", "QUARVEL_FLASHUSB", &list));
    EXPECT_EQ(8, list.count);
}

TEST_F(NtListingTest, AUserWhoIsNotAnAdministratorListsNothing) {
    seam.AddNtUnit("AA11&0", 'E');
    AddDisk('E');
    seam.administrator = false;
    CSptiTransport transport;
    DeviceList list;
    // The pattern makes the count non-zero beforehand, so the refused call itself must reset it.
    std::memset(&list, 0x55, sizeof list);
    EXPECT_EQ(0,
              transport.EnumDevices("USB-DISK", "QUARVEL_FLASHUSB", "USB-DISK", "QUARVEL_FLASHUSB", &list));
    EXPECT_EQ(0, list.count);
    EXPECT_EQ(0, transport.EnumSupportedDevices("QUARVEL_FLASHUSB", &list));
    // Covers both calls: the refusal comes before any volume is opened.
    EXPECT_TRUE(seam.opened.empty());
}

TEST_F(NtListingTest, TheSupportedListingKeepsADiskByItsStoredIdOrItsSupportedIds) {
    const struct {
        const char* name;
        const char* status;
        const char* product;
        bool formatted;
        int flashType;
        const char* asked;
        bool listed;
    } cases[] = {
        {"stored id asked for", "2.10", "OEM-PRODUCT", true, 0, "OEM-PRODUCT", true},
        {"stored id asked for, flash type 2", "3.10", "OEM-PRODUCT", true, 2, "OEM-PRODUCT", true},
        {"stored id asked for, first generation", "1.50", "OEM-PRODUCT", true, 0, "OEM-PRODUCT", true},
        {"another stored id", "2.10", "OEM-PRODUCT", true, 0, "OTHER", false},
        {"not formatted, supported", "2.10", "QUARVEL_FLASHUSB", false, 0, "OTHER", true},
        {"not formatted, not supported", "2.10", "OEM-PRODUCT", false, 0, "NOTFORMATTED", false},
        {"not formatted, first generation", "1.50", "OEM-PRODUCT", false, 0, "NOTFORMATTED", false},
    };
    // One unit on E serves every row; only the disk behind it is swapped.
    seam.AddNtUnit("AA11&0", 'E');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seam.Unplug();
        ListedDisk disk;
        disk.product = c.product;
        disk.revision = c.status;
        disk.formatted = c.formatted;
        disk.flashType = c.flashType;
        disk.storedId = "OEM-PRODUCT";
        seam.Plug(disk);
        CSptiTransport transport;
        DeviceList list = {};
        // Returns 1 even for the rows where no disk qualifies; an empty list is not a failure.
        ASSERT_EQ(1, transport.EnumSupportedDevices(c.asked, &list));
        EXPECT_EQ(c.listed ? 1 : 0, list.count);
    }
}

TEST_F(NtListingTest, AFailedReadLeavesNoStoredIdBehind) {
    ArmFault(AddDisk('E', "OEM-PRODUCT"), "read-spare", qvsim::FaultKind::Fail);
    CSptiTransport transport;
    char stored[17];
    // Leaves no terminator in the buffer, so it compares equal to "" only if the failed read
    // cleared it.
    std::memset(stored, 'X', sizeof stored);
    const HANDLE volume = seam.OpenVolume('E');
    EXPECT_EQ(0, ReadStoredProductId(&transport, volume, stored, "2.10"));
    seam.CloseVolume(volume);
    EXPECT_STREQ("", stored);

    // Nor is the disk listed by the stored id the caller happened to hold.
    seam.AddNtUnit("AA11&0", 'E');
    DeviceList list = {};
    // Asks for the same 16 X's as the fill above. The disk's inquiry product is not a supported
    // one, so only a stored id could get it listed.
    ASSERT_EQ(1, transport.EnumSupportedDevices("XXXXXXXXXXXXXXXX", &list));
    EXPECT_EQ(0, list.count);
}

}  // namespace
