// The NT line's send path: the two request forms, what counts as success, and the caller's buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "CommandSet.h"
#include "SptiTransport.h"
#include "transport_fake_device.h"
#include "byte_compare.h"

namespace {

// Runs CSptiTransport against a fake device seam and checks both what was sent and what came back.
// A test sets seam.device to the reply it wants, calls the transport, then reads the recorded
// requests in seam.seen along with the return value and its own buffer. Most transport calls here
// return 1 for success and 0 for failure. Records pile up over a test, so a second command is
// looked at only after the list is cleared or by its last entry. The closing table test needs no
// device.
const BYTE kRawCdb[16] = {0x28, 0, 0, 0, 0, 1, 0, 0, 0x20, 0};

class SptiTest : public ::testing::Test {
protected:
    // The seam comes before the scope, which takes its address; members are built in this order
    // and destroyed in reverse, so the scope ends while the seam still exists.
    CFakeDeviceSeam seam;
    CSeamScope scope{&seam};
    CSptiTransport transport;
    std::unique_ptr<DeviceRecord> device = MakeRecord("2.10");
};

TEST_F(SptiTest, UpTo16384BytesTravelInsideTheRequestAndMoreStraightFromTheCallersBuffer) {
    // 16384 and 16385 sit on either side of the limit, in both directions; the row of length 0
    // shows that a command without data takes the inline form.
    const struct {
        DWORD length;
        int direction;
        bool direct;
    } cases[] = {
        {16384, kDataIn, false}, {16385, kDataIn, true}, {16384, kDataOut, false},
        {16385, kDataOut, true}, {0, kDataNone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.direction == kDataIn ? " in" : " out/none"));
        seam.seen.clear();
        // The extra last byte is a guard behind the transfer, and it also gives the length 0 row a
        // valid pointer.
        std::vector<BYTE> buffer(c.length + 1);
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<BYTE>(i * 7);
        const std::vector<BYTE> original = buffer;
        std::vector<BYTE> reply(c.length);
        // The reply pattern differs from the buffer's at every index: i * 7 and i * 13 + 1 could
        // only agree if 6 * i + 1 were a multiple of 256, and it is odd. A byte that was not
        // copied therefore shows.
        for (size_t i = 0; i < reply.size(); ++i)
            reply[i] = static_cast<BYTE>(i * 13 + 1);
        seam.device = [&](const SeenRequest&) { return FakeReply{TRUE, 0, reply}; };

        ASSERT_EQ(
            1, transport.SendRawCommand(device.get(), kRawCdb, 10, c.direction, c.length, buffer.data(), 4));
        ASSERT_EQ(1u, seam.seen.size());
        const SeenRequest& r = seam.seen[0];
        EXPECT_EQ(c.direct, r.direct);
        EXPECT_TRUE(r.layoutSound);
        EXPECT_EQ(c.length, r.transferLength);
        // Equal pointers prove that the direct form works on the caller's memory itself and not on
        // a copy.
        if (c.direct) {
            EXPECT_EQ(buffer.data(), r.directBuffer);
        }
        // The fake offers reply bytes for an outgoing transfer too, so an unchanged buffer shows
        // that nothing is copied back when sending.
        if (c.direction == kDataOut) {
            EXPECT_EQ(std::vector<BYTE>(original.begin(), original.end() - 1), r.dataOut);
            EXPECT_EQ(original, buffer);
        } else if (c.direction == kDataIn) {
            EXPECT_EQ(reply, std::vector<BYTE>(buffer.begin(), buffer.end() - 1));
        }
        EXPECT_EQ(original.back(), buffer.back()) << "nothing past the transfer is touched";
    }
}

TEST_F(SptiTest, TheRequestHeaderIsTheSystemsOwnLayout) {
    ASSERT_EQ(1, transport.EndFormat(device.get()));
    ASSERT_EQ(1u, seam.seen.size());
    const SeenRequest& r = seam.seen[0];
    EXPECT_EQ(sizeof(SCSI_PASS_THROUGH), r.headerLength);
    EXPECT_EQ(0, r.pathId);
    EXPECT_EQ(1, r.targetId);
    EXPECT_EQ(0, r.lun);
    // Both forms must ask for the same 24 sense bytes; the direct request below is held to it as
    // well.
    EXPECT_EQ(24, r.senseLength);
    EXPECT_TRUE(r.layoutSound);

    seam.seen.clear();
    std::vector<BYTE> big(32768);
    // The 16,384 bytes asked for would still fit inside a request, but the 18,432 bytes on the
    // wire pass the limit, so this call brings out the direct header.
    ASSERT_EQ(
        1, transport.ReadPhysicalBlock(device.get(), 0, 1, 16384, big.data()));  // one chunk of 18,432 bytes
    ASSERT_EQ(1u, seam.seen.size());
    EXPECT_TRUE(seam.seen[0].direct);
    EXPECT_EQ(sizeof(SCSI_PASS_THROUGH_DIRECT), seam.seen[0].headerLength);
    EXPECT_EQ(24, seam.seen[0].senseLength);
}

