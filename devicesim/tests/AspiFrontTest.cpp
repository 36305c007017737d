// The 95-line front, loaded as the library loads it: LoadLibraryA("WNASPI32.DLL") with the
// native override, from beside the program (see the test's registration).
#include <gtest/gtest.h>

#include <thread>

#include "AspiLayout.h"
#include "ImageStore.h"
#include "ProcessHelpers.h"
#include "SimDiskFixture.h"
#include "SeamDeviceIds.h"
#include "SimOsSeam.h"

namespace qvsim {
namespace {

// Each test gets two fresh disk images, and their order in the QRVL_SIM_DISKS list makes them
// targets: the first image answers as target 0, the second as target 1. The tests send requests
// through the two exported functions and then open the same images with ImageStore to see what
// reached the disk.
class AspiFront : public ::testing::Test {
protected:
    // Must stay declared before the two paths, whose initialisers already use it.
    ScratchDir dir{"aspi"};
    std::string first = dir / "a", second = dir / "b";
    // Null until the load has worked, so that TearDown can tell whether there is a module to free.
    HMODULE dll = nullptr;
    DWORD(__cdecl* supportInfo)() = nullptr;
    DWORD(__cdecl* send)(void*) = nullptr;

    void SetUp() override {
        std::string error;
        DiskConfig b = Config(Generation::K402, "2.10");
        // Sets the second disk apart from the first: a device type or an inquiry byte of 5 proves
        // that target 1 answered.
        b.inquiryType = 5;
        ASSERT_TRUE(ImageStore::Create(first, Config(Generation::K401, "1.10"), true, &error)) << error;
        ASSERT_TRUE(ImageStore::Create(second, b, true, &error)) << error;
        SetEnvironmentVariableA("QRVL_SIM_DISKS", (first + ";" + second).c_str());
        dll = LoadLibraryA("WNASPI32.DLL");
        ASSERT_NE(nullptr, dll);
        char path[MAX_PATH] = {};
        GetModuleFileNameA(dll, path, MAX_PATH);
        ASSERT_NE(nullptr, std::strstr(path, "\\sim\\")) << "not the simulator's layer: " << path;
        // The cast goes through void* because a direct cast between unlike function pointer types
        // draws compiler warnings.
        supportInfo = reinterpret_cast<DWORD(__cdecl*)()>(
            reinterpret_cast<void*>(GetProcAddress(dll, "GetASPI32SupportInfo")));
        send = reinterpret_cast<DWORD(__cdecl*)(void*)>(
            reinterpret_cast<void*>(GetProcAddress(dll, "SendASPI32Command")));
        ASSERT_TRUE(supportInfo && send);
    }
    // Runs even when SetUp stopped at a failed assertion, hence the null check. The variable
    // belongs to the whole process, so a value left behind would reach the next test.
    void TearDown() override {
        if (dll) FreeLibrary(dll);
        SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr);
    }

