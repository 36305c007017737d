// The zone, security, sector and device-state exports on a memory disk whose flash a test lays
// out (the information block of either generation, written as a formatting host would), and a
// seam that records what those exports hand to the system.
#pragma once

#include <shlobj.h>

#include <map>
#include <set>

#include "DeviceRecord.h"
#include "memory_disk.h"

// Records the device commands (by the simulator's names) and the system calls of the exports in
// one trace, in the order they happen: the shell, volume and SetupAPI calls are no disk's to
// show. Volumes and commands go on to the simulated disk; shell calls stop here, and the device
// enumeration answers the ids a test lists.
class CTraceSeam : public CForwardingSeam {
public:
    CTraceSeam(IOsSeam& inner, std::function<qvsim::MemoryDisk*()> disk)
        : CForwardingSeam(inner), disk_(std::move(disk)) {}

    DWORD platform = VER_PLATFORM_WIN32_NT;
    std::vector<std::string> trace;
    std::vector<std::string> deviceIds;  // what the SetupAPI set lists, in order

    BOOL GetVersionExA(LPOSVERSIONINFOA info) override {
        if (!CForwardingSeam::GetVersionExA(info)) return FALSE;
        info->dwPlatformId = platform;
        return TRUE;
    }
    HANDLE OpenVolume(char letter) override {
        trace.push_back(std::string("OpenVolume ") + letter);
        const HANDLE volume = CForwardingSeam::OpenVolume(letter);
        letters_[volume] = letter;
        return volume;
    }
    BOOL CloseVolume(HANDLE volume) override {
        trace.push_back(CloseLine(volume));
        return CForwardingSeam::CloseVolume(volume);
    }
    // A volume's closing as the trace shows it: by the letter it was opened for.
    std::string CloseLine(HANDLE volume) const {
        const auto it = letters_.find(volume);
        return std::string("CloseVolume ") + (it == letters_.end() ? '?' : it->second);
    }
    BOOL ScsiPassThrough(HANDLE v, SCSI_PASS_THROUGH* r, DWORD n, DWORD* got) override {
        Command(r->Cdb);
        return CForwardingSeam::ScsiPassThrough(v, r, n, got);
    }
    BOOL ScsiPassThroughDirect(HANDLE v, SCSI_PASS_THROUGH_DIRECT* r, DWORD n, DWORD* got) override {
        Command(r->Cdb);
        return CForwardingSeam::ScsiPassThroughDirect(v, r, n, got);
    }
    void Sleep(DWORD ms) override { trace.push_back("Sleep " + std::to_string(ms)); }
    void SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID) override {
        const char* name = event == SHCNE_MEDIAREMOVED    ? "MEDIAREMOVED"
                           : event == SHCNE_MEDIAINSERTED ? "MEDIAINSERTED"
                           : event == SHCNE_ASSOCCHANGED  ? "ASSOCCHANGED"
                                                          : "?";
        std::string line = std::string("Notify ") + name;
        if (flags == (SHCNF_PATHA | SHCNF_FLUSH))
            line += std::string(" ") + static_cast<const char*>(item1);
        else if (flags != 0 || item1)
            line += " <unexpected flags or item>";
        trace.push_back(line);
    }
    HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                            INT show) override {
        trace.push_back(std::string("ShellExecute ") + operation + " " + file + (parameters ? " +params" : "") +
                        (directory ? " +dir" : "") + (show == SW_SHOWMAXIMIZED ? " maximized" : " ?"));
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
    }

    HDEVINFO SetupDiGetClassDevsA(const GUID* guid, PCSTR enumerator, HWND, DWORD flags) override {
        static const GUID usb = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
        std::string line = "GetClassDevs ";
        line += !guid ? "all" : IsEqualGUID(*guid, usb) ? "usb" : "?";
        if (enumerator) line += " +enumerator";
        if (flags & DIGCF_PRESENT) line += " present";
        if (flags & DIGCF_ALLCLASSES) line += " allclasses";
        trace.push_back(line);
        return kSet;
    }
    BOOL SetupDiGetDeviceInfoListDetailA(HDEVINFO set, PSP_DEVINFO_LIST_DETAIL_DATA_A detail) override {
        trace.push_back(set == kSet && detail->cbSize == sizeof(*detail) ? "ListDetail" : "ListDetail ?");
        detail->RemoteMachineHandle = nullptr;
        return TRUE;
    }
    BOOL SetupDiEnumDeviceInfo(HDEVINFO, DWORD index, PSP_DEVINFO_DATA data) override {
        if (index >= deviceIds.size()) return FALSE;
        data->DevInst = 100 + index;
        return TRUE;
    }
    CONFIGRET CM_Get_Device_ID_ExA(DEVINST instance, PCHAR buffer, ULONG length, ULONG, HMACHINE) override {
        const std::string& id = deviceIds.at(instance - 100);
        if (id == "<fails>") return CR_FAILURE;
        snprintf(buffer, length, "%s", id.c_str());
        return CR_SUCCESS;
    }
    BOOL SetupDiSetClassInstallParamsA(HDEVINFO, PSP_DEVINFO_DATA data, PSP_CLASSINSTALL_HEADER header,
                                       DWORD size) override {
        const auto* params = reinterpret_cast<const SP_PROPCHANGE_PARAMS*>(header);
        const bool sound = size == sizeof(SP_PROPCHANGE_PARAMS) && header->cbSize == sizeof(*header) &&
                           header->InstallFunction == DIF_PROPERTYCHANGE && params->StateChange == DICS_PROPCHANGE &&
                           params->Scope == DICS_FLAG_CONFIGSPECIFIC && params->HwProfile == 0;
        trace.push_back("SetPropChange " + std::to_string(data->DevInst - 100) + (sound ? "" : " ?"));
        return TRUE;
    }
    BOOL SetupDiCallClassInstaller(DI_FUNCTION function, HDEVINFO, PSP_DEVINFO_DATA data) override {
        trace.push_back("CallClassInstaller " + std::to_string(data->DevInst - 100) +
                        (function == DIF_PROPERTYCHANGE ? "" : " ?"));
        return TRUE;
    }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override {
        trace.push_back(set == kSet ? "DestroyList" : "DestroyList ?");
        return TRUE;
    }

