// Fakes for the zone, security, sector and device-state exports: the core's in-memory disk
// with zone sectors, lock states and the device commands those exports send, and an OS seam
// that records the shell, volume and SetupAPI calls. Transport and seam write one shared
// trace, so a test sees commands and system calls in the order they happened.
#pragma once

#include <array>
#include <shlobj.h>

#include "core_fakes.h"
#include "transport_fake_device.h"

// Keeps the state that a fake transport and a fake OS seam share, so that one test can script both
// and read one combined trace. ZoneTest owns it, installs both fakes and then starts the library;
// a test writes a system block with a Format method, opens the disk with Open and calls the
// exports. Transport operations go through Step, which logs them and then decides whether they
// fail. The seam logs most system calls and marks unexpected arguments with a question mark or a
// note in the trace instead of failing.
struct ZoneDisk {
    std::vector<std::string> trace;
    std::set<std::string> failing;  // operations that fail, by trace name ("UnlockZone", ...)
    std::map<std::pair<int, DWORD>, std::array<BYTE, 512>> sectors;  // (zone, lba)
    // A zone without an entry counts as locked, so a fresh disk starts with all zones locked.
    std::map<int, int> locked;                                       // zone -> 1 locked
    bool corruptNextRead = false;
    int highSpeed = 0;
    int writeProtected = 0;
    // Device ids the SetupAPI set lists, in order.
    std::vector<std::string> deviceIds;
};

class ZoneTransport : public FakeTransport {
public:
    ZoneTransport(FakeDisk& disk, ZoneDisk& zones) : FakeTransport(disk), z_(zones) {}

    // Sectors never written read as zeros. Only whole sectors are filled: a request for 1000 bytes
    // fills 512 and leaves the other 488 as they were. When the operation is set to fail, the
    // buffer is not touched.
    int ReadZoneSectors(DeviceRecord*, int zone, DWORD lba, DWORD bytes, BYTE* buffer) override {
        if (!Step("ReadZoneSectors " + Args(zone, lba, bytes))) return 0;
        for (DWORD s = 0; s < bytes / 512; ++s) {
            auto it = z_.sectors.find({zone, lba + s});
            if (it == z_.sectors.end()) {
                memset(buffer + s * 512, 0, 512);
            } else {
                memcpy(buffer + s * 512, it->second.data(), 512);
            }
        }
        // The XOR with a nonzero value guarantees that the last byte differs from the stored one.
        // Only the caller's copy changes, and the flag works once; a read that failed above leaves
        // it set for the next.
        if (z_.corruptNextRead && bytes) buffer[bytes - 1] ^= 0x5A;
        z_.corruptNextRead = false;
        return 1;
    }
    // Indexing the map creates a sector on its first write. A failing write returns before this,
    // so stored data stays whole.
    int WriteZoneSectors(DeviceRecord*, int zone, DWORD lba, DWORD bytes, const BYTE* data) override {
        if (!Step("WriteZoneSectors " + Args(zone, lba, bytes))) return 0;
        for (DWORD s = 0; s < bytes / 512; ++s)
            memcpy(z_.sectors[{zone, lba + s}].data(), data + s * 512, 512);
        return 1;
    }
    int UnlockZone(DeviceRecord*, int zone) override {
        if (!Step("UnlockZone " + std::to_string(zone))) return 0;
        z_.locked[zone] = 0;
        return 1;
    }
    int LockZone(DeviceRecord*, int zone) override {
        if (!Step("LockZone " + std::to_string(zone))) return 0;
        z_.locked[zone] = 1;
        return 1;
    }
    // Only zone 0 becomes locked; the other zones keep their state.
    int EndFormat(DeviceRecord*) override {
        if (!Step("EndFormat")) return 0;
        z_.locked[0] = 1;
        return 1;
    }
    // The lookup uses count first, so that asking about an unknown zone reports 1 without adding
    // an entry to the map.
    int GetLockMode(DeviceRecord*, int zone, int* locked) override {
        if (!Step("GetLockMode " + std::to_string(zone))) return 0;
        *locked = z_.locked.count(zone) ? z_.locked[zone] : 1;
        return 1;
    }
    int ChangeMedia(DeviceRecord*, int zone) override { return Step("ChangeMedia " + std::to_string(zone)); }
    int SetLED(DeviceRecord*, BYTE led0, BYTE led1) override {
        char text[40];
        snprintf(text, sizeof text, "SetLED 0x%02X 0x%02X", led0, led1);
        return Step(text);
    }
    // A failed query and a disk that is not high speed both give 0; the trace and the failing set
    // tell them apart.
    int IsHighSpeed(DeviceRecord*) override { return Step("IsHighSpeed") ? z_.highSpeed : 0; }
    // Neither switch changes writeProtected, so a test that expects a new state from
    // IsWriteProtected has to set it itself.
    int EnableWriteProtect(DeviceRecord*) override { return Step("EnableWriteProtect"); }
    int DisableWriteProtect(DeviceRecord*) override { return Step("DisableWriteProtect"); }
    int IsWriteProtected(const DeviceListEntry* entry, int* isProtected) override {
        if (!Step(std::string("IsWriteProtected ") + entry->driveLetters[0])) return 0;
        *isProtected = z_.writeProtected;
        return 1;
    }

private:
    // Zone 1, sector 0x20 and 1024 bytes give "1 0x20 1024"; tests compare such text exactly, so a
    // change of format changes the expected traces.
    static std::string Args(int zone, DWORD lba, DWORD bytes) {
        char text[64];
        snprintf(text, sizeof text, "%d 0x%lX %lu", zone, static_cast<unsigned long>(lba),
                 static_cast<unsigned long>(bytes));
        return text;
    }
    // Records the operation; false when the test made it fail.
    int Step(const std::string& what) {
        // Logged before the failure check, so a trace also shows the attempt that failed.
        z_.trace.push_back(what);
        // The name ends at the first blank: "UnlockZone 2" is looked up as "UnlockZone", so a
        // listed name fails for every zone. Without a blank, as in "EndFormat", find gives npos
        // and the whole text is the name.
        return z_.failing.count(what.substr(0, what.find(' '))) ? 0 : 1;
    }
    ZoneDisk& z_;
};