    // The request is returned by value with adapter 0 and no SRB_PostProc; a caller that wants an
    // event sets it on its own copy. That copy and the data buffer must outlive a pending request.
    // cdbLength is separate from the vector's size, so a 10-byte command can be announced as 9
    // bytes.
    SRB_ExecSCSICmd Exec(BYTE target, const std::vector<uint8_t>& cdb, BYTE cdbLength, BYTE flags, void* data,
                         DWORD length) {
        SRB_ExecSCSICmd srb = {};
        srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
        srb.SRB_Target = target;
        srb.SRB_Flags = flags;
        srb.SRB_BufLen = length;
        srb.SRB_BufPointer = static_cast<BYTE*>(data);
        srb.SRB_SenseLen = 14;
        srb.SRB_CDBLen = cdbLength;
        // Stops at the 16 bytes the field holds; after a shorter command the rest stays zero from
        // the initialisation.
        std::memcpy(srb.CDBByte, cdb.data(), std::min<size_t>(cdb.size(), 16));
        return srb;
    }
};

TEST_F(AspiFront, AdapterAndTargets) {
    // The high byte is the status SS_COMP (1), the low byte the number of adapters (1).
    EXPECT_EQ(0x0101u, supportInfo());
    SRB_HAInquiry ha = {};
    ha.SRB_Cmd = SC_HA_INQUIRY;
    EXPECT_EQ(DWORD(SS_COMP), send(&ha));
    EXPECT_EQ(1, ha.HA_Count);
    SRB_GDEVBlock dev = {};
    dev.SRB_Cmd = SC_GET_DEV_TYPE;
    dev.SRB_Target = 1;
    EXPECT_EQ(DWORD(SS_COMP), send(&dev));
    EXPECT_EQ(5, dev.SRB_DeviceType);
    // With two disks listed the targets are 0 and 1, so 2 is the first one past the end.
    dev.SRB_Target = 2;
    EXPECT_EQ(DWORD(SS_NO_DEVICE), send(&dev));
    // The layer is already loaded here, so this also shows that the list is looked up again at the
    // call rather than kept from the load.
    SetEnvironmentVariableA("QRVL_SIM_DISKS", nullptr);
    EXPECT_EQ(DWORD(SS_NO_ADAPTERS) << 8, supportInfo());
}

TEST_F(AspiFront, CompletesAtOnceOrByEvent) {
    uint8_t inquiry[36] = {};
    SRB_ExecSCSICmd srb = Exec(1, {0x12, 0, 0, 0, 36, 0}, 6, SRB_DIR_IN, inquiry, 36);
    EXPECT_EQ(DWORD(SS_COMP), send(&srb));
    EXPECT_EQ(5, inquiry[0]);
    EXPECT_EQ("USB-DISK", std::string(reinterpret_cast<char*>(inquiry + 8), 8));

    // Event notification: the caller waits for the event, as the library does.
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Filled with 0xEE so that a zero afterwards can only have come from the disk.
    std::vector<uint8_t> sectors(1024, 0xEE);
    srb = Exec(0, Read10(0, 2), 9, SRB_DIR_IN | SRB_EVENT_NOTIFY, sectors.data(), 1024);
    srb.SRB_PostProc = done;
    DWORD status = send(&srb);
    // Either answer is accepted here; only a pending request needs the wait before its status and
    // data are looked at.
    if (status == SS_PENDING) {
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 30000));
    }
    EXPECT_EQ(SS_COMP, srb.SRB_Status);
    EXPECT_EQ(0, sectors[0]);

    // Asked to, the layer completes at once even with an event, and sets the event.
    SetEnvironmentVariableA("QRVL_SIM_ASPI_SYNC", "1");
    // The event is manual-reset and may still be set from the first read, which would let the wait
    // below pass for the wrong reason.
    ResetEvent(done);
    srb = Exec(0, Read10(0, 2), 9, SRB_DIR_IN | SRB_EVENT_NOTIFY, sectors.data(), 1024);
    srb.SRB_PostProc = done;
    EXPECT_EQ(DWORD(SS_COMP), send(&srb));
    // A wait of 0 ms succeeds only if the event was set by the time the call returned.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 0));
    SetEnvironmentVariableA("QRVL_SIM_ASPI_SYNC", nullptr);
    CloseHandle(done);

    std::vector<LogLine> log = ImageStore(first).Log();
    // The two reads went to the first disk and the inquiry to the second, each image keeping its
    // own log.
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("aspi", log[0].front);
    EXPECT_EQ(0, log[0].disk);
    // Nine bytes as 18 digits: opcode 28, a zero byte, the four-byte sector 0, a zero byte, the
    // count 0002. Two sectors of 512 bytes give the 1024 delivered.
    EXPECT_EQ("280000000000000002", log[0].cdb);
    EXPECT_EQ(9, log[0].length);
    EXPECT_EQ(1024u, log[0].delivered);
    EXPECT_EQ("120000002400", ImageStore(second).Log()[0].cdb);
}