TEST_F(SptiTest, ACallFailureOrANonzeroScsiStatusFailsAndLeavesADataInBufferZeroed) {
    const struct {
        const char* name;
        FakeReply reply;
    } cases[] = {
        {"call fails", FakeReply{FALSE, 0, std::vector<BYTE>(512, 0x5A)}},
        {"check condition", FakeReply{TRUE, 2, std::vector<BYTE>(512, 0x5A)}},
    };
    // 512 bytes stay within the inline limit and 32,768 lie beyond it, so the clearing is checked
    // on both sides.
    for (DWORD length : {512u, 32768u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(length));
            seam.device = [&](const SeenRequest&) { return c.reply; };
            // Three fill values tell the outcomes apart: 0xCC means the buffer was left alone,
            // 0x5A that data of the failed command got through, and 0 that it was cleared.
            std::vector<BYTE> buffer(length, 0xCC);
            EXPECT_EQ(0, transport.ReadSectors(device.get(), 0, length, buffer.data()));
            EXPECT_EQ(std::vector<BYTE>(length, 0), buffer);
        }
    }
}

TEST_F(SptiTest, ShortTransfersFailTheReadsOfSectorsBlocksPagesAndSpares) {
    // The device answers every read with half of what was asked.
    seam.device = [](const SeenRequest& r) {
        // The division rounds down, so a request for one byte gets no byte at all; the lock and
        // speed queries below depend on that.
        return FakeReply{TRUE, 0, std::vector<BYTE>(r.transferLength / 2, 0x77)};
    };
    std::vector<BYTE> buffer(32768);
    BYTE* b = buffer.data();
    auto k401 = MakeRecord("1.50");
    const struct {
        const char* name;
        std::function<int()> call;
        DWORD zeroed;  // bytes of the caller's buffer that must read as zero afterwards
    } reads[] = {
        {"ReadSectors", [&] { return transport.ReadSectors(device.get(), 0, 1024, b); }, 1024},
        {"ReadZoneSectors K402", [&] { return transport.ReadZoneSectors(device.get(), 0, 0, 1024, b); },
         1024},
        {"ReadZoneSectors K401", [&] { return transport.ReadZoneSectors(k401.get(), 0, 0, 1024, b); }, 1024},
        {"ReadPhysicalBlock K402", [&] { return transport.ReadPhysicalBlock(device.get(), 0, 1, 16384, b); },
         16384},
        {"ReadPhysicalBlock K401", [&] { return transport.ReadPhysicalBlock(k401.get(), 0, 1, 32768, b); },
         32768},
        {"ReadSpare", [&] { return transport.ReadSpare(device.get(), 0, 1, 0, b); }, 16},
        {"page read of WritePhysicalBlock",
         [&] { return transport.WritePhysicalBlock(device.get(), 0, 1, 16384, b); }, 0},
    };
    // The page read row has to stay last, because the check after the loop looks at the last
    // operation the seam recorded.
    for (const auto& c : reads) {
        SCOPED_TRACE(c.name);
        // Refilled for each row, or zeros left by the row before would pass for clearing by this
        // one.
        std::fill(buffer.begin(), buffer.end(), 0xCC);
        EXPECT_EQ(0, c.call());
        EXPECT_EQ(std::vector<BYTE>(c.zeroed, 0),
                  std::vector<BYTE>(buffer.begin(), buffer.begin() + c.zeroed));
    }
    // Nothing was erased or written after the short page read.
    EXPECT_NE(0x06, seam.Ops().back());

    // Short replies are normal for the mode page. A one-byte answer that never came fails: read
    // as 0 it would call a locked zone unlocked.
    int flag = 0;
    EXPECT_EQ(1, transport.ModeSenseWP(device.get(), &flag));
    EXPECT_EQ(0, transport.GetLockMode(device.get(), 0, &flag));
    EXPECT_EQ(0, transport.GetLockMode(k401.get(), 0, &flag));
    auto k403 = MakeRecord("3.10");
    EXPECT_EQ(0, transport.IsHighSpeed(k403.get())) << "no answer is not a high-speed answer";
}

TEST_F(SptiTest, AShortReplyReadsAsZeroBeyondWhatCame) {
    // The only nonzero byte is 0x80 at offset 3, so a result of 1 has to come from there even
    // though the reply ends right after it.
    seam.device = [](const SeenRequest&) { return FakeReply{TRUE, 0, Bytes({0, 0, 0, 0x80})}; };
    int isProtected = -1;
    ASSERT_EQ(1, transport.ModeSenseWP(device.get(), &isProtected));
    EXPECT_EQ(1, isProtected);

    // Filled with 'x' so that the two bytes the device does not send must be cleared by the call
    // to compare equal.
    char text[4] = {'x', 'x', 'x', 'x'};
    seam.device = [](const SeenRequest&) { return FakeReply{TRUE, 0, Bytes({'2', '.'})}; };
    ASSERT_EQ(1, transport.ReadStatusText(device->volume, 0, 0, text));
    EXPECT_EQ(0, std::memcmp(text, "2.\0\0", 4));
}