// The core's seam, recording what the device-state exports hand to the system.
class TraceSeam : public FakeSeam {
public:
    explicit TraceSeam(ZoneDisk& zones) : z_(zones) {}

    HANDLE OpenVolume(char letter) override {
        z_.trace.push_back(std::string("OpenVolume ") + letter);
        // The handle carries its letter: 'E' is 0x45, so its volume is 0x2045, and a later
        // "CloseVolume 0x2045" in the trace shows which volume was closed.
        return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x2000 + letter));
    }
    BOOL CloseVolume(HANDLE volume) override {
        char text[40];
        snprintf(text, sizeof text, "CloseVolume 0x%X",
                 static_cast<unsigned>(reinterpret_cast<INT_PTR>(volume)));
        z_.trace.push_back(text);
        return TRUE;
    }
    // Returns at once, so waits appear in the trace without slowing the tests.
    void Sleep(DWORD ms) override { z_.trace.push_back("Sleep " + std::to_string(ms)); }
    void SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID) override {
        const char* name = event == SHCNE_MEDIAREMOVED    ? "MEDIAREMOVED"
                           : event == SHCNE_MEDIAINSERTED ? "MEDIAINSERTED"
                           : event == SHCNE_ASSOCCHANGED  ? "ASSOCCHANGED"
                                                          : "?";
        std::string line = std::string("Notify ") + name;
        // item1 is read as an ANSI path only under exactly these flags. A call with flags 0 and no
        // item adds nothing to the line, and any other combination is marked.
        if (flags == (SHCNF_PATHA | SHCNF_FLUSH))
            line += std::string(" ") + static_cast<const char*>(item1);
        else if (flags != 0 || item1)
            line += " <unexpected flags or item>";
        z_.trace.push_back(line);
    }
    HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                            INT show) override {
        z_.trace.push_back(std::string("ShellExecute ") + operation + " " + file +
                           (parameters ? " +params" : "") + (directory ? " +dir" : "") +
                           (show == SW_SHOWMAXIMIZED ? " maximized" : " ?"));
        // ShellExecute reports success by a value above 32, so 42 reads as a started program.
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
    }

    HDEVINFO SetupDiGetClassDevsA(const GUID* guid, PCSTR enumerator, HWND, DWORD flags) override {
        static const GUID usb = {
            0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
        std::string line = "GetClassDevs ";
        // No class GUID means all classes; a GUID other than the one above is logged as "?".
        line += !guid ? "all" : IsEqualGUID(*guid, usb) ? "usb" : "?";
        if (enumerator) line += " +enumerator";
        if (flags & DIGCF_PRESENT) line += " present";
        if (flags & DIGCF_ALLCLASSES) line += " allclasses";
        z_.trace.push_back(line);
        return kSet;
    }
    BOOL SetupDiGetDeviceInfoListDetailA(HDEVINFO set, PSP_DEVINFO_LIST_DETAIL_DATA_A detail) override {
        // A wrong set or structure size only adds the mark and the call still succeeds, so the
        // test must compare the trace to notice it.
        z_.trace.push_back(set == kSet && detail->cbSize == sizeof(*detail) ? "ListDetail" : "ListDetail ?");
        detail->RemoteMachineHandle = nullptr;
        return TRUE;
    }
    BOOL SetupDiEnumDeviceInfo(HDEVINFO, DWORD index, PSP_DEVINFO_DATA data) override {
        // FALSE past the last id is what ends the caller's enumeration.
        if (index >= z_.deviceIds.size()) return FALSE;
        // The instance number is the list index plus 100. The calls below subtract 100 again, so
        // instance 102 stands for deviceIds[2] and is logged as 2.
        data->DevInst = 100 + index;
        return TRUE;
    }
    CONFIGRET CM_Get_Device_ID_ExA(DEVINST instance, PCHAR buffer, ULONG length, ULONG, HMACHINE) override {
        // at() throws for an instance number that the enumeration never handed out.
        const std::string& id = z_.deviceIds.at(instance - 100);
        // A test puts this text in the list to make the id query fail for that one device.
        if (id == "<fails>") return CR_FAILURE;
        snprintf(buffer, length, "%s", id.c_str());
        return CR_SUCCESS;
    }
    BOOL SetupDiSetClassInstallParamsA(HDEVINFO, PSP_DEVINFO_DATA data, PSP_CLASSINSTALL_HEADER header,
                                       DWORD size) override {
        const auto* params = reinterpret_cast<const SP_PROPCHANGE_PARAMS*>(header);
        // The size is compared first and the chain stops at the first mismatch, so the fields
        // behind the header are not read from a structure of another size.
        const bool sound = size == sizeof(SP_PROPCHANGE_PARAMS) && header->cbSize == sizeof(*header) &&
                           header->InstallFunction == DIF_PROPERTYCHANGE &&
                           params->StateChange == DICS_PROPCHANGE &&
                           params->Scope == DICS_FLAG_CONFIGSPECIFIC && params->HwProfile == 0;
        z_.trace.push_back("SetPropChange " + std::to_string(data->DevInst - 100) + (sound ? "" : " ?"));
        return TRUE;
    }
    BOOL SetupDiCallClassInstaller(DI_FUNCTION function, HDEVINFO, PSP_DEVINFO_DATA data) override {
        z_.trace.push_back("CallClassInstaller " + std::to_string(data->DevInst - 100) +
                           (function == DIF_PROPERTYCHANGE ? "" : " ?"));
        return TRUE;
    }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override {
        z_.trace.push_back(set == kSet ? "DestroyList" : "DestroyList ?");
        return TRUE;
    }

private:
    // A made-up handle that is only compared, never followed.
    static inline const HDEVINFO kSet = reinterpret_cast<HDEVINFO>(static_cast<INT_PTR>(0x5E7));
    ZoneDisk& z_;
};

