/*
 * Keeps a simulated disk's bytes by offset, either in a map of chunks in memory or in a file, and
 * lets whatever was never written read as the store's blank byte. The memory store fills gaps from
 * blank_ when reading and allocates a chunk when a write touches it. The file store XORs bytes
 * with blank_ in both directions, so zeros in the file stand for blank. Its reads and writes open
 * the file on demand and share one file position, so a seek comes before each transfer.
 */
#include "ByteStore.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace qvsim {

bool MemoryStore::Read(uint64_t offset, void* out, size_t size) {
    auto* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        uint64_t index = offset / kChunk;
        size_t at = static_cast<size_t>(offset % kChunk);
        // Stops at the chunk's end: 4096 bytes at offset 1048000 take 576 from chunk 0, then 3520
        // from chunk 1.
        size_t n = std::min(size, kChunk - at);
        auto it = chunks_.find(index);
        if (it == chunks_.end())
            std::memset(p, blank_, n);
        else
            std::memcpy(p, it->second.data() + at, n);
        p += n;
        offset += n;
        size -= n;
    }
    return true;
}

bool MemoryStore::Write(uint64_t offset, const void* data, size_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        uint64_t index = offset / kChunk;
        size_t at = static_cast<size_t>(offset % kChunk);
        size_t n = std::min(size, kChunk - at);
        auto& chunk = chunks_[index];
        // The lookup above creates an empty vector for a new index. Filling it whole keeps the
        // bytes around the write blank.
        if (chunk.empty()) chunk.assign(kChunk, blank_);
        std::memcpy(chunk.data() + at, p, n);
        p += n;
        offset += n;
        size -= n;
    }
    return true;
}

FileStore::FileStore(const std::string& path, uint8_t blank)
    : path_(path), handle_(INVALID_HANDLE_VALUE), blank_(blank) {}

FileStore::~FileStore() {
    Close();
}

bool FileStore::Open() {
    // OPEN_ALWAYS creates a missing file, so even a first read leaves an empty file behind.
    if (!IsOpen())
        handle_ = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    return IsOpen();
}

bool FileStore::IsOpen() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

void FileStore::Close() {
    if (IsOpen()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

static bool Seek(HANDLE h, uint64_t offset) {
    LARGE_INTEGER li;
    li.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(h, li, nullptr, FILE_BEGIN) != 0;
}

bool FileStore::Read(uint64_t offset, void* out, size_t size) {
    if (!Open() || !Seek(handle_, offset)) return false;
    auto* p = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < size) {
        DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 20)), got = 0;
        if (!ReadFile(handle_, p + done, want, &got, nullptr)) return false;
        if (got == 0) break;  // past the end of the file: blank
        done += got;
    }
    // Zero is the stored form of blank: the loop below turns it into blank_, as 0 ^ 0xFF gives
    // 0xFF.
    std::memset(p + done, 0, size - done);
    for (size_t i = 0; i < size; ++i)
        p[i] ^= blank_;
    return true;
}

bool FileStore::Write(uint64_t offset, const void* data, size_t size) {
    // The hook runs before the file is opened, so it is called even when the write then fails.
    if (beforeChange_) beforeChange_();
    if (!Open() || !Seek(handle_, offset)) return false;
    scratch_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    for (auto& b : scratch_)
        b ^= blank_;
    DWORD put = 0;
    return WriteFile(handle_, scratch_.data(), static_cast<DWORD>(size), &put, nullptr) && put == size;
}

bool FileStore::Clear() {
    if (beforeChange_) beforeChange_();
    return Open() && Seek(handle_, 0) && SetEndOfFile(handle_);
}

}  // namespace qvsim
