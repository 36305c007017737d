// The fixed properties of one simulated disk: what the maker built into it (geometry,
// identity, firmware revision) and the defects of its flash. Kept as a small
// key=value text file in the image directory so that a person can read and edit it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qvsim {

enum class Generation { K401, K402 };

using BlockAddr = std::pair<int, int>;  // bank, block

struct DiskConfig {
    Generation gen = Generation::K402;
    std::string revision = "2.10";  // 4 characters, as the inquiry data carries it
    int banks = 1;
    int blocksPerBank = 1024;
    std::vector<int> bankBlocks;  // blocks of each bank when they differ (each at most blocksPerBank)
    int pagesPerBlock = 32;
    int flashType = 0;
    std::string vendor = "USB-DISK";
    std::string product = "QUARVEL_FLASHUSB";
    std::string serial = "0123456789";
    std::string letters = "EFGHIJKL";  // drive letter of unit i at position i; '-' = none
    int inquiryType = 0;
    bool hwWriteProtect = false;
    bool strict = true;     // programming a page that is not erased fails
    bool highSpeed = true;  // third-generation speed class answer
    uint16_t usbVid = 0x3A51, usbPid = 0x0402;
    std::set<BlockAddr> factoryBad;
    std::set<BlockAddr> weak;
    // Weak only in the block's last byte: a host that tests less than the whole block misses it.
    std::set<BlockAddr> weakTail;
    uint32_t hostileSeed = 0;  // nonzero: answer every command with seeded garbage

    // The revision in hundredths, read as the library reads it.
    int RevisionLevel() const;
    bool ThirdGeneration() const { return gen == Generation::K402 && RevisionLevel() >= 300; }
    int BlockSize() const { return pagesPerBlock * 512; }
    int BlocksInBank(int bank) const {
        return bankBlocks.empty() ? blocksPerBank : bankBlocks[static_cast<size_t>(bank)];
    }
    int TotalBlocks() const {
        int total = 0;
        for (int b = 0; b < banks; ++b)
            total += BlocksInBank(b);
        return total;
    }
    // The page that carries a block's markers: the last one for flash type 2.
    int MarkPage() const { return flashType == 2 ? pagesPerBlock - 1 : 0; }

    // Empty when the configuration describes a disk that can exist, else why not.
    std::string Check() const;
    std::string Format() const;
    std::string BankBlocksText() const;
    // Returns an error text, empty on success.
    std::string Parse(const std::string& text);
};

std::string FormatBlockList(const std::set<BlockAddr>& blocks);
bool ParseBlockList(const std::string& text, std::set<BlockAddr>* out);

}  // namespace qvsim
