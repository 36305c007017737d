// A flash disk for the check-disk tests, behind the pass-through calls of the NT line: the
// library's own transport builds every command block, and this device answers them from a
// model of its banks, blocks, pages and spare bytes. It keeps a log of the commands as they
// arrived (command bytes, direction, length, time-out) for the tests to read.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CheckDisk.h"
#include "Library.h"
#include "NullOsSeam.h"
#include "QrvlLibX.h"
#include "disk_entry.h"
#include "test_folders.h"

struct FlashCommand {
    BYTE cdb[16] = {};
    int cdbLength = 0;
    int direction = 0;
    DWORD length = 0;
    DWORD timeout = 0;
    BYTE op = 0;  // the sub-operation of a second-generation vendor command, else the opcode
    int bank = -1, block = -1;
    std::vector<BYTE> head;  // the first bytes a data-out command carried
};

class CFakeFlash : public CTestWindowsSeam {
public:
    // The disk.
    std::string revision = "2.10";
    int banks = 1, blocksPerBank = 1024, pagesPerBlock = 32, flashType = 0;
    std::set<int> bad;   // Key(bank, block)
    std::set<int> weak;  // the block's last byte sticks at zero; the device's own test finds it
    bool locked = false;
    // Markers the device's check disk puts on the first good blocks of bank 0, in order.
    std::vector<BYTE> checkDiskMarkers = {0xFD, 0xFB};

    // Test hooks. `fail` makes a command fail (the call itself fails, as a vanished device
    // does); `onCheckDisk` runs inside the device's check disk before it rebuilds the disk.
    std::function<bool(const FlashCommand&)> fail;
    std::function<void()> onCheckDisk;
    std::function<void()> onMessageBox;  // runs as a message box comes up

    std::vector<FlashCommand> log;

    static int Key(int bank, int block) { return bank << 16 | block; }
    int BlockSize() const { return pagesPerBlock * 512; }
    int MarkPage() const { return flashType == 2 ? pagesPerBlock - 1 : 0; }
    bool K402() const { return atof(revision.c_str()) >= 2.0; }
    bool Third() const { return atof(revision.c_str()) >= 3.0; }

    struct Block {
        std::vector<BYTE> data, spare;
    };
    std::map<int, Block> blocks;  // written blocks; the others read as erased (0xFF)

    Block& At(int bank, int block) {
        Block& b = blocks[Key(bank, block)];
        if (b.data.empty()) {
            b.data.assign(static_cast<size_t>(BlockSize()), 0xFF);
            b.spare.assign(static_cast<size_t>(pagesPerBlock) * 16, 0xFF);
        }
        return b;
    }
    std::vector<BYTE> Data(int bank, int block) { return At(bank, block).data; }

    // Puts an information block into a block of bank 0 and marks it, as the device's check
    // disk leaves it.
    void PutSystemBlock(int block, const std::vector<BYTE>& info, BYTE marker) {
        Block& b = At(0, block);
        std::fill(b.data.begin(), b.data.end(), 0);
        std::copy(info.begin(), info.begin() + std::min(info.size(), b.data.size()), b.data.begin());
        if (flashType == 2) std::copy(info.begin(), info.begin() + 512, b.data.end() - 512);
        std::fill(b.spare.begin(), b.spare.end(), 0xFF);
        b.spare[static_cast<size_t>(MarkPage()) * 16 + 4] = marker;
    }

    // The information block the device's check disk writes: fresh identity, no user data.
    std::vector<BYTE> FreshInfo(uint32_t capacity) const {
        std::vector<BYTE> info(8192, 0);
        memcpy(info.data(), Third() ? "SB03" : "SB23", 4);
        PutBe32(info.data() + 4, capacity);
        info[36] = 0x11, info[37] = 0x11, info[38] = 0x22, info[39] = 0x22;
        info[63] = 1;
        memcpy(info.data() + 768, "FACTORY PRODUCT ", 16);
        return info;
    }

    // Commands of one kind, by the op byte (vendor sub-operation or opcode).
    std::vector<FlashCommand> Logged(BYTE op) const {
        std::vector<FlashCommand> out;
        for (const FlashCommand& c : log)
            if (c.op == op) out.push_back(c);
        return out;
    }
    // Blocks that got a whole block written, in order (a second-generation block goes out in
    // chunks; its first chunk starts at sector 0).
    std::vector<int> WrittenBlocks() const {
        std::vector<int> out;
        for (const FlashCommand& c : log)
            if ((c.op == 0x03 && K402() && c.cdb[9] == 0) || (c.op == 0xF3 && !K402()))
                out.push_back(c.block);
        return out;
    }
    int Writes(int block) const {
        const std::vector<int> written = WrittenBlocks();
        return static_cast<int>(std::count(written.begin(), written.end(), block));
    }

