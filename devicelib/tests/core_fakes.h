// A transport fake for the checks that no simulated disk reaches (memory_disk.h in devicetests/
// serves the rest): identities that name no simulated drive, the listing arguments handed to the
// transport and geometries no transport passes on; and an OS seam whose Windows directory the
// test owns.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DeviceTransport.h"
#include "Library.h"
#include "NullOsSeam.h"
#include "disk_entry.h"
#include "QrvlLibX.h"
#include "test_folders.h"

// The disk: its geometry reply and blank flash, plus what the library did to it. It outlives
// the transports that Qv02_InitLibrary creates and deletes.
struct FakeDisk {
    BYTE geometry[11] = {1, 0, 2, 4};  // one bank, 32 pages (16 KB blocks), 1024 blocks
    int enumResult = 1;

    int opens = 0, closes = 0;
    std::vector<std::string> enumCalls;
};

class FakeTransport : public CDeviceTransport {
public:
    explicit FakeTransport(FakeDisk& disk) : disk_(disk) {}

    int ReadMemoryStatus(DeviceRecord*, BYTE geometry[11]) override {
        memcpy(geometry, disk_.geometry, 11);
        return 1;
    }
    int OpenDevice(DeviceRecord* device, const DeviceListEntry*) override {
        ++disk_.opens;
        device->volume = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x1230 + disk_.opens));
        return 1;
    }
    int CloseDevice(DeviceRecord* device) override {
        ++disk_.closes;
        device->volume = INVALID_HANDLE_VALUE;
        return 1;
    }
    // Blank flash: the search finds no system block.
    int ReadSpare(DeviceRecord*, int, WORD, int, BYTE spare[16]) override {
        memset(spare, 0xFF, 16);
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
    int ReadPhysicalBlock(DeviceRecord*, int, WORD, DWORD, BYTE*) override { return Unexpected(); }
    int WritePhysicalBlock(DeviceRecord*, int, WORD, DWORD, const BYTE*) override { return Unexpected(); }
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

    BOOL GetVersionExA(LPOSVERSIONINFOA info) override {
        info->dwPlatformId = platform;
        info->dwMajorVersion = platform == VER_PLATFORM_WIN32_NT ? 5 : 4;
        return TRUE;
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
    // The message line of the log written for this error word.
    std::string LoggedMessage(int word) const { return ErrorLogMessage(seam.windowsDir, word); }

    static DeviceListEntry Entry(const char* letters = "E", const char* revision = "2.10") {
        return DiskEntry(letters, revision);
    }
};