// A zone layout for the information block of a second-generation disk: type and size in blocks
// of each zone.
struct FlashZone {
    BYTE type;
    WORD blocks;
    // Defaults to 0 so that a layout can be written as type and blocks alone.
    WORD frontBlocks = 0;
};

class ZoneTest : public CoreTest {
protected:
    // The transport factory is a lambda without captures, so it can reach the running test's state
    // only through static members; SetUp points this at the current fixture.
    static inline ZoneDisk* zones_ = nullptr;
    // Must stay ahead of trace, which keeps a reference to it.
    ZoneDisk zones;
    TraceSeam trace{zones};

    // The order matters: the base fixture goes first, then its Windows directory is copied and its
    // seam replaced, and the library is initialised last so that it starts on these fakes.
    void SetUp() override {
        CoreTest::SetUp();
        zones_ = &zones;
        trace.windowsDir = seam.windowsDir;
        SetOsSeam(&trace);
        SetTransportFactory([](bool) -> CDeviceTransport* { return new ZoneTransport(*disk_, *zones_); });
        Qv02_InitLibrary();
    }

    // Block 1 holds the system block of a second-generation disk with these zones.
    void FormatK402(std::vector<FlashZone> layout, uint32_t capacitySectors = 0x100000, int count = -1) {
        std::vector<BYTE> block(BlockSize(), 0);
        // A view onto the block's own bytes, so the setters below write straight into what is
        // stored; fields not set stay 0.
        DeviceInfoBlock& info = *reinterpret_cast<DeviceInfoBlock*>(block.data());
        memcpy(info.bytes, "SB02", 4);
        info.SetBe32(InfoK402::kCapacity, capacitySectors);
        // A count of 0 or more overrides the layout's size, so the block can claim, say, 5 zones
        // while holding entries for 2. The loop below still writes one entry per layout item.
        info.SetByte(InfoK402::kZoneCount,
                     static_cast<BYTE>(count >= 0 ? count : static_cast<int>(layout.size())));
        for (size_t i = 0; i < layout.size(); ++i) {
            const size_t entry = DeviceInfoBlock::ZoneEntry(static_cast<int>(i));
            info.SetByte(entry, layout[i].type);
            info.SetBe16(entry + InfoK402::kZoneFrontBlocks, layout[i].frontBlocks);
            info.SetBe16(entry + InfoK402::kZoneBlocks, layout[i].blocks);
        }
        // Replaces the whole set of markers, so block 1 is the only one marked afterwards.
        disk.markers = {{1, 0xFD}};
        disk.blocks[1] = block;
    }

