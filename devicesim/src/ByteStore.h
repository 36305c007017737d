// Backing storage of the flash array and of the logical sectors. Both start out in
// their blank state (erased flash reads 0xFF, unwritten sectors read 0) without any
// byte being stored, so that a large simulated disk costs only what was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qvsim {

class IByteStore {
public:
    virtual ~IByteStore() = default;
    virtual bool Read(uint64_t offset, void* out, size_t size) = 0;
    virtual bool Write(uint64_t offset, const void* data, size_t size) = 0;
    // Back to the blank state.
    virtual bool Clear() = 0;
};

// In memory, in 1 MB chunks allocated on first write. Large chunks, because the heap takes long
// to give back many small blocks: a full format of a large disk touches all of its flash.
class MemoryStore : public IByteStore {
public:
    explicit MemoryStore(uint8_t blank) : blank_(blank) {}
    bool Read(uint64_t offset, void* out, size_t size) override;
    bool Write(uint64_t offset, const void* data, size_t size) override;
    bool Clear() override {
        chunks_.clear();
        return true;
    }

private:
    static constexpr size_t kChunk = 1 << 20;
    uint8_t blank_;
    std::map<uint64_t, std::vector<uint8_t>> chunks_;
};

// A file whose holes read as the blank byte: bytes are stored XOR the blank value,
// so a sparse (never written) region of the file is blank. The file is opened at its first
// use and stays open until Close, shared for deletion: a disk whose files are deleted while
// a process keeps them open goes away when that process lets go.
class FileStore : public IByteStore {
public:
    FileStore(const std::string& path, uint8_t blank);
    ~FileStore() override;
    FileStore(const FileStore&) = delete;
    FileStore& operator=(const FileStore&) = delete;
    bool Open();
    bool IsOpen() const;
    void Close();
    bool Read(uint64_t offset, void* out, size_t size) override;
    bool Write(uint64_t offset, const void* data, size_t size) override;
    bool Clear() override;
    // Called before every change of the file's bytes (a write or a cut).
    void SetBeforeChange(std::function<void()> fn) { beforeChange_ = std::move(fn); }

private:
    std::string path_;
    std::function<void()> beforeChange_;
    void* handle_;
    uint8_t blank_;
    std::vector<uint8_t> scratch_;
};

}  // namespace qvsim
