// An in-memory zone for the FAT layout tests: sparse sectors, a log of the commands it
// received, a write that can be made to fail, and export of sparse image files.
#ifndef QRVL_FAT_TEST_ZONE_H
#define QRVL_FAT_TEST_ZONE_H

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FatLayout.h"

class FatTestZone : public IFatZoneIo {
public:
    struct Command {
        bool write;
        uint32_t sector, count;
    };

    std::vector<Command> log;
    int failWriteAt = -1;  // the index among writes since the last ClearLog (from 0) that fails

    void ClearLog() {
        log.clear();
        writes_ = 0;
    }

    bool ReadSectors(uint32_t sector, uint32_t count, uint8_t* data) override {
        log.push_back({false, sector, count});
        for (uint32_t i = 0; i < count; ++i)
            Get(sector + i, data + i * 512);
        return true;
    }
    bool WriteSectors(uint32_t sector, uint32_t count, const uint8_t* data) override {
        log.push_back({true, sector, count});
        if (writes_++ == failWriteAt) return false;
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(sectors_[sector + i].data(), data + i * 512, 512);
        return true;
    }

    void Get(uint32_t sector, uint8_t* out) const {
        auto it = sectors_.find(sector);
        if (it == sectors_.end())
            std::memset(out, 0, 512);
        else
            std::memcpy(out, it->second.data(), 512);
    }
    std::vector<uint8_t> Sector(uint32_t sector) const {
        std::vector<uint8_t> s(512);
        Get(sector, s.data());
        return s;
    }
    uint32_t SectorsWritten() const {
        uint32_t n = 0;
        for (const Command& c : log)
            if (c.write) n += c.count;
        return n;
    }
    size_t Writes() const {
        size_t n = 0;
        for (const Command& c : log)
            n += c.write;
        return n;
    }

    // Writes sectors first..first+count-1 as a file of exactly count sectors; sectors never
    // written stay holes, so images of gigabyte zones take only what was written.
    bool SaveImage(const std::string& path, uint32_t first, uint32_t count) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        bool ok = true;
        for (auto it = sectors_.lower_bound(first); ok && it != sectors_.end() && it->first < first + count;
             ++it)
            ok = fseeko64(f, static_cast<long long>(it->first - first) * 512, SEEK_SET) == 0 &&
                 std::fwrite(it->second.data(), 512, 1, f) == 1;
        if (ok && sectors_.find(first + count - 1) == sectors_.end()) {
            static const char zero[512] = {};
            ok = fseeko64(f, static_cast<long long>(count - 1) * 512, SEEK_SET) == 0 &&
                 std::fwrite(zero, 512, 1, f) == 1;
        }
        return std::fclose(f) == 0 && ok;
    }

private:
    std::map<uint32_t, std::array<uint8_t, 512>> sectors_;
    int writes_ = 0;
};

// A host file held in memory.
class FatTestFile : public IFatFileSource {
public:
    explicit FatTestFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint32_t Size() override { return static_cast<uint32_t>(bytes_.size()); }
    bool Read(uint8_t* data, uint32_t count) override {
        if (pos_ + count > bytes_.size()) return false;
        std::memcpy(data, bytes_.data() + pos_, count);
        pos_ += count;
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

// Deterministic file content that differs from cluster to cluster.
inline std::vector<uint8_t> FatTestBytes(size_t size, unsigned seed) {
    std::vector<uint8_t> b(size);
    uint32_t x = 2463534242u ^ seed;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = static_cast<uint8_t>(x);
    }
    return b;
}

#endif
