// Check disk on a disk in memory: the library's own transport sends every command block to the
// simulator's device model, whose command log the tests read back the way the device saw it
// (command bytes, addressed block, time-out), and the progress the callback was given.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CheckDisk.h"
#include "Library.h"
#include "memory_disk.h"

// A command as the device received it, from the disk's command log.
struct SentCommand {
    BYTE cdb[16] = {};
    long timeout = -1;
    std::string fault;  // the kind of the armed fault that fired on it, if any
    BYTE op = 0;        // the sub-operation of a second-generation vendor command, else the opcode
    int bank = -1, block = -1;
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

// Kept for the moments the simulator cannot show: test code runs as the device's check-disk
// command goes out and comes back, and as a message box comes up.
class CCheckDiskHookSeam : public CForwardingSeam {
public:
    explicit CCheckDiskHookSeam(IOsSeam& inner) : CForwardingSeam(inner) {}

    std::function<void()> beforeCheckDisk, afterCheckDisk, onMessageBox;

    BOOL ScsiPassThrough(HANDLE v, SCSI_PASS_THROUGH* r, DWORD n, DWORD* got) override {
        return Around(r->Cdb, [&] { return CForwardingSeam::ScsiPassThrough(v, r, n, got); });
    }
    BOOL ScsiPassThroughDirect(HANDLE v, SCSI_PASS_THROUGH_DIRECT* r, DWORD n, DWORD* got) override {
        return Around(r->Cdb, [&] { return CForwardingSeam::ScsiPassThroughDirect(v, r, n, got); });
    }
    int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT type) override {
        if (onMessageBox) onMessageBox();
        return CForwardingSeam::MessageBoxA(window, text, caption, type);
    }

private:
    template <typename Send>
    BOOL Around(const UCHAR* cdb, Send send) {
        const bool check = cdb[0] == 0xF1 && memcmp(cdb + 1, "WEND", 4) == 0 && cdb[5] == 0x09;
        if (check && beforeCheckDisk) beforeCheckDisk();
        const BOOL ok = send();
        if (check && afterCheckDisk) afterCheckDisk();
        return ok;
    }
};

// The library with one disk in memory on drive E, which a test makes with Plug.
class CheckDiskTest : public MemoryDiskTest {
protected:
    static inline CProgressLog* progress_ = nullptr;
    static inline int lastUser_ = 0;
    CProgressLog progress;
    qvsim::MemoryDisk* disk = nullptr;
    CheckDiskTiming timingBefore = {};

    void SetUp() override {
        MemoryDiskTest::SetUp();
        progress_ = &progress;
        hooks_.reset(new CCheckDiskHookSeam(Seam()));
        UseSeam(*hooks_);
        timingBefore = SetCheckDiskTiming({1, 10000});
    }
    void TearDown() override {
        SetCheckDiskTiming(timingBefore);
        MemoryDiskTest::TearDown();
    }

public:
    static void __stdcall Record(int user, unsigned position, unsigned total) {
        lastUser_ = user;
        progress_->Add(position, total);
    }

protected:
    CCheckDiskHookSeam& Hooks() { return *hooks_; }

    // A disk of this revision and geometry on drive E; a revision below 2 makes a first-generation
    // disk.
    static qvsim::DiskConfig Geometry(const char* revision, int banks = 1, int blocksPerBank = 1024,
                                      int pagesPerBlock = 32, int flashType = 0) {
        qvsim::DiskConfig config = DiskOf(revision[0] < '2' ? qvsim::Generation::K401 : qvsim::Generation::K402,
                                          revision, "E");
        config.banks = banks;
        config.blocksPerBank = blocksPerBank;
        config.pagesPerBlock = pagesPerBlock;
        config.flashType = flashType;
        return config;
    }
    // The disk plugged in with its flash blank, in place of the one before.
    qvsim::MemoryDisk& Plug(const qvsim::DiskConfig& config) {
        Unplug();
        disk = &AddDisk(config, false);
        return *disk;
    }

