// Library-wide state and the helpers every export uses: the error word and its one
// failure path, the device table and the handle check, the transport in force.
//
// The state is process-global and unguarded: callers use the library from one thread.
#ifndef QRVL_LIBRARY_H
#define QRVL_LIBRARY_H

#include "DeviceRecord.h"

class CDeviceTransport;

// Function codes of the error word, (code << 8) | cause.
enum FunctionCode {
    kFnInitLibrary = 0x01,
    kFnUninitLibrary = 0x02,
    kFnEnumDevice = 0x03,
    kFnOpenDevice = 0x04,
    kFnCloseDevice = 0x05,
    kFnGetMemStatus = 0x06,
    kFnCheckDisk = 0x07,
    kFnUpdateParam = 0x08,
    kFnRefreshWindow = 0x09,
    kFnGetTotalCap = 0x0A,
    kFnIsWp = 0x0B,
    kFnSetLed = 0x0C,
    kFnResetDevice = 0x0D,
    kFnGetSerialNo = 0x0E,
    kFnGetMinZoneSize = 0x0F,
    kFnReadSecByZone = 0x10,
    kFnWriteSecByZone = 0x11,
    kFnWriteUserData = 0x12,
    kFnReadUserData = 0x13,
    kFnGetZoneInfo = 0x14,
    kFnSetZoneInfo = 0x15,
    kFnLogin = 0x16,
    kFnLockDevice = 0x17,
    kFnGetCurLockMode = 0x18,
    kFnChangePin = 0x19,
    kFnGetHint = 0x1A,
    kFnMakeFs = 0x1B,
    kFnFileCopier = 0x1C,
    kFnGetWpMode = 0x1D,
    kFnSetWp = 0x1E,
};

constexpr int kCauseInvalidHandle = 0x01;

// The message of an export given a null pointer for a buffer it needs.
inline constexpr char kNullPointer[] = "Invalid Parameter : NULL Pointer";

// Runs, once per process, what loading the library used to do (the transport).
// Every export calls it first, so the static library behaves like the DLL without any
// work under the loader lock.
void EnsureLibraryLoaded();

// The transport in force; null after Qv02_UninitLibrary, or on a platform without one.
CDeviceTransport* Transport();

// Lets tests put their own transport behind the exports. The factory is called by
// Qv02_InitLibrary (and the first use of the library) with the platform line; the library
// owns and deletes what it returns. nullptr restores the library's own choice.
using TransportFactory = CDeviceTransport* (*)(bool ntLine);
void SetTransportFactory(TransportFactory factory);

// The one failure path: stores the error word, formats the message (bounded; the result
// is cut, never overflowed) and writes the error log, with the device or without.
void Fail(const DeviceRecord* device, int word, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
void SetErrorWord(int word);

// Writes "0x%08X.log" (and, with a device, "0x%08X.Bin") into the temp folder under the
// Windows directory. Failures to create the files are silent.
void WriteErrorLog(const DeviceRecord* device, int word, const char* message);

// Handle check of the exports: the open record behind the handle, or null after failing
// with (function << 8) | 0x01 "Invalid Handle : 0x%08X". Only values handed out by
// Qv02_OpenDevice and not yet closed are accepted.
DeviceRecord* CheckHandle(int handle, int function);
// The same lookup without failing (for exports that report no error).
DeviceRecord* FindDevice(int handle);

// The device table. CreateDeviceRecord takes the first free slot of the 16 and gives the
// new, zero-filled record its slot index and a handle value that was never given out
// before in this process (null when every slot is taken). DestroyDeviceRecord wipes the
// record, deletes it and frees its slot; it does not close the volume.
DeviceRecord* CreateDeviceRecord();
void DestroyDeviceRecord(DeviceRecord* device);

// The handle whose check disk is running, 0 when none. The caller's progress callback runs
// meanwhile (on the caller's thread and on the progress thread) and may call the library; the
// exports that would take the transport or the record from under the engine refuse then.
int RunningCheckDisk();
void SetRunningCheckDisk(int handle);

// Platform tests.
bool IsNtPlatform();
bool IsUserAdministrator();

// Copies the information block between the device and the record. Direction 0 = device to
// host, 1 = host to device. Sets no error word; the callers do.
//
// Reading a second-generation system block that was erased restores it from the temporary
// system block. With no usable temporary copy nothing is restored: the record forgets its
// system block (it reads as not formatted, so that a check disk can rebuild it) and the
// result is true.
enum { kSyncDeviceToHost = 0, kSyncHostToDevice = 1 };
//
// Both directions run under the disk's lock (DiskLock.h); a lock not had in time fails them.
bool SyncDeviceInfo(DeviceRecord* device, int direction);

// Writes the record's block to the device after an export changed it from `before`. When a
// write fails the block the disk's next open loads is read back (a read that fails is tried
// again): when that is the new block, the temporary copy is written again and the change
// stands; when it is neither block, or cannot be read, the old block is written back. Either
// way the record describes the disk as far as the disk can tell.
//
// True when the new block is in force. A temporary copy that still could not be written
// makes the result false, unless the caller asks for `backupStale`: it is then set and the
// result is true (the change stands, the copy holds the old block). When the disk stopped
// answering so that nothing tells which block its next open loads, the result is false, the
// record holds `before`, and `unknown` (when asked for) is set. Sets no error word; the
// callers do.
bool CommitDeviceInfo(DeviceRecord* device, const DeviceInfoBlock& before, bool* backupStale = nullptr,
                      bool* unknown = nullptr);

#endif  // QRVL_LIBRARY_H
