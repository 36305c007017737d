// Disks in this process's memory for the library's tests: the simulator's device model over
// in-memory flash and sectors, reached by the library's own transport through the NT front.
//   class MyTest : public MemoryDiskTest {};   // seam installed, library started, own Windows folder
//   qvsim::MemoryDisk& d = AddDisk(DiskOf(qvsim::Generation::K402, "2.10", "EF"));  // formatted;
//                                             // AddDisk(config, false) leaves the flash blank
//   d.Ram(), d.Config(), d.Model().ReadSectors(..), ReadBlock(d, 1), WriteBlock(d, 1, bytes, 0xFD)
//   Arm(d, "F1.03", qvsim::FaultKind::Fail);  // the disk's fault plan, as on a disk in a folder
//   const int h = Open("EF", "2.10");         // Qv02_OpenDevice of the NT line's entry; Unplug()
//   Count(d, "F157454E4403"), BlocksWritten(d), d.Log(), d.ClearLog()  // the disk's command log
//   EXPECT_EQ("text", LoggedMessage(0x406));  // error logs and dumps: TempFile(word, "log"/"Bin")
//   A seam that records calls derives from CForwardingSeam over Seam() and goes in by UseSeam.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Library.h"
#include "MemoryDisk.h"
#include "QrvlLibX.h"
#include "SimOsSeam.h"
#include "byte_list.h"
#include "disk_entry.h"
#include "forwarding_seam.h"
#include "sim_disk.h"
#include "test_folders.h"

// The simulator's NT front over the test's memory disks, with a Windows folder of the test's
// own, message boxes recorded and the library's waits skipped (counted).
class CMemoryDiskSeam : public CForwardingSeam {
public:
    explicit CMemoryDiskSeam(std::function<std::vector<qvsim::ISimDisk*>()> disks)
        : CForwardingSeam(qvsim::CreateSimOsSeam(std::move(disks))) {}

    std::string windowsDir;
    std::vector<std::string> messageBoxes;
    int sleeps = 0;

    UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) override {
        return CopyWindowsFolder(windowsDir, buffer, size);
    }
    int MessageBoxA(HWND, LPCSTR text, LPCSTR, UINT) override {
        messageBoxes.push_back(text);
        return IDOK;
    }
    void Sleep(DWORD) override { ++sleeps; }
};

// Counts the volumes the library opens and closes, which no disk sees.
class CVolumeCounter : public CForwardingSeam {
public:
    explicit CVolumeCounter(IOsSeam& inner) : CForwardingSeam(inner) {}
    int opens = 0, closes = 0;

    HANDLE OpenVolume(char letter) override {
        ++opens;
        return CForwardingSeam::OpenVolume(letter);
    }
    BOOL CloseVolume(HANDLE volume) override {
        ++closes;
        return CForwardingSeam::CloseVolume(volume);
    }
};

class MemoryDiskTest : public ::testing::Test {
protected:
    std::vector<std::unique_ptr<qvsim::MemoryDisk>> disks;  // in the order the front lists them

    MemoryDiskTest()
        : seam_(new CMemoryDiskSeam([this] {
              std::vector<qvsim::ISimDisk*> list;
              for (const auto& d : disks)
                  list.push_back(d.get());
              return list;
          })) {}

    void SetUp() override {
        seam_->windowsDir = TestFolder("qvmem");
        CreateWindowsFolder(seam_->windowsDir);
        SetOsSeam(seam_.get());
        Qv02_InitLibrary();
    }
    void TearDown() override {
        Qv02_UninitLibrary();
        SetOsSeam(nullptr);
        RemoveTree(seam_->windowsDir);
    }

    // The memory disks' seam. A seam that records calls forwards to it (CForwardingSeam(Seam()))
    // and goes in with UseSeam; it must live until the end of the test (a member of the fixture).
    CMemoryDiskSeam& Seam() { return *seam_; }
    void UseSeam(IOsSeam& recorder) { SetOsSeam(&recorder); }
    // A seam local to a test body goes in with UseLocalSeam, declared after the seam:
    //   CVolumeCounter disk(Seam()); const auto inUse = UseLocalSeam(disk);
    // The memory disks' seam comes back when the body ends, a failed assertion's included, so the
    // tear-down's Qv02_UninitLibrary never calls into a seam that has gone.
    struct LocalSeamInUse {
        MemoryDiskTest* test;
        ~LocalSeamInUse() { test->UseSeam(test->Seam()); }
    };
    [[nodiscard]] LocalSeamInUse UseLocalSeam(IOsSeam& recorder) {
        UseSeam(recorder);
        return {this};
    }
    const std::string& WindowsDir() const { return seam_->windowsDir; }

    static qvsim::DiskConfig DiskOf(qvsim::Generation gen, const char* revision, const char* letters) {
        qvsim::DiskConfig config;
        config.gen = gen;
        config.revision = revision;
        config.letters = letters;
        return config;
    }
    // A disk plugged in after the ones before it: formatted by the device's own check disk, or
    // with blank flash.
    qvsim::MemoryDisk& AddDisk(const qvsim::DiskConfig& config, bool formatted = true) {
        std::string error;
        std::unique_ptr<qvsim::MemoryDisk> disk = qvsim::MemoryDisk::Create(config, formatted, &error);
        if (!disk) throw std::runtime_error("the memory disk cannot be made: " + error);
        disks.push_back(std::move(disk));
        return *disks.back();
    }

    // Pulls every disk out. They stay in memory: the library may still hold their volumes.
    void Unplug() {
        for (auto& d : disks)
            retired_.push_back(std::move(d));
        disks.clear();
    }