    int Open() { return MemoryDiskTest::Open("E", disk->Config().revision.c_str()); }
    static DeviceRecord* Device(int handle) { return FindDevice(handle); }
    static std::string Hex(int word) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(word));
        return text;
    }

    // An information block in a block of bank 0 under a marker, as a check disk leaves it (the
    // rest of the block zeros; flash type 2 repeats the first page in the block's last page).
    void PutSystemBlock(int block, const std::vector<BYTE>& info, BYTE marker) {
        const qvsim::DiskConfig& config = disk->Config();
        std::vector<BYTE> data(static_cast<size_t>(config.BlockSize()), 0);
        std::copy(info.begin(), info.begin() + std::min(info.size(), data.size()), data.begin());
        if (config.flashType == 2) std::copy(info.begin(), info.begin() + 512, data.end() - 512);
        WriteBlock(*disk, block, data, marker);
    }
    std::vector<BYTE> Data(int block, int bank = 0) { return ReadBlock(*disk, block, bank); }
    // A new marker for a block of bank 0, in place of what the device's check disk put there.
    void RemarkBlock(int block, BYTE marker) {
        BYTE spare[16];
        ASSERT_TRUE(disk->Model().ReadPage(0, block, disk->Config().MarkPage(), nullptr, spare));
        spare[4] = marker;
        ASSERT_TRUE(disk->Model().WritePage(0, block, disk->Config().MarkPage(), nullptr, spare));
    }
    // Bank and block numbers the device takes as bad now.
    std::set<qvsim::BlockAddr> BadBlocks() {
        std::set<qvsim::BlockAddr> bad;
        for (int bank = 0; bank < disk->Config().banks; ++bank)
            for (int block = 0; block < disk->Config().BlocksInBank(bank); ++block)
                if (disk->Model().IsBad(bank, block)) bad.insert({bank, block});
        return bad;
    }

    // A fault on the disk: fires on the nth command of this kind (a command name of the fault
    // plan) from now on, or on the next one.
    void Arm(const char* selector, qvsim::FaultKind kind = qvsim::FaultKind::Fail, int nth = 0) {
        MemoryDiskTest::Arm(*disk, selector, kind, nth);
    }

    // A check disk with a failure armed on the nth command of a kind and the times - 1 after it
    // (no selector: none), which must hit the command `hit` ("op bank:block", or "none"). The
    // device's log then holds the run's commands.
    int CheckDiskFailing(int handle, int mode, CheckDiskProgressProc callback, const char* selector, int nth,
                         const char* hit, int times = 1) {
        for (int i = 0; selector && i < times; ++i)
            Arm(selector, qvsim::FaultKind::Fail, nth + i);
        disk->ClearLog();
        const int result = Qv02_CheckDisk(handle, mode, callback, 0);
        EXPECT_EQ(hit, FaultedCommand());
        return result;
    }

    // The commands the device received since its log was last cleared.
    std::vector<SentCommand> Sent() const {
        std::vector<SentCommand> out;
        for (const qvsim::LogLine& line : disk->Log()) {
            SentCommand c;
            for (size_t i = 0; i < sizeof c.cdb; ++i)
                c.cdb[i] = static_cast<BYTE>(CdbByte(line, i));
            c.timeout = line.timeout;
            c.fault = line.fault;
            const bool vendor = c.cdb[0] == 0xF1 && memcmp(c.cdb + 1, "WEND", 4) == 0;
            c.op = vendor ? c.cdb[5] : c.cdb[0];
            static const BYTE kAddressed[] = {0x02, 0x03, 0x04, 0x06, 0x0D, 0x0E, 0x15};
            if (vendor && std::count(std::begin(kAddressed), std::end(kAddressed), c.op)) {
                c.bank = c.cdb[6], c.block = c.cdb[7] << 8 | c.cdb[8];
            } else if (!vendor && (c.op == 0xF2 || c.op == 0xF3 || c.op == 0xF4 || c.op == 0xF6)) {
                c.bank = c.cdb[1], c.block = c.cdb[2] << 8 | c.cdb[3];
            }
            out.push_back(c);
        }
        return out;
    }
    // Commands of one kind, by the op byte (vendor sub-operation or opcode).
    std::vector<SentCommand> Logged(BYTE op) const {
        std::vector<SentCommand> out;
        for (const SentCommand& c : Sent())
            if (c.op == op) out.push_back(c);
        return out;
    }
    // The command an armed fault fired on, as "op bank:block"; "none" when none fired.
    std::string FaultedCommand() const {
        for (const SentCommand& c : Sent())
            if (!c.fault.empty()) {
                char text[32];
                std::snprintf(text, sizeof text, "%02X %d:%d", c.op, c.bank, c.block);
                return text;
            }
        return "none";
    }
    // Blocks that got a whole block written, in order.
    std::vector<int> WrittenBlocks() const { return BlocksWritten(*disk); }
    int Writes(int block) const {
        const std::vector<int> written = WrittenBlocks();
        return static_cast<int>(std::count(written.begin(), written.end(), block));
    }

private:
    std::unique_ptr<CCheckDiskHookSeam> hooks_;
};