    // --- the OS seam ---
    HANDLE OpenVolume(char) override { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x4E4)); }
    BOOL CloseVolume(HANDLE) override { return TRUE; }
    int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type) override {
        if (onMessageBox) onMessageBox();
        return CTestWindowsSeam::MessageBoxA(window, text, caption, type);
    }
    BOOL GetVersionExA(LPOSVERSIONINFOA info) override {
        info->dwPlatformId = VER_PLATFORM_WIN32_NT;
        info->dwMajorVersion = 5;
        return TRUE;
    }
    BOOL ScsiPassThrough(HANDLE, SCSI_PASS_THROUGH* r, DWORD, DWORD*) override {
        BYTE* data = reinterpret_cast<BYTE*>(r) + r->DataBufferOffset;
        return Execute(r->Cdb, r->CdbLength, r->DataIn, r->DataTransferLength, r->TimeOutValue, data,
                       &r->ScsiStatus);
    }
    BOOL ScsiPassThroughDirect(HANDLE, SCSI_PASS_THROUGH_DIRECT* r, DWORD, DWORD*) override {
        return Execute(r->Cdb, r->CdbLength, r->DataIn, r->DataTransferLength, r->TimeOutValue,
                       static_cast<BYTE*>(r->DataBuffer), &r->ScsiStatus);
    }

    static void PutBe32(BYTE* p, uint32_t v) {
        p[0] = static_cast<BYTE>(v >> 24), p[1] = static_cast<BYTE>(v >> 16);
        p[2] = static_cast<BYTE>(v >> 8), p[3] = static_cast<BYTE>(v);
    }

private:
    static int Be16(const BYTE* p) { return p[0] << 8 | p[1]; }

    BOOL Execute(const UCHAR* cdb, int cdbLength, int direction, DWORD length, DWORD timeout, BYTE* data,
                 UCHAR* status) {
        FlashCommand c;
        memcpy(c.cdb, cdb, 16);
        c.cdbLength = cdbLength;
        c.direction = direction;
        c.length = length;
        c.timeout = timeout;
        const bool vendor = cdb[0] == 0xF1 && memcmp(cdb + 1, "WEND", 4) == 0;
        c.op = vendor ? cdb[5] : cdb[0];
        static const BYTE kAddressed[] = {0x02, 0x03, 0x04, 0x06, 0x0D, 0x0E, 0x15};
        if (vendor && std::count(std::begin(kAddressed), std::end(kAddressed), cdb[5])) {
            c.bank = cdb[6], c.block = Be16(cdb + 7);
        } else if (!vendor && (cdb[0] == 0xF2 || cdb[0] == 0xF3 || cdb[0] == 0xF4 || cdb[0] == 0xF6)) {
            c.bank = cdb[1], c.block = Be16(cdb + 2);
        }
        if (direction == SCSI_IOCTL_DATA_OUT && data) c.head.assign(data, data + std::min<DWORD>(length, 4));
        log.push_back(c);
        if (fail && fail(c)) return FALSE;
        *status = Answer(c, vendor, data) ? 0 : 2;
        return TRUE;
    }

    bool Answer(const FlashCommand& c, bool vendor, BYTE* data) {
        if (!vendor) return AnswerFirst(c, data);
        const DWORD slot = Third() ? 1024 : 576;
        switch (c.op) {
            case 0x01: {  // memory status
                BYTE reply[11] = {static_cast<BYTE>(banks), static_cast<BYTE>(flashType),
                                  static_cast<BYTE>(pagesPerBlock / 16)};
                for (int i = 0; i < banks; ++i)
                    reply[3 + i] = static_cast<BYTE>(blocksPerBank / 256);
                memcpy(data, reply, std::min<DWORD>(c.length, 11));
                return true;
            }
            case 0x02:
                memset(data, 0, c.length);
                data[0] = bad.count(Key(c.bank, c.block)) ? 1 : 0;
                return true;
            case 0x03:
            case 0x04: {  // chunks of sectors, or one page with its spare
                Block& b = At(c.bank, c.block);
                const int first = c.cdb[9], count = c.cdb[11];
                for (int j = 0; j < count && first + j < pagesPerBlock; ++j) {
                    BYTE* s = data + j * slot;
                    BYTE* page = b.data.data() + (first + j) * 512;
                    BYTE* spare = b.spare.data() + (first + j) * 16;
                    if (c.op == 0x03) {
                        memcpy(page, s, 512);
                        memcpy(spare, s + 512, 16);
                    } else {
                        memcpy(s, page, 512);
                        memcpy(s + 512, spare, 16);
                    }
                }
                if (c.op == 0x03 && weak.count(Key(c.bank, c.block))) b.data.back() = 0;
                return true;
            }
            case 0x06:
                blocks.erase(Key(c.bank, c.block));
                return true;
            case 0x08:
                locked = false;
                return true;
            case 0x09:
                if (onCheckDisk) onCheckDisk();
                return DeviceCheckDisk();
            case 0x0D:
                memcpy(data, At(c.bank, c.block).spare.data() + c.cdb[9] * 16, 16);
                return true;
            case 0x0E: {
                memcpy(At(c.bank, c.block).spare.data() + c.cdb[9] * 16, data, 16);
                if (std::all_of(data, data + 16, [](BYTE x) { return x == 0xF0; }))
                    bad.insert(Key(c.bank, c.block));
                return true;
            }
            case 0x10:
                data[0] = locked ? 1 : 0;
                return true;
            case 0x12:
                memset(data, 0, 16);
                return true;
            case 0x15: {  // the device's own block check: it erases the block, or marks it bad
                const int key = Key(c.bank, c.block);
                if (bad.count(key)) return true;
                blocks.erase(key);
                if (weak.count(key)) {
                    bad.insert(key);
                    std::fill_n(At(c.bank, c.block).spare.begin() + MarkPage() * 16, 16, 0xF0);
                }
                return true;
            }
        }
        return false;
    }

    bool AnswerFirst(const FlashCommand& c, BYTE* data) {
        switch (c.op) {
            case 0xF1: {  // memory status: banks, blocks code, -, pages code << 4
                const BYTE reply[4] = {static_cast<BYTE>(banks), static_cast<BYTE>(blocksPerBank / 256), 0,
                                       static_cast<BYTE>((pagesPerBlock / 16) << 4)};
                memcpy(data, reply, std::min<DWORD>(c.length, 4));
                return true;
            }
            case 0xF2:
                memset(data, 0, c.length);
                data[0] = bad.count(Key(c.bank, c.block)) ? 1 : 0;
                return true;
            case 0xF3: {
                Block& b = At(c.bank, c.block);
                memcpy(b.data.data(), data, std::min<size_t>(c.length, b.data.size()));
                if (weak.count(Key(c.bank, c.block))) b.data.back() = 0;
                return true;
            }
            case 0xF4: {
                Block& b = At(c.bank, c.block);
                memcpy(data, b.data.data(), std::min<size_t>(c.length, b.data.size()));
                return true;
            }
            case 0xF6:
                bad.insert(Key(c.bank, c.block));
                return true;
            case 0xF8:
                locked = false;
                return true;
            case 0xFE:
                data[0] = locked ? 1 : 0;
                return true;
        }
        return false;
    }

    // The device side of check disk: weak blocks become bad, everything else is erased, and
    // fresh system blocks go to the first good blocks of bank 0.
    bool DeviceCheckDisk() {
        for (int key : weak)
            bad.insert(key);
        blocks.clear();
        const int total = banks * blocksPerBank;
        int usable = total - static_cast<int>(bad.size()) - 2 - total / 32;
        if (usable <= 0) return false;
        const std::vector<BYTE> info = FreshInfo(static_cast<uint32_t>(usable * pagesPerBlock));
        size_t next = 0;
        for (int b = 0; b < std::min(256, blocksPerBank) && next < checkDiskMarkers.size(); ++b)
            if (!bad.count(Key(0, b))) PutSystemBlock(b, info, checkDiskMarkers[next++]);
        return next == checkDiskMarkers.size();
    }
};