private:
    // A command by the simulator's name and its parameter bytes (after the vendor signature of the
    // second generation, after the opcode of the first). Moving physical blocks and identifying
    // the disk are left out: tests see those in the disk's command log.
    void Command(const UCHAR* cdb) {
        qvsim::MemoryDisk* disk = disk_();
        if (!disk) return;
        const qvsim::CommandId id = disk->Model().Identify(cdb);
        static const std::set<std::string> kBlockWork = {"mem-status", "bad-mark",    "read-block", "write-block",
                                                         "erase",      "read-spare",  "write-spare", "vendor-data",
                                                         "inquiry",    "status-text", "read-capacity"};
        if (kBlockWork.count(id.name)) return;
        const int from = id.hex.size() > 2 ? 6 : 1;
        int to = 16;
        while (to > from && cdb[to - 1] == 0)
            --to;
        std::string line = id.name;
        if (to > from) line += ' ';
        char byte[3];
        for (int i = from; i < to; ++i) {
            snprintf(byte, sizeof byte, "%02X", cdb[i]);
            line += byte;
        }
        trace.push_back(line);
    }

    static inline const HDEVINFO kSet = reinterpret_cast<HDEVINFO>(static_cast<INT_PTR>(0x5E7));
    std::function<qvsim::MemoryDisk*()> disk_;
    std::map<HANDLE, char> letters_;
};

// A zone of a second-generation layout: type and size in blocks, front area in blocks.
struct FlashZone {
    BYTE type;
    WORD blocks;
    WORD frontBlocks = 0;
};

class ZoneTest : public MemoryDiskTest {
protected:
    // What goes onto the flash when Open plugs the disk in: blocks and their markers.
    struct FlashImage {
        std::map<int, BYTE> markers;              // spare byte 4 of the marker page, by block
        std::map<int, std::vector<BYTE>> blocks;  // contents, by block; others erased
        int pagesPerBlock = 32;                   // 16 KB blocks
    } image;
    qvsim::MemoryDisk* device = nullptr;  // the disk Open plugged in
    CTraceSeam trace{Seam(), [this] { return device; }};

    void SetUp() override {
        MemoryDiskTest::SetUp();
        UseSeam(trace);
    }