    // The disk opened through the library as the NT line lists it; a disk that does not open
    // fails the test.
    int Open(const char* letters, const char* revision) {
        const DeviceListEntry e = DiskEntry(letters, revision);
        const int h = Qv02_OpenDevice(&e);
        EXPECT_NE(QV_INVALID_DEVICE, h) << std::hex << Qv02_GetLastError();
        return h;
    }

    static void Arm(qvsim::MemoryDisk& disk, const char* selector, qvsim::FaultKind kind, int nth = 0,
                    int count = 1) {
        qvsim::Fault fault;
        fault.selector = selector;
        fault.kind = kind;
        fault.nth = nth;
        fault.count = count;
        disk.ArmFault(fault);
    }
    // The commands the disk received whose command block starts with these hex digits.
    static int Count(const qvsim::MemoryDisk& disk, const char* cdbStart) {
        return CountCommands(disk.Log(), cdbStart);
    }

    // Byte i of a logged command block (0 past its end).
    static int CdbByte(const qvsim::LogLine& line, size_t i) {
        return 2 * i + 2 <= line.cdb.size() ? std::stoi(line.cdb.substr(2 * i, 2), nullptr, 16) : 0;
    }
    static int Be16At(const qvsim::LogLine& line, size_t i) {
        return CdbByte(line, i) << 8 | CdbByte(line, i + 1);
    }

    // The physical blocks of bank 0 the library read or wrote whole, in order, with the bytes
    // moved: one entry per block, though the second generation moves a block in chunks (its
    // reads of one page with the spare bytes are not block reads).
    struct BlockOp {
        int block;
        uint32_t bytes;
        bool operator==(const BlockOp& o) const { return block == o.block && bytes == o.bytes; }
    };
    static std::vector<BlockOp> BlockOps(const qvsim::MemoryDisk& disk, bool writes) {
        std::vector<BlockOp> ops;
        for (const qvsim::LogLine& l : disk.Log()) {
            if (l.cdb.compare(0, 10, "F157454E44") == 0 && CdbByte(l, 5) == (writes ? 0x03 : 0x04) &&
                CdbByte(l, 11) > 1) {
                if (CdbByte(l, 9) == 0)
                    ops.push_back({Be16At(l, 7), l.requested});
                else if (!ops.empty())
                    ops.back().bytes += l.requested;  // the next chunk of the same block
            } else if (l.cdb.compare(0, 2, writes ? "F3" : "F4") == 0 && l.dir == (writes ? "out" : "in")) {
                ops.push_back({Be16At(l, 2), l.requested});
            }
        }
        return ops;
    }
    static std::vector<int> Blocks(const std::vector<BlockOp>& ops) {
        std::vector<int> blocks;
        for (const BlockOp& op : ops)
            blocks.push_back(op.block);
        return blocks;
    }
    static std::vector<int> BlocksRead(const qvsim::MemoryDisk& disk) {
        return Blocks(BlockOps(disk, false));
    }
    static std::vector<int> BlocksWritten(const qvsim::MemoryDisk& disk) {
        return Blocks(BlockOps(disk, true));
    }
    // The blocks whose spare bytes the second generation's search read, in order.
    static std::vector<int> SparesRead(const qvsim::MemoryDisk& disk) {
        std::vector<int> blocks;
        for (const qvsim::LogLine& l : disk.Log())
            if (l.cdb.compare(0, 12, "F157454E440D") == 0) blocks.push_back(Be16At(l, 7));
        return blocks;
    }

    // A block's data (every page, spare bytes left out) as the flash holds it.
    static std::vector<BYTE> ReadBlock(qvsim::MemoryDisk& disk, int block, int bank = 0) {
        const int pages = disk.Config().pagesPerBlock;
        std::vector<BYTE> data(static_cast<size_t>(pages) * 512);
        for (int p = 0; p < pages; ++p)
            EXPECT_TRUE(disk.Model().ReadPage(bank, block, p, data.data() + p * 512, nullptr));
        return data;
    }
    // Puts data at the start of a block (the rest erased) and, unless marker is negative, the
    // marker byte into the spare bytes of the block's marker page, as a formatting host does.
    static void WriteBlock(qvsim::MemoryDisk& disk, int block, const std::vector<BYTE>& data, int marker = -1,
                           int bank = 0) {
        const int pages = disk.Config().pagesPerBlock;
        std::vector<BYTE> page(512);
        for (int p = 0; p < pages; ++p) {
            std::fill(page.begin(), page.end(), 0xFF);
            const size_t from = static_cast<size_t>(p) * 512;
            if (from < data.size())
                std::copy(data.begin() + from, data.begin() + std::min(data.size(), from + 512),
                          page.begin());
            BYTE spare[16];
            std::fill(spare, spare + 16, 0xFF);
            if (marker >= 0 && p == disk.Config().MarkPage()) spare[4] = static_cast<BYTE>(marker);
            EXPECT_TRUE(disk.Model().WritePage(bank, block, p, page.data(), spare));
        }
    }

    // The error log and dump the library wrote for an error word.
    std::string TempFile(int word, const char* ext) const {
        char name[32];
        snprintf(name, sizeof(name), "\\temp\\0x%08X.%s", static_cast<unsigned>(word), ext);
        return WindowsDir() + name;
    }
    static bool Exists(const std::string& path) {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The message line of the log written for this error word.
    std::string LoggedMessage(int word) const { return ErrorLogMessage(WindowsDir(), word); }

private:
    std::vector<std::unique_ptr<qvsim::MemoryDisk>> retired_;  // outlives the seam, which may hold them
    std::unique_ptr<CMemoryDiskSeam> seam_;
};