// Progress calls as the callback saw them, from whichever thread.
struct ProgressCall {
    unsigned position, total;
    DWORD thread;
};

class CProgressLog {
public:
    void Add(unsigned position, unsigned total) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back({position, total, GetCurrentThreadId()});
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }
    std::vector<ProgressCall> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    bool AnyFromAnotherThread() const {
        for (const ProgressCall& c : Calls())
            if (c.thread != GetCurrentThreadId()) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<ProgressCall> calls_;
};

// The library with the fake disk on drive E and a Windows directory of the test's own.
class CheckDiskTest : public ::testing::Test {
protected:
    static inline CProgressLog* progress_ = nullptr;
    static inline int lastUser_ = 0;
    CFakeFlash flash;
    CProgressLog progress;
    CheckDiskTiming timingBefore = {};

    void SetUp() override {
        progress_ = &progress;
        flash.windowsDir = TestFolder("qvcheckdisk");
        CreateWindowsFolder(flash.windowsDir);
        SetOsSeam(&flash);
        Qv02_InitLibrary();
        timingBefore = SetCheckDiskTiming({1, 10000});
    }
    void TearDown() override {
        SetCheckDiskTiming(timingBefore);
        Qv02_UninitLibrary();
        SetOsSeam(nullptr);
        RemoveTree(flash.windowsDir);
    }

public:
    static void __stdcall Record(int user, unsigned position, unsigned total) {
        lastUser_ = user;
        progress_->Add(position, total);
    }

protected:
    int Open() {
        const DeviceListEntry e = DiskEntry("E", flash.revision.substr(0, 4).c_str());
        const int handle = Qv02_OpenDevice(&e);
        EXPECT_NE(QV_INVALID_DEVICE, handle) << "error word 0x" << std::hex << Qv02_GetLastError();
        return handle;
    }
    static DeviceRecord* Device(int handle) { return FindDevice(handle); }

    // The message line of the log written for this error word.
    std::string LoggedMessage(int word) const { return ErrorLogMessage(flash.windowsDir, word); }
};