    // Block 1 holds the system block of a second-generation disk with these zones.
    void FormatK402(std::vector<FlashZone> layout, uint32_t capacitySectors = 0x100000, int count = -1) {
        std::vector<BYTE> block(BlockSize(), 0);
        DeviceInfoBlock& info = *reinterpret_cast<DeviceInfoBlock*>(block.data());
        memcpy(info.bytes, "SB02", 4);
        info.SetBe32(InfoK402::kCapacity, capacitySectors);
        info.SetByte(InfoK402::kZoneCount, static_cast<BYTE>(count >= 0 ? count : static_cast<int>(layout.size())));
        for (size_t i = 0; i < layout.size(); ++i) {
            const size_t entry = DeviceInfoBlock::ZoneEntry(static_cast<int>(i));
            info.SetByte(entry, layout[i].type);
            info.SetBe16(entry + InfoK402::kZoneFrontBlocks, layout[i].frontBlocks);
            info.SetBe16(entry + InfoK402::kZoneBlocks, layout[i].blocks);
        }
        image.markers = {{1, 0xFD}};
        image.blocks = {{1, block}};
    }

    // Block 0 holds the system block of a first-generation disk.
    void FormatK401(bool security, uint32_t userSectors = 2000, uint32_t capacitySectors = 4096) {
        std::vector<BYTE> block(BlockSize(), 0);
        DeviceInfoBlock& info = *reinterpret_cast<DeviceInfoBlock*>(block.data());
        memcpy(info.bytes, "SBLK", 4);
        info.SetBe32(InfoK401::kUserSectors, userSectors);
        info.SetBe32(InfoK401::kCapacity, capacitySectors);
        memcpy(info.bytes + InfoK401::kZoneKind, security ? "PASSWORD" : "        ", 8);
        info.SetByte(InfoK401::kFrontBlocks, 2);
        image.markers.clear();
        image.blocks = {{0, block}};
    }

    size_t BlockSize() const { return static_cast<size_t>(image.pagesPerBlock) * 512; }

    // Plugs in a new disk of this revision (below 2.0: first generation) with the flash image,
    // the device having loaded its layout from it; its log starts empty.
    qvsim::MemoryDisk& PlugIn(const char* revision, const char* letters) {
        const bool k401 = revision[0] < '2';
        std::string units = letters;
        for (char& c : units)
            if (c == '_') c = '-';
        qvsim::DiskConfig config = DiskOf(k401 ? qvsim::Generation::K401 : qvsim::Generation::K402, revision,
                                          units.c_str());
        config.pagesPerBlock = image.pagesPerBlock;
        Unplug();
        device = &AddDisk(config, false);
        for (const auto& b : image.blocks) {
            const auto marker = image.markers.find(b.first);
            WriteBlock(*device, b.first, b.second, marker == image.markers.end() ? -1 : marker->second);
        }
        for (const auto& m : image.markers)
            if (!image.blocks.count(m.first)) WriteBlock(*device, m.first, {}, m.second);
        device->Replug();
        device->ClearLog();
        return *device;
    }

    // Plugs in the disk (PlugIn) and opens it; the trace starts empty.
    int Open(const char* revision = "2.10", const char* letters = "EFGH") {
        PlugIn(revision, letters);
        DeviceListEntry entry = DiskEntry(letters, revision);
        if (trace.platform == VER_PLATFORM_WIN32_WINDOWS) entry.hostId = entry.targetId = 0;
        const int handle = Qv02_OpenDevice(&entry);
        EXPECT_NE(QV_INVALID_DEVICE, handle) << LastError();
        trace.trace.clear();
        return handle;
    }

    // The information block as it is now on the disk's system block.
    DeviceInfoBlock OnDisk(int block = 1) const {
        DeviceInfoBlock info;
        const std::vector<BYTE> data = ReadBlock(*device, block);
        memcpy(info.bytes, data.data(), sizeof info.bytes);
        return info;
    }

    // The commands with this name keep failing from now on.
    void Failing(const char* name) { Arm(*device, name, qvsim::FaultKind::Fail, 0, 1000000); }
    void NoneFailing() { device->Faults().faults.clear(); }

    // The error word and the logged message of the last failure, as "0x1503 text".
    std::string LastError() {
        const int word = Qv02_GetLastError();
        if (word == 0) return "none";
        char head[16];
        snprintf(head, sizeof head, "0x%X ", static_cast<unsigned>(word));
        return head + LoggedMessage(word);
    }
};
