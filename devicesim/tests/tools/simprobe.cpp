// simprobe LETTER CDBHEX [IN_LENGTH]: sends one command block to a simulated drive
// through the NT front, as the library would, and prints "status=S data=HEX".
// Tests use it as "another process" that talks to a disk.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "SimOsSeam.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "simprobe: LETTER CDBHEX [IN_LENGTH]\n");
        return 2;
    }
    std::unique_ptr<IOsSeam> seam(qvsim::CreateSimOsSeam());
    HANDLE volume = seam->OpenVolume(argv[1][0]);
    if (volume == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "simprobe: no drive %c\n", argv[1][0]);
        return 1;
    }
    DWORD length = argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 0;
    const DWORD sense = sizeof(SCSI_PASS_THROUGH), data = sense + 32;
    std::vector<uint8_t> block(data + length, 0);
    auto* spt = reinterpret_cast<SCSI_PASS_THROUGH*>(block.data());
    spt->Length = sizeof(SCSI_PASS_THROUGH);
    spt->CdbLength = 16;
    spt->SenseInfoLength = 24;
    spt->DataIn = length ? SCSI_IOCTL_DATA_IN : SCSI_IOCTL_DATA_UNSPECIFIED;
    spt->DataTransferLength = length;
    spt->TimeOutValue = 2;
    spt->DataBufferOffset = data;
    spt->SenseInfoOffset = sense;
    const char* hex = argv[2];
    for (int i = 0; i < 16 && hex[2 * i] && hex[2 * i + 1]; ++i) {
        unsigned v = 0;
        std::sscanf(hex + 2 * i, "%2x", &v);
        spt->Cdb[i] = static_cast<UCHAR>(v);
    }
    DWORD returned = 0;
    if (!seam->ScsiPassThrough(volume, spt, static_cast<DWORD>(block.size()), &returned)) {
        std::printf("status=timeout\n");
        return 1;
    }
    std::printf("status=%d data=", spt->ScsiStatus);
    for (DWORD i = 0; i < spt->DataTransferLength && spt->DataIn == SCSI_IOCTL_DATA_IN; ++i)
        std::printf("%02X", block[data + i]);
    std::printf("\n");
    seam->CloseVolume(volume);
    return 0;
}
