// A recording pass-through layer: it keeps each request as the system's own structures carry it
// (header, buffers, time-out), which the simulated disk cannot show, and answers from a script.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeviceRecord.h"
#include "byte_list.h"
#include "NullOsSeam.h"

// A command block's 16 bytes in spaced hex, as failures show them.
inline std::string CdbHex(const BYTE* cdb) {
    std::string s;
    char b[4];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", cdb[i]);
        s += b;
    }
    return s;
}

// One request as the pass-through layer saw it.
struct SeenRequest {
    bool direct = false;
    HANDLE volume = nullptr;
    BYTE cdb[16] = {};
    int cdbLength = 0;
    int direction = 0;
    DWORD transferLength = 0;
    DWORD timeout = 0;
    std::vector<BYTE> dataOut;  // what a data-out command carried
    // Header checks, read from the structure as handed over.
    USHORT headerLength = 0;
    UCHAR pathId = 0xFF, targetId = 0xFF, lun = 0xFF, senseLength = 0;
    bool layoutSound = false;  // sense and data areas inside the block, after the header
    const void* directBuffer = nullptr;

    BYTE Op() const { return cdb[0] == 0xF1 && std::memcmp(cdb + 1, "WEND", 4) == 0 ? cdb[5] : cdb[0]; }
    std::string CdbHex() const { return ::CdbHex(cdb); }
};

// The device's answer to one request.
struct FakeReply {
    BOOL callSucceeds = TRUE;
    UCHAR scsiStatus = 0;
    std::vector<BYTE> data;  // device to host; a data-in command moves min(data, asked) bytes
};

class CFakeDeviceSeam : public CNullOsSeam {
public:
    static HANDLE Volume(char letter) {
        return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x1000 + letter));
    }

    std::vector<SeenRequest> seen;
    std::vector<char> opened;
    std::vector<HANDLE> closed;
    std::vector<DWORD> sleeps;
    bool volumesOpen = true;
    // By default every command succeeds and a data-in command gets all it asked for, in zeros.
    std::function<FakeReply(const SeenRequest&)> device = [](const SeenRequest& r) {
        return FakeReply{TRUE, 0, std::vector<BYTE>(r.transferLength)};
    };

    HANDLE OpenVolume(char letter) override {
        opened.push_back(letter);
        return volumesOpen ? Volume(letter) : INVALID_HANDLE_VALUE;
    }
    BOOL CloseVolume(HANDLE volume) override {
        closed.push_back(volume);
        return TRUE;
    }
    void Sleep(DWORD ms) override { sleeps.push_back(ms); }

    BOOL ScsiPassThrough(HANDLE volume, SCSI_PASS_THROUGH* request, DWORD length, DWORD* returned) override {
        SeenRequest r = Decode(volume, *request, false);
        BYTE* block = reinterpret_cast<BYTE*>(request);
        const size_t dataOffset = request->DataBufferOffset;
        r.layoutSound = request->SenseInfoOffset >= sizeof(SCSI_PASS_THROUGH) &&
                        request->SenseInfoOffset + request->SenseInfoLength <= dataOffset &&
                        dataOffset >= sizeof(SCSI_PASS_THROUGH) &&
                        dataOffset + request->DataTransferLength == length;
        if (!r.layoutSound) return Record(r), FALSE;
        if (r.direction == SCSI_IOCTL_DATA_OUT)
            r.dataOut.assign(block + dataOffset, block + dataOffset + r.transferLength);
        return Answer(r, block + dataOffset, &request->ScsiStatus, &request->DataTransferLength, returned,
                      length);
    }

    BOOL ScsiPassThroughDirect(HANDLE volume, SCSI_PASS_THROUGH_DIRECT* request, DWORD length,
                               DWORD* returned) override {
        SeenRequest r = Decode(volume, *request, true);
        r.directBuffer = request->DataBuffer;
        r.layoutSound = request->SenseInfoOffset >= sizeof(SCSI_PASS_THROUGH_DIRECT) &&
                        request->SenseInfoOffset + request->SenseInfoLength <= length;
        if (!r.layoutSound) return Record(r), FALSE;
        BYTE* data = static_cast<BYTE*>(request->DataBuffer);
        if (r.direction == SCSI_IOCTL_DATA_OUT) r.dataOut.assign(data, data + r.transferLength);
        return Answer(r, data, &request->ScsiStatus, &request->DataTransferLength, returned, length);
    }

    std::vector<BYTE> Ops() const {
        std::vector<BYTE> ops;
        for (const auto& r : seen)
            ops.push_back(r.Op());
        return ops;
    }

private:
    template <typename Header>
    static SeenRequest Decode(HANDLE volume, const Header& h, bool direct) {
        SeenRequest r;
        r.direct = direct;
        r.volume = volume;
        std::memcpy(r.cdb, h.Cdb, 16);
        r.cdbLength = h.CdbLength;
        r.direction = h.DataIn;
        r.transferLength = h.DataTransferLength;
        r.timeout = h.TimeOutValue;
        r.headerLength = h.Length;
        r.pathId = h.PathId;
        r.targetId = h.TargetId;
        r.lun = h.Lun;
        r.senseLength = h.SenseInfoLength;
        return r;
    }

    void Record(const SeenRequest& r) { seen.push_back(r); }

    BOOL Answer(const SeenRequest& r, BYTE* data, UCHAR* status, ULONG* transferLength, DWORD* returned,
                DWORD length) {
        Record(r);
        const FakeReply reply = device(r);
        if (!reply.callSucceeds) return FALSE;
        size_t moved = r.transferLength;
        if (r.direction == SCSI_IOCTL_DATA_IN) {
            moved = reply.data.size() < r.transferLength ? reply.data.size() : r.transferLength;
            std::memcpy(data, reply.data.data(), moved);
        }
        *transferLength = static_cast<ULONG>(moved);
        *status = reply.scsiStatus;
        *returned = length;
        return TRUE;
    }
};

// Installs a seam for the life of a test and restores the platform seam afterwards.
class CSeamScope {
public:
    explicit CSeamScope(IOsSeam* seam) { SetOsSeam(seam); }
    ~CSeamScope() { SetOsSeam(nullptr); }
};

// A zeroed record of an open device of the given revision: 32 pages per block (16 KB blocks),
// flash type 0, volume opened on drive E.
inline std::unique_ptr<DeviceRecord> MakeRecord(const char* revision, int blockSize = 16384,
                                                int flashType = 0) {
    std::unique_ptr<DeviceRecord> d(new DeviceRecord());
    d->volume = CFakeDeviceSeam::Volume('E');
    std::snprintf(d->revision, sizeof d->revision, "%.4s", revision);
    d->memStatus.bankCount = 1;
    d->memStatus.flashType = static_cast<unsigned char>(flashType);
    d->memStatus.banks[0] = FlashBankInfo{512, blockSize / 512, 1024};
    d->blockSize = blockSize;
    d->systemBlock = -1;
    d->tempSystemBlock = -1;
    return d;
}
