// The NT line's listing of simulated disks through the whole library: the core, the pass-through
// transport and the simulator's binding, which answers the device set, the registry and the
// volumes from the disks' configuration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Library.h"
#include "sim_disk.h"

namespace {

using qvsim::DiskConfig;
using qvsim::Generation;

class NtSimListingTest : public SimDisksTest {
protected:
    std::unique_ptr<IOsSeam> seam;

    NtSimListingTest() : SimDisksTest("listingsnt") {}
    void TearDown() override {
        Qv02_InitLibrary();
        SetOsSeam(nullptr);
        SimDisksTest::TearDown();
    }

    void AddDisk(Generation gen, const char* revision, const char* letters, const char* product,
                 bool formatted = true) {
        DiskConfig config;
        config.gen = gen;
        config.revision = revision;
        config.letters = letters;
        config.product = product;
        config.serial = "SIMSERIAL" + std::to_string(dirs.size());
        AddSimDisk(config, formatted);
    }
    // The simulator's seam over the disks added, and the library started on it.
    void Start() {
        seam.reset(qvsim::CreateSimOsSeam());
        SetOsSeam(seam.get());
        SetTransportFactory(nullptr);
        Qv02_InitLibrary();
    }
    static std::string Describe(const DeviceListEntry& e) {
        std::string s;
        for (char c : e.driveLetters)
            s += c ? c : '-';
        return s + " " + std::to_string(e.hostId) + " [" + e.product + "] [" + e.revision + "]";
    }
    static std::vector<std::string> Entries(const DeviceList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.count && i < QV_MAX_LIST_ENTRIES; ++i)
            out.push_back(Describe(list.entries[i]));
        return out;
    }
};

TEST_F(NtSimListingTest, DisksOfBothGenerationsAreListedByTheirLettersAndOpen) {
    AddDisk(Generation::K402, "2.10", "E", "QUARVEL_FLASHUSB");
    AddDisk(Generation::K401, "1.50", "G", "QUARVEL_FLASHUSB");
    AddDisk(Generation::K402, "2.10", "H", "OTHER PRODUCT");  // neither supported nor asked for
    Start();

    DeviceList list = {};
    ASSERT_EQ(1, Qv02_EnumDevice("USB-DISK", "QUARVEL_FLASHUSB", &list)) << std::hex << Qv02_GetLastError();
    EXPECT_EQ((std::vector<std::string>{"E------- -1 [QUARVEL_FLASHUSB] [2.10]",
                                        "G------- -1 [QUARVEL_FLASHUSB] [1.50]"}),
              Entries(list));
    for (int i = 0; i < list.count; ++i) {
        const int handle = Qv02_OpenDevice(&list.entries[i]);
        EXPECT_NE(QV_INVALID_DEVICE, handle) << Describe(list.entries[i]) << std::hex << Qv02_GetLastError();
        EXPECT_EQ(1, Qv02_CloseDevice(handle));
    }

    // The disk of another product is listed when it is the one asked for.
    list = DeviceList{};
    ASSERT_EQ(1, Qv02_EnumDevice("USB-DISK", "OTHER PRODUCT", &list));
    EXPECT_EQ(3, list.count);
}

TEST_F(NtSimListingTest, DevOemListsSupportedDisksWhetherFormattedOrNot) {
    AddDisk(Generation::K402, "2.10", "E", "QUARVEL_FLASHUSB", false);
    AddDisk(Generation::K401, "1.50", "F", "QUARVEL_FLASHUSB", false);
    AddDisk(Generation::K402, "3.10", "G", "OTHER PRODUCT", false);  // no stored id, ids not supported
    Start();
    DeviceList list = {};
    ASSERT_EQ(1, Qv02_EnumDevice("DEV__OEM", "NOTFORMATTED", &list));
    EXPECT_EQ((std::vector<std::string>{"E------- -1 [QUARVEL_FLASHUSB] [2.10]",
                                        "F------- -1 [QUARVEL_FLASHUSB] [1.50]"}),
              Entries(list));
}

}  // namespace
