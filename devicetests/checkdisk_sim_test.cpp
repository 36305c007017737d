// Check disk on simulated disks, through the whole library: the engines, the NT-line transport
// and the simulator's binding of the OS seam. The disk must open again afterwards, knowing
// what it knew before.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CheckDisk.h"
#include "Library.h"
#include "sim_disk.h"

namespace {

using qvsim::DiskConfig;
using qvsim::Generation;
using qvsim::ImageStore;

// Held by Progress while it appends, so calls arriving from another thread cannot corrupt the
// vector.
std::mutex g_mutex;
// The position and total of each progress call in order of arrival; the callback's first argument
// is dropped.
std::vector<std::pair<unsigned, unsigned>> g_calls;

void __stdcall Progress(int, unsigned position, unsigned total) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back({position, total});
}

class SimCheckDiskTest : public SimDiskTest {
protected:
    // The timing in force before SetUp, kept so that TearDown can put it back.
    CheckDiskTiming timing = {};

    SimCheckDiskTest() : SimDiskTest("checkdisk") {}
    void SetUp() override {
        SimDiskTest::SetUp();
        // SetCheckDiskTiming installs the new values and returns the old ones. Without the restore
        // in TearDown, the shortened timing would outlive this fixture.
        timing = SetCheckDiskTiming({1, 10000});
        g_calls.clear();
    }
    void TearDown() override {
        SetCheckDiskTiming(timing);
        SimDiskTest::TearDown();
    }

    // The ASSERT ends only this helper, so after a failed create the caller still goes on to Open.
    void CreateDisk(Generation gen, const char* revision, int pagesPerBlock, int blocksPerBank) {
        DiskConfig config;
        config.gen = gen;
        config.revision = revision;
        config.pagesPerBlock = pagesPerBlock;
        config.blocksPerBank = blocksPerBank;
        config.letters = "E";
        std::string error;
        ASSERT_TRUE(ImageStore::Create(dir, config, true, &error)) << error;
    }
    // A function that returns a value cannot use ASSERT, so a bad handle is recorded and still
    // returned; the caller stops when FindDevice gives null.
    int Open(const char* revision) {
        const DeviceListEntry e = DiskEntry("E", revision);
        const int handle = Qv02_OpenDevice(&e);
        EXPECT_NE(QV_INVALID_DEVICE, handle) << std::hex << Qv02_GetLastError();
        return handle;
    }
};

// The caller's user data written before the run, the serial number and the stored product id
// that the listings compare: all survive a check disk and an unplug.
TEST_F(SimCheckDiskTest, TheDiskOpensAgainWithItsIdentityAndUserData) {
    const struct {
        Generation gen;
        const char* revision;
        int pages;
    } cases[] = {
        {Generation::K402, "2.10", 32},
        {Generation::K402, "2.50", 64},
        {Generation::K402, "3.10", 256},
        {Generation::K401, "1.10", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        CreateDisk(c.gen, c.revision, c.pages, 1024);
        int handle = Open(c.revision);
        DeviceRecord* device = FindDevice(handle);
        ASSERT_NE(nullptr, device);
        // Fills bytes 1536 to 2047. The values run 3, 10, 17 and wrap at 256 (i = 36 gives 255, i
        // = 37 gives 6), so a shifted or blanked area would not compare equal.
        for (int i = 0; i < 512; ++i)
            device->info.bytes[1536 + i] = static_cast<BYTE>(i * 7 + 3);
        // Puts the pattern on the disk before the run; until then it exists only in the host's
        // copy.
        ASSERT_TRUE(SyncDeviceInfo(device, kSyncHostToDevice));
        // A copy by value, since the handle is closed and the device looked up anew before the
        // comparison.
        const DeviceInfoBlock before = device->info;
        g_calls.clear();
        ASSERT_EQ(1, Qv02_CheckDisk(handle, 0, Progress, 0)) << std::hex << Qv02_GetLastError();
        ASSERT_FALSE(g_calls.empty());
        // Only the last call is judged: it must report position equal to total.
        EXPECT_EQ(g_calls.back().first, g_calls.back().second);
        EXPECT_EQ(1, Qv02_CloseDevice(handle));

        // Replugged while no handle is open, so the second Open starts from the stored image.
        ASSERT_TRUE(ImageStore(dir).Replug());
        handle = Open(c.revision);
        device = FindDevice(handle);
        ASSERT_NE(nullptr, device);
        EXPECT_TRUE(device->IsFormatted());
        const DeviceInfoBlock& after = device->info;
        EXPECT_TRUE(std::equal(before.bytes + 512, before.bytes + 1024, after.bytes + 512))
            << "serial, product id";
        EXPECT_TRUE(std::equal(before.bytes + 1536, before.bytes + 2048, after.bytes + 1536)) << "user data";
        if (c.gen == Generation::K402) {
            EXPECT_TRUE(std::equal(before.bytes + 36, before.bytes + 40, after.bytes + 36)) << "USB ids";
            EXPECT_GE(device->tempSystemBlock, 0);
        } else {
            // Bytes 40 to 43 are left out of both comparisons here; the value read from them only
            // has to be non-zero.
            EXPECT_TRUE(std::equal(before.bytes + 16, before.bytes + 40, after.bytes + 16)) << "identity";
            EXPECT_TRUE(std::equal(before.bytes + 44, before.bytes + 48, after.bytes + 44)) << "USB ids";
            EXPECT_GT(after.Be32(40), 0u);
        }
        EXPECT_EQ(1, Qv02_CloseDevice(handle));
    }
}

}  // namespace