    // Block 0 holds the system block of a first-generation disk.
    void FormatK401(bool security, uint32_t userSectors = 2000, uint32_t capacitySectors = 4096) {
        std::vector<BYTE> block(BlockSize(), 0);
        DeviceInfoBlock& info = *reinterpret_cast<DeviceInfoBlock*>(block.data());
        memcpy(info.bytes, "SBLK", 4);
        info.SetBe32(InfoK401::kUserSectors, userSectors);
        info.SetBe32(InfoK401::kCapacity, capacitySectors);
        // The field is 8 bytes without a terminator, hence the eight blanks for a disk without
        // security.
        memcpy(info.bytes + InfoK401::kZoneKind, security ? "PASSWORD" : "        ", 8);
        info.SetByte(InfoK401::kFrontBlocks, 2);
        disk.blocks[0] = block;
    }

    // A geometry[2] of 2 gives 2 * 16 * 512 = 16,384 bytes. Set the geometry before calling a
    // Format method, which sizes its block by it.
    size_t BlockSize() const { return static_cast<size_t>(disk.geometry[2]) * 16 * 512; }

    // Opens the disk; a revision below 2.0 makes it a first-generation one.
    int Open(const char* revision = "2.10", const char* letters = "EFGH") {
        DeviceListEntry entry = Entry(letters, revision);
        // With the seam posing as Windows 9x, the entry gets host and target number 0 in place of
        // those Entry filled in.
        if (trace.platform == VER_PLATFORM_WIN32_WINDOWS) entry.hostId = entry.targetId = 0;
        const int handle = Qv02_OpenDevice(&entry);
        EXPECT_NE(QV_INVALID_DEVICE, handle);
        // Drops what opening the disk logged, so a test's trace starts with the call under test.
        zones.trace.clear();
        return handle;
    }

    // The information block as it is now on the disk's system block.
    DeviceInfoBlock OnDisk(int block = 1) const {
        DeviceInfoBlock info;
        // Taken from the fake disk and not from the library's memory, so it shows what was really
        // written. at() throws if the block does not exist; a disk made by FormatK401 needs block
        // 0 here.
        memcpy(info.bytes, disk.blocks.at(block).data(), sizeof info.bytes);
        return info;
    }

    // The error word and the logged message of the last failure, as "0x1503 text".
    std::string LastError() {
        // Fetched once, so the number and the message looked up for it belong to the same error.
        const int word = Qv02_GetLastError();
        if (word == 0) return "none";
        char head[16];
        snprintf(head, sizeof head, "0x%X ", static_cast<unsigned>(word));
        return head + LoggedMessage(word);
    }
};
