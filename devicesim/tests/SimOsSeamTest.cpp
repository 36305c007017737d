/*
 * Drives the simulated system interface as a caller of the Windows functions would: opening
 * volumes, passing SCSI requests through, listing devices, reading the registry and restarting a
 * device. The fixture creates two disks and names them in an environment variable before it makes
 * the seam. Tests then open the same directories through ImageStore to arm faults, read the log or
 * look at the lock, so both sides of a request can be compared. A request the seam refuses must
 * leave no line in that log.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "ImageStore.h"
#include "ProcessHelpers.h"
#include "SimDiskFixture.h"
#include "SeamDeviceIds.h"
#include "SimOsSeam.h"

namespace qvsim {
namespace {

// Two disks in QRVL_SIM_DISKS; the second one is the one the tests talk to.
class SimSeamTest : public ::testing::Test {
protected:
    // Declared first because the two paths below are built from it; members are initialised in
    // this order.
    ScratchDir dir{"nt"};
    std::string first = dir / "a", second = dir / "b";
    std::unique_ptr<IOsSeam> seam;

    void SetUp() override {
        // The disks differ in generation, letters and serial, so an answer from the wrong one is
        // noticed.
        DiskConfig a = Config(Generation::K401, "1.10");
        a.letters = "P";
        a.serial = "AAAA";
        DiskConfig b = Config(Generation::K402, "2.10");
        // Two letters for a disk with one zone: E belongs to unit 0, and F to a unit 1 that is not
        // present.
        b.letters = "EF";
        std::string error;
        ASSERT_TRUE(ImageStore::Create(first, a, true, &error)) << error;
        ASSERT_TRUE(ImageStore::Create(second, b, true, &error)) << error;
        // The position in this list is the disk number in the log: first is 0 and second is 1.
        SetEnvironmentVariableA("QRVL_SIM_DISKS", (first + ";" + second).c_str());
        seam.reset(CreateSimOsSeam());
    }
    // The variable belongs to the whole process, so it is removed before other tests run.
    void TearDown() override { SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr); }
};

// The buffered request as the library lays it out: header, sense area, data.
struct Buffered {
    // In a 32-bit build the header takes 44 bytes, so the sense area starts at 48 and the data at
    // 80.
    static constexpr DWORD kSense = sizeof(SCSI_PASS_THROUGH) + 4;
    static constexpr DWORD kData = kSense + 32;
    std::vector<uint8_t> block;
    // Points into block, so a copy of this object would still refer to the original's memory.
    SCSI_PASS_THROUGH* spt;
    Buffered(const std::vector<uint8_t>& cdb, UCHAR dataIn, DWORD length) : block(kData + length, 0) {
        spt = reinterpret_cast<SCSI_PASS_THROUGH*>(block.data());
        spt->Length = sizeof(SCSI_PASS_THROUGH);
        spt->TargetId = 1;
        spt->CdbLength = 16;
        // The 24 sense bytes fit in the 32 reserved between kSense and kData.
        spt->SenseInfoLength = 24;
        spt->DataIn = dataIn;
        spt->DataTransferLength = length;
        spt->TimeOutValue = 2;
        // Both offsets count from the start of the block, not from the end of the header.
        spt->DataBufferOffset = kData;
        spt->SenseInfoOffset = kSense;
        // The copy is not capped: cdb must hold at most the 16 bytes of Cdb. Shorter blocks keep
        // zeros behind them.
        std::memcpy(spt->Cdb, cdb.data(), cdb.size());
    }
    uint8_t* Data() { return block.data() + kData; }
    uint8_t* Sense() { return block.data() + kSense; }
};

TEST_F(SimSeamTest, VolumesFollowTheLettersOfPresentUnits) {
    // A lower-case letter must find the volume as well.
    HANDLE e = seam->OpenVolume('e');
    EXPECT_NE(INVALID_HANDLE_VALUE, e);
    EXPECT_EQ(INVALID_HANDLE_VALUE, seam->OpenVolume('F')) << "one zone: unit 1 is not there";
    EXPECT_EQ(INVALID_HANDLE_VALUE, seam->OpenVolume('Q'));
    EXPECT_NE(INVALID_HANDLE_VALUE, seam->OpenVolume('P'));
    EXPECT_TRUE(seam->CloseVolume(e));
    // The handle is used up by the first close, so closing it again has to fail.
    EXPECT_FALSE(seam->CloseVolume(e));
    char drives[128] = {};
    DWORD n = seam->GetLogicalDriveStringsA(sizeof drives, drives);
    // The drive list is a run of zero-terminated strings; building from n keeps the zeros inside
    // it, which the search for E: relies on.
    std::string list(drives, n);
    EXPECT_NE(std::string::npos, list.find(std::string("E:\\") + '\0'));
    EXPECT_EQ(std::string::npos, list.find("F:\\"));
    EXPECT_EQ(UINT(DRIVE_REMOVABLE), seam->GetDriveTypeA("E:\\"));
}

TEST_F(SimSeamTest, BufferedAndDirectRequestsReachTheDisk) {
    HANDLE e = seam->OpenVolume('E');
    // Byte 4 of the INQUIRY is the allocation length, 36, which matches the data length of the
    // request.
    Buffered inq({0x12, 0, 0, 0, 36, 0}, SCSI_IOCTL_DATA_IN, 36);
    DWORD returned = 0;
    ASSERT_TRUE(seam->ScsiPassThrough(e, inq.spt, DWORD(inq.block.size()), &returned));
    EXPECT_EQ(0, inq.spt->ScsiStatus);
    EXPECT_EQ(36u, inq.spt->DataTransferLength);
    // INQUIRY data has the 16-byte product at offset 16 and the 4-byte revision right after it,
    // hence 20 characters.
    EXPECT_EQ("QUARVEL_FLASHUSB2.10", std::string(reinterpret_cast<char*>(inq.Data()) + 16, 20));

    // A physical-block chunk goes direct, from the caller's buffer.
    std::vector<uint8_t> chunk(18432, 0);
    SCSI_PASS_THROUGH_DIRECT d = {};
    d.Length = sizeof d;
    d.CdbLength = 16;
    d.DataIn = SCSI_IOCTL_DATA_IN;
    d.DataTransferLength = DWORD(chunk.size());
    d.DataBuffer = chunk.data();
    d.SenseInfoOffset = sizeof d;
    auto cdb = BlockCmd(0x04, 0, 0, 0, 32);
    std::memcpy(d.Cdb, cdb.data(), cdb.size());
    // The request is the header followed by 32 bytes for sense data; the payload stays outside in
    // chunk.
    std::vector<uint8_t> block(sizeof d + 32);
    std::memcpy(block.data(), &d, sizeof d);
    auto* req = reinterpret_cast<SCSI_PASS_THROUGH_DIRECT*>(block.data());
    ASSERT_TRUE(seam->ScsiPassThroughDirect(e, req, DWORD(block.size()), &returned));
    EXPECT_EQ(0, req->ScsiStatus);
    EXPECT_EQ("SB02", std::string(reinterpret_cast<char*>(chunk.data()), 4));

    std::vector<LogLine> log = ImageStore(second).Log();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("nt", log[0].front);
    EXPECT_EQ(1, log[0].disk);
    EXPECT_EQ(0, log[0].unit);
    EXPECT_EQ("12000000240000000000000000000000", log[0].cdb);
    EXPECT_EQ(16, log[0].length);
    // Comes from TimeOutValue in Buffered; the direct request left that field zero, so its line
    // shows 0.
    EXPECT_EQ(2, log[0].timeout);
    EXPECT_EQ(0, log[1].timeout);
    EXPECT_EQ(18432u, log[1].requested);
    EXPECT_TRUE(ImageStore(first).Log().empty());
}

TEST_F(SimSeamTest, FailuresAsTheSystemReportsThem) {
    HANDLE e = seam->OpenVolume('E');
    ImageStore disk(second);
    DWORD returned = 0;
    // A device that rejects the command: status CHECK CONDITION with sense data.
    Buffered bad(V(0x16), SCSI_IOCTL_DATA_UNSPECIFIED, 0);
    // The call succeeds although the device refused the command; the refusal shows in the status
    // and sense bytes alone.
    ASSERT_TRUE(seam->ScsiPassThrough(e, bad.spt, DWORD(bad.block.size()), &returned));
    EXPECT_EQ(2, bad.spt->ScsiStatus);
    // 0x70 marks fixed-format sense data, and its byte 2 holds the sense key, 5 for an illegal
    // request.
    EXPECT_EQ(0x70, bad.Sense()[0]);
    EXPECT_EQ(0x05, bad.Sense()[2]);
    // A time-out: the call itself fails.
    ASSERT_TRUE(disk.ArmFault({"is-wp", FaultKind::Timeout, 0, 1, 0}));
    Buffered wp(V(0x07), SCSI_IOCTL_DATA_IN, 1);
    EXPECT_FALSE(seam->ScsiPassThrough(e, wp.spt, DWORD(wp.block.size()), &returned));
    EXPECT_EQ(DWORD(ERROR_SEM_TIMEOUT), GetLastError());
    // Requests the system refuses never reach the device.
    ASSERT_TRUE(disk.ClearLog());
    wp.spt->Length = 44 + 8;
    EXPECT_FALSE(seam->ScsiPassThrough(e, wp.spt, DWORD(wp.block.size()), &returned));
    wp.spt->Length = sizeof(SCSI_PASS_THROUGH);
    // The block is declared to end at kData, one byte short of the single data byte.
    EXPECT_FALSE(seam->ScsiPassThrough(e, wp.spt, Buffered::kData, &returned)) << "data past the block";
    EXPECT_FALSE(seam->ScsiPassThrough(INVALID_HANDLE_VALUE, wp.spt, DWORD(wp.block.size()), &returned));
    EXPECT_TRUE(disk.Log().empty());
}

TEST_F(SimSeamTest, ListingDataOfTheNtLine) {
    const std::vector<std::string> ids = ListedDeviceIds(*seam);
    // The second disk sets no serial, so the default one appears here; the storage id adds &0 to
    // it, while the USB id below has the bare serial.
    const std::string storId = "USBSTOR\\DISK&VEN_USB-DISK&PROD_QUARVEL_FLASHUSB&REV_2.10\\0123456789&0";
    ASSERT_NE(ids.end(), std::find(ids.begin(), ids.end(), storId));
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), "USB\\VID_3A51&PID_0402\\0123456789"));

    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              seam->RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("SYSTEM\\CurrentControlSet\\Enum\\" + storId).c_str(),
                                  0, KEY_READ, &key));
    char prefix[260];
    DWORD size = sizeof prefix;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, seam->RegQueryValueExA(key, "ParentIdPrefix", nullptr, nullptr,
                                                           reinterpret_cast<BYTE*>(prefix), &size));
    seam->RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS,
              seam->RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, KEY_READ, &key));
    wchar_t value[260] = {};
    size = sizeof value;
    DWORD type = 0;
    ASSERT_EQ(ERROR_SUCCESS, seam->RegQueryValueExA(key, "\\DosDevices\\E:", nullptr, &type,
                                                    reinterpret_cast<BYTE*>(value), &size));
    EXPECT_EQ(DWORD(REG_BINARY), type);
    std::string text;
    // The value holds two-byte characters and size counts bytes, so size / 2 characters are
    // narrowed for the search.
    for (DWORD i = 0; i < size / 2; ++i)
        text += char(value[i]);
    // The mounted-device path separates its parts with # where the device id has backslashes.
    EXPECT_NE(std::string::npos, text.find("#0123456789&0#"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, seam->RegQueryValueExA(key, "\\DosDevices\\F:", nullptr, &type,
                                                           reinterpret_cast<BYTE*>(value), &size));
    // Two bytes cannot hold the value for P:, so the query must report the larger need instead of
    // success.
    size = 2;
    EXPECT_EQ(ERROR_MORE_DATA, seam->RegQueryValueExA(key, "\\DosDevices\\P:", nullptr, &type,
                                                      reinterpret_cast<BYTE*>(value), &size));
}

TEST_F(SimSeamTest, RestartingTheUsbDeviceReplugsTheDisk) {
    ImageStore disk(second);
    uint8_t lock = 0;
    // Unlocks first, so that a lock of 1 at the end can come from the restart alone.
    disk.With([&](DeviceModel& m, DiskConfig&, RamState&, FaultPlan&) { Send(m, V(0x08, {0})); });
    // The setup class of USB devices, which limits the listing to the USB entries and leaves the
    // disk entries out.
    GUID usb = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    HDEVINFO set = seam->SetupDiGetClassDevsA(&usb, nullptr, nullptr, DIGCF_PRESENT);
    SP_DEVINFO_DATA info = {};
    info.cbSize = sizeof info;
    bool found = false;
    for (DWORD i = 0; !found && seam->SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        char id[200] = {};
        seam->CM_Get_Device_ID_ExA(info.DevInst, id, sizeof id, 0, nullptr);
        if (std::string(id) != "USB\\VID_3A51&PID_0402\\0123456789") continue;
        found = true;
        SP_PROPCHANGE_PARAMS p = {};
        // The header states its own size; the size of the whole structure is passed to the call
        // below.
        p.ClassInstallHeader.cbSize = sizeof p.ClassInstallHeader;
        p.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
        p.StateChange = DICS_PROPCHANGE;
        p.Scope = DICS_FLAG_CONFIGSPECIFIC;
        // The parameters are stored for the device first, and the installer call then acts on
        // them.
        ASSERT_TRUE(seam->SetupDiSetClassInstallParamsA(set, &info, &p.ClassInstallHeader, sizeof p));
        ASSERT_TRUE(seam->SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set, &info));
    }
    seam->SetupDiDestroyDeviceInfoList(set);
    ASSERT_TRUE(found);
    disk.With([&](DeviceModel& m, DiskConfig&, RamState&, FaultPlan&) {
        Send(m, V(0x10, {0}), Dir::In, &lock, 1);
    });
    EXPECT_EQ(1, lock);
}

}  // namespace
}  // namespace qvsim
