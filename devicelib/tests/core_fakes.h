// Fakes for the library core's tests: a disk held in memory behind a CDeviceTransport, and
// an OS seam whose Windows directory is a folder the test owns.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DeviceTransport.h"
#include "Library.h"
#include "NullOsSeam.h"
#include "disk_entry.h"
#include "QrvlLibX.h"
#include "test_folders.h"

// The disk: geometry, spare markers of page 0 and block contents of bank 0, plus what the
// library did to it. It outlives the transports that Qv02_InitLibrary creates and deletes.
struct FakeDisk {
    BYTE geometry[11] = {1, 0, 2, 4};  // one bank, 32 pages (16 KB blocks), 1024 blocks
    bool geometryFails = false;
    bool openFails = false;
    std::map<int, BYTE> markers;              // spare byte 4 of page 0, by block
    std::map<int, std::vector<BYTE>> blocks;  // contents, by block; others read as 0xFF
    std::set<int> failSpareRead, failBlockRead, failBlockWrite;
    int enumResult = 1;

    int opens = 0, closes = 0;
    std::vector<int> spareReads;                    // blocks whose spare was read
    std::vector<std::pair<int, DWORD>> blockReads;  // (block, size)
    std::vector<int> blockWrites;
    std::vector<std::string> enumCalls;
};

class FakeTransport : public CDeviceTransport {
public:
    explicit FakeTransport(FakeDisk& disk) : disk_(disk) {}

    int ReadMemoryStatus(DeviceRecord*, BYTE geometry[11]) override {
        if (disk_.geometryFails) return 0;
        memcpy(geometry, disk_.geometry, 11);
        return 1;
    }
    int OpenDevice(DeviceRecord* device, const DeviceListEntry*) override {
        if (disk_.openFails) return 0;
        ++disk_.opens;
        device->volume = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x1230 + disk_.opens));
        return 1;
    }
    int CloseDevice(DeviceRecord* device) override {
        ++disk_.closes;
        device->volume = INVALID_HANDLE_VALUE;
        return 1;
    }
    int ReadSpare(DeviceRecord*, int, WORD block, int, BYTE spare[16]) override {
        disk_.spareReads.push_back(block);
        if (disk_.failSpareRead.count(block)) return 0;
        memset(spare, 0xFF, 16);
        auto it = disk_.markers.find(block);
        if (it != disk_.markers.end()) spare[4] = it->second;
        return 1;
    }
    int ReadPhysicalBlock(DeviceRecord*, int, WORD block, DWORD size, BYTE* buffer) override {
        disk_.blockReads.push_back({block, size});
        if (disk_.failBlockRead.count(block)) return 0;
        memset(buffer, 0xFF, size);
        auto it = disk_.blocks.find(block);
        if (it != disk_.blocks.end())
            memcpy(buffer, it->second.data(), std::min<size_t>(size, it->second.size()));
        return 1;
    }
    int WritePhysicalBlock(DeviceRecord*, int, WORD block, DWORD size, const BYTE* data) override {
        disk_.blockWrites.push_back(block);
        if (disk_.failBlockWrite.count(block)) return 0;
        disk_.blocks[block].assign(data, data + size);
        return 1;
    }
    int EnumDevices(const char* paddedVendor, const char* paddedProduct, const char* vendor,
                    const char* product, DeviceList*) override {
        disk_.enumCalls.push_back(std::string("EnumDevices[") + paddedVendor + "][" + paddedProduct + "][" +
                                  vendor + "][" + product + "]");
        return disk_.enumResult;
    }
    int EnumSupportedDevices(const char* productId, DeviceList*) override {
        disk_.enumCalls.push_back(std::string("EnumSupportedDevices[") + productId + "]");
        return disk_.enumResult;
    }

    // Nothing else is used by the core; a call shows up as a failure.
    int IsHighSpeed(DeviceRecord*) override { return Unexpected(); }
    int MarkBadBlock(DeviceRecord*, int, WORD) override { return Unexpected(); }
    int ReadVendorData(DeviceRecord*, WORD, WORD, BYTE*) override { return Unexpected(); }
    int ReadStatusText(HANDLE, int, int, char*) override { return Unexpected(); }
    int ReadSectors(DeviceRecord*, DWORD, DWORD, BYTE*) override { return Unexpected(); }
    int WriteSectors(DeviceRecord*, DWORD, DWORD, const BYTE*) override { return Unexpected(); }
    int WriteZoneSectors(DeviceRecord*, int, DWORD, DWORD, const BYTE*) override { return Unexpected(); }
    int ReadZoneSectors(DeviceRecord*, int, DWORD, DWORD, BYTE*) override { return Unexpected(); }
    int ReadCapacity(DeviceRecord*, DWORD*, DWORD*) override { return Unexpected(); }
    int GetBadBlockMark(DeviceRecord*, int, WORD, int, BYTE*) override { return Unexpected(); }
    int EndFormat(DeviceRecord*) override { return Unexpected(); }
    int UnlockZone(DeviceRecord*, int) override { return Unexpected(); }
    int ChangeMedia(DeviceRecord*, int) override { return Unexpected(); }
    int GetLockMode(DeviceRecord*, int, int*) override { return Unexpected(); }
    int IsWriteProtected(const DeviceListEntry*, int*) override { return Unexpected(); }
    int EraseBlock(DeviceRecord*, int, WORD) override { return Unexpected(); }
    int WriteSpare(DeviceRecord*, int, WORD, int, const BYTE*) override { return Unexpected(); }
    int CheckDisk(DeviceRecord*, BYTE, DWORD) override { return Unexpected(); }
    int SetLED(DeviceRecord*, BYTE, BYTE) override { return Unexpected(); }
    int LockZone(DeviceRecord*, int) override { return Unexpected(); }
    int VendorCommandE3(DeviceRecord*) override { return Unexpected(); }
    int VendorCommandE4(DeviceRecord*) override { return Unexpected(); }
    int SetBadBlock(DeviceRecord*, int, WORD) override { return Unexpected(); }
    int ModeSenseWP(DeviceRecord*, int*) override { return Unexpected(); }
    int BlockFullCheck(DeviceRecord*, int, WORD, const BYTE*) override { return Unexpected(); }
    int EnableWriteProtect(DeviceRecord*) override { return Unexpected(); }
    int DisableWriteProtect(DeviceRecord*) override { return Unexpected(); }
    int SendRawCommand(DeviceRecord*, const BYTE*, int, int, DWORD, BYTE*, DWORD) override {
        return Unexpected();
    }