TEST_F(SptiTest, OpenAndCloseTakeTheVolumeOfTheFirstDriveLetter) {
    DeviceListEntry entry{};
    std::memcpy(entry.driveLetters, "GH", 2);
    auto d = MakeRecord("2.10");
    ASSERT_EQ(1, transport.OpenDevice(d.get(), &entry));
    EXPECT_EQ(std::vector<char>{'G'}, seam.opened);
    EXPECT_EQ(CFakeDeviceSeam::Volume('G'), d->volume);
    EXPECT_EQ(1, transport.CloseDevice(d.get()));
    EXPECT_EQ(std::vector<HANDLE>{CFakeDeviceSeam::Volume('G')}, seam.closed);
    EXPECT_EQ(INVALID_HANDLE_VALUE, d->volume);
    // The first close set the record's volume to INVALID_HANDLE_VALUE; a repeated close still
    // reports success but makes no system call.
    EXPECT_EQ(1, transport.CloseDevice(d.get()));
    EXPECT_EQ(1u, seam.closed.size()) << "a closed record closes nothing again";

    seam.volumesOpen = false;
    EXPECT_EQ(0, transport.OpenDevice(d.get(), &entry));
    EXPECT_EQ(INVALID_HANDLE_VALUE, d->volume);
}

TEST_F(SptiTest, StatusTextWithoutAVolumeSendsNothing) {
    char text[4];
    EXPECT_EQ(0, transport.ReadStatusText(INVALID_HANDLE_VALUE, 0, 0, text));
    EXPECT_TRUE(seam.seen.empty());
}

TEST_F(SptiTest, VendorCommandE4WaitsASecondAfterSuccessOnly) {
    ASSERT_EQ(1, transport.VendorCommandE4(device.get()));
    EXPECT_EQ(std::vector<DWORD>{1000}, seam.sleeps);
    seam.device = [](const SeenRequest&) { return FakeReply{TRUE, 2, {}}; };
    EXPECT_EQ(0, transport.VendorCommandE4(device.get()));
    // The list still holds the one sleep of the first call, so the failed command added none.
    EXPECT_EQ(1u, seam.sleeps.size());
}

TEST_F(SptiTest, RawCommandsGoOutAsGivenAndBadArgumentsSendNothing) {
    BYTE data[8] = {};
    ASSERT_EQ(1, transport.SendRawCommand(device.get(), kRawCdb, 12, kDataNone, 0, nullptr, 9));
    ASSERT_EQ(1u, seam.seen.size());
    EXPECT_EQ(12, seam.seen[0].cdbLength);
    EXPECT_EQ(9u, seam.seen[0].timeout);
    // All 16 bytes are compared although the stated length is 12: the whole array is taken over.
    EXPECT_TRUE(BytesEqual(kRawCdb, seam.seen[0].cdb, 16));

    seam.seen.clear();
    // Each call breaks one rule: direction 3 and -1 are out of range, a command length must be 1
    // to 16, and 8 bytes of data need a buffer. Length 17 would also read past the end of kRawCdb.
    EXPECT_EQ(0, transport.SendRawCommand(device.get(), kRawCdb, 10, 3, 8, data, 2));
    EXPECT_EQ(0, transport.SendRawCommand(device.get(), kRawCdb, 10, -1, 8, data, 2));
    EXPECT_EQ(0, transport.SendRawCommand(device.get(), kRawCdb, 17, kDataIn, 8, data, 2));
    EXPECT_EQ(0, transport.SendRawCommand(device.get(), kRawCdb, 0, kDataIn, 8, data, 2));
    EXPECT_EQ(0, transport.SendRawCommand(device.get(), kRawCdb, 10, kDataIn, 8, nullptr, 2));
    EXPECT_TRUE(seam.seen.empty());
}

// Vendor and product count only as a pair, and case and punctuation matter: a product listed under
// one vendor fails under the other. The last row has the full 16 characters with a blank for the
// final letter, which a comparison that stops one short would accept.
TEST(SptiSupportedDevices, OnlyThePairsOfTheTableMatchExactly) {
    const struct {
        const char* vendor;
        const char* product;
        int supported;
    } cases[] = {
        {"USB-DISK", "QUARVEL_FLASHUSB", 1}, {"USB-DISK", "QUARVEL-LWFORMAT", 1},
        {"USB-DISK", "HISPEED-LWFORMAT", 1}, {"TALVERIN", "HISPEED_USB-DISK", 1},
        {"USB-DISK", "Quarvel-FlashUsb", 1}, {"USB-DISK", "QUARVEL-FLASHUSB", 0},
        {"TALVERIN", "QUARVEL_FLASHUSB", 0}, {"usb-disk", "QUARVEL_FLASHUSB", 0},
        {"USB-DISK", "QUARVEL_FLASHUS ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + "/" + c.product);
        EXPECT_EQ(c.supported, IsSupportedDevice(c.vendor, c.product));
    }
}

}  // namespace