// Requests the caller is told about run in the order they came, even when it sends the next
// one before the first is done: a read after a write reads what was written.
TEST_F(AspiFront, PendingRequestsCompleteInOrder) {
    HANDLE done[3] = {};
    // Three different contents tell the orders apart: 0xEE would mean that the read delivered
    // nothing, 0x11 that it ran after the second write.
    std::vector<uint8_t> written(512), read(512, 0xEE), overwritten(512, 0x11);
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<uint8_t>(i * 3 + 1);
    // All three address sector 5 of target 0. The array lives to the end of the test because
    // pending requests report their status in it.
    SRB_ExecSCSICmd srbs[3] = {
        Exec(0, Read10(5, 1, 0x2A), 10, SRB_DIR_OUT | SRB_EVENT_NOTIFY, written.data(), 512),
        Exec(0, Read10(5, 1), 10, SRB_DIR_IN | SRB_EVENT_NOTIFY, read.data(), 512),
        Exec(0, Read10(5, 1, 0x2A), 10, SRB_DIR_OUT | SRB_EVENT_NOTIFY, overwritten.data(), 512),
    };
    for (int i = 0; i < 3; ++i) {
        done[i] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        srbs[i].SRB_PostProc = done[i];
        const DWORD status = send(&srbs[i]);
        // A request answered at once gets its event set here, so that the wait for all three
        // cannot hang on it; its status is still checked below.
        if (status != SS_PENDING) SetEvent(done[i]);
    }
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(3, done, TRUE, 30000));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SS_COMP, srbs[i].SRB_Status) << "request " << i;
        CloseHandle(done[i]);
    }
    EXPECT_TRUE(written == read) << "the read ran before the write, or after the second write";
    const std::vector<LogLine> log = ImageStore(first).Log();
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ("2A", log[0].cdb.substr(0, 2));
    EXPECT_EQ("28", log[1].cdb.substr(0, 2));
    EXPECT_EQ("2A", log[2].cdb.substr(0, 2));
}

// A request that waits behind another, and whose disk leaves QRVL_SIM_DISKS meanwhile, is
// refused when its turn comes, as a request for a target that is not there.
TEST_F(AspiFront, ARequestWhoseDiskLeftTheListWhileItWaitedIsRefused) {
    // This process's use of the first disk keeps the layer's request for it waiting.
    HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE leave = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The thread stays inside With until told to leave, which keeps the first disk in use. The
    // 30-second limit ends the hold even if the signal never comes.
    std::thread busy([&] {
        ImageStore(first).With([&](DeviceModel&, DiskConfig&, RamState&, FaultPlan&) {
            SetEvent(entered);
            WaitForSingleObject(leave, 30000);
        });
    });
    // The hold must be in force before anything is sent, or the first request could finish at once
    // and nothing would be left waiting.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(entered, 30000));
    HANDLE done[2] = {CreateEventA(nullptr, TRUE, FALSE, nullptr),
                      CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    uint8_t inquiry[2][36] = {};
    // The second request is for a disk nobody holds, so it waits only because the first is ahead
    // of it.
    SRB_ExecSCSICmd srbs[2] = {
        Exec(0, {0x12, 0, 0, 0, 36, 0}, 6, SRB_DIR_IN | SRB_EVENT_NOTIFY, inquiry[0], 36),
        Exec(1, {0x12, 0, 0, 0, 36, 0}, 6, SRB_DIR_IN | SRB_EVENT_NOTIFY, inquiry[1], 36)};
    for (int i = 0; i < 2; ++i) {
        srbs[i].SRB_PostProc = done[i];
        if (send(&srbs[i]) != SS_PENDING) SetEvent(done[i]);
    }
    // The order matters: both requests were sent while both disks were listed, and the list
    // shrinks before the hold ends. Target 1 is therefore missing only when the second request's
    // turn comes.
    SetEnvironmentVariableA("QRVL_SIM_DISKS", first.c_str());
    SetEvent(leave);
    busy.join();
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForMultipleObjects(2, done, TRUE, 30000));
    EXPECT_EQ(SS_COMP, srbs[0].SRB_Status);
    EXPECT_EQ(SS_NO_DEVICE, srbs[1].SRB_Status);
    // The refused request must leave no trace on the disk that was dropped.
    EXPECT_TRUE(ImageStore(second).Log().empty()) << ImageStore(second).LogText();
    for (HANDLE h : {entered, leave, done[0], done[1]})
        CloseHandle(h);
}