private:
    int Unexpected() {
        ADD_FAILURE() << "the core called a transport operation it does not use";
        return 0;
    }
    FakeDisk& disk_;
};

class FakeSeam : public CTestWindowsSeam {
public:
    DWORD platform = VER_PLATFORM_WIN32_NT;
    std::vector<std::string> loaded;
    int sleeps = 0;

    BOOL GetVersionExA(LPOSVERSIONINFOA info) override {
        info->dwPlatformId = platform;
        info->dwMajorVersion = platform == VER_PLATFORM_WIN32_NT ? 5 : 4;
        return TRUE;
    }
    void Sleep(DWORD) override { ++sleeps; }
    HMODULE LoadLibraryA(LPCSTR name) override {
        loaded.push_back(name);
        return nullptr;
    }
};

// Installs the fakes, gives the library a fresh start and a Windows directory of its own.
class CoreTest : public ::testing::Test {
protected:
    static inline FakeDisk* disk_ = nullptr;
    FakeDisk disk;
    FakeSeam seam;

    void SetUp() override {
        disk_ = &disk;
        seam.windowsDir = TestFolder("qvcore");
        CreateWindowsFolder(seam.windowsDir);
        SetOsSeam(&seam);
        SetTransportFactory([](bool) -> CDeviceTransport* { return new FakeTransport(*disk_); });
        Qv02_InitLibrary();
    }
    void TearDown() override {
        Qv02_UninitLibrary();
        SetTransportFactory(nullptr);
        SetOsSeam(nullptr);
        RemoveTree(seam.windowsDir);
    }

    std::string TempFile(int word, const char* ext) const {
        char name[32];
        snprintf(name, sizeof(name), "\\temp\\0x%08X.%s", static_cast<unsigned>(word), ext);
        return seam.windowsDir + name;
    }
    static bool Exists(const std::string& path) {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The message line of the log written for this error word.
    std::string LoggedMessage(int word) const { return ErrorLogMessage(seam.windowsDir, word); }

    static DeviceListEntry Entry(const char* letters = "E", const char* revision = "2.10") {
        return DiskEntry(letters, revision);
    }
};