TEST_F(AspiFront, ErrorsTimeOutsAndRefusedRequests) {
    uint8_t b = 0;
    // The model does not know this sub-operation. Target status 2 is CHECK CONDITION, sense byte 0
    // the fixed format 0x70, and sense key 5 an illegal request.
    SRB_ExecSCSICmd srb = Exec(1, V(0x16), 7, 0, nullptr, 0);
    EXPECT_EQ(DWORD(SS_ERR), send(&srb));
    EXPECT_EQ(2, srb.SRB_TargStat);
    EXPECT_EQ(0x70, srb.SenseArea[0]);
    EXPECT_EQ(0x05, srb.SenseArea[2]);

    // A time-out: pending, and the event never comes.
    ASSERT_TRUE(ImageStore(second).ArmFault({"is-wp", FaultKind::Timeout, 0, 1, 0}));
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    srb = Exec(1, V(0x07), 7, SRB_DIR_IN | SRB_EVENT_NOTIFY, &b, 1);
    srb.SRB_PostProc = done;
    EXPECT_EQ(DWORD(SS_PENDING), send(&srb));
    // Half a second of real waiting stands for "never"; the status must still be pending
    // afterwards.
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitForSingleObject(done, 500));
    EXPECT_EQ(SS_PENDING, srb.SRB_Status);
    CloseHandle(done);

    // Emptied so that the check at the end covers only the three refused requests below.
    ASSERT_TRUE(ImageStore(second).ClearLog());
    srb = Exec(1, V(0x07), 7, SRB_DIR_IN, &b, 1);
    srb.SRB_HaId = 1;
    EXPECT_EQ(DWORD(SS_INVALID_HA), send(&srb));
    srb = Exec(2, V(0x07), 7, SRB_DIR_IN, &b, 1);
    EXPECT_EQ(DWORD(SS_NO_DEVICE), send(&srb));
    SRB_Header unknown = {0x77, 0, 0, 0, 0};
    EXPECT_EQ(DWORD(SS_INVALID_CMD), send(&unknown));
    EXPECT_TRUE(ImageStore(second).Log().empty());
}

// What the 95 line's listing reads: SCSI device ids and their Enum keys.
TEST_F(AspiFront, ListingDataOfThe95Line) {
    std::unique_ptr<IOsSeam> seam(CreateSimOsSeam());
    std::vector<std::string> ids;
    // The listing may hold other kinds of id; the five characters compared are the enumerator and
    // its backslash.
    for (const std::string& id : ListedDeviceIds(*seam))
        if (id.compare(0, 5, "SCSI\\") == 0) ids.push_back(id);
    ASSERT_EQ(2u, ids.size()) << "one unit on each disk";
    // Reports a failed query under the value's name and cuts the result at its terminating zero.
    auto value = [&](HKEY key, const char* name) {
        char data[260] = {};
        DWORD size = sizeof data;
        EXPECT_EQ(ERROR_SUCCESS,
                  seam->RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size))
            << name;
        return std::string(data);
    };
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_NE(std::string::npos, id.find("USB"));
        EXPECT_EQ("0123456789", id.substr(id.rfind('&') + 1)) << "the instance tail is the serial";
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  seam->RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("Enum\\" + id).c_str(), 0, KEY_READ, &key));
        EXPECT_EQ("0", value(key, "SCSILUN"));
        EXPECT_EQ("E", value(key, "CurrentDriveLetterAssignment"));
        EXPECT_EQ("USB-DISK", value(key, "Manufacturer"));
        EXPECT_EQ("QUARVEL_FLASHUSB", value(key, "ProductId"));
        seam->RegCloseKey(key);
    }
}

// The library loads and frees the layer at every initialisation; a process that does so more
// times than the system has thread-local-storage indexes must go on working.
TEST_F(AspiFront, LoadingTheLayerAgainAndAgainKeepsItWorking) {
    // Gives up the reference from SetUp. While it is held, each load below would only raise the
    // count and the module would never start afresh.
    FreeLibrary(dll);
    // Windows gives a process at most 1088 such indexes, so a layer that kept one per load would
    // fail before 1500.
    for (int i = 0; i < 1500; ++i) {
        HMODULE again = LoadLibraryA("WNASPI32.DLL");
        ASSERT_NE(nullptr, again) << "load " << i << ", error " << GetLastError();
        FreeLibrary(again);
    }
    // Stored in the member so that TearDown frees it. Pointers from SetUp belong to the unloaded
    // module, so the one used below is looked up again; send is not and must not be called here.
    dll = LoadLibraryA("WNASPI32.DLL");
    ASSERT_NE(nullptr, dll);
    supportInfo = reinterpret_cast<DWORD(__cdecl*)()>(
        reinterpret_cast<void*>(GetProcAddress(dll, "GetASPI32SupportInfo")));
    ASSERT_NE(nullptr, supportInfo);
    EXPECT_EQ(static_cast<DWORD>(SS_COMP) << 8 | 1, supportInfo());
}

}  // namespace
}  // namespace qvsim
