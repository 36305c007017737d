#include "ExeTrailer.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

int g_lastError = 0;
TrailerErrorSink g_sink = nullptr;

// Records the id and returns false, so that a failing step reports and fails in one statement.
bool SetError(int messageId) {
    if (g_sink != nullptr)
        g_sink(messageId);
    else
        g_lastError = messageId;
    return false;
}

// The running program's own file. Narrow calls throughout: the wide ones are
// stubs on the Windows 95 line.
std::string OwnProgramPath() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::string();
        if (n < path.size()) return std::string(path.data(), n);
        path.resize(path.size() * 2);
    }
}

// Reads the last `size` bytes of the file. A file that cannot be opened fails
// with kTrailerOpenError; one that is shorter than a trailer, cannot be read,
// or ends in zero bytes only fails with kTrailerMissingError.
bool ReadTrailerBytes(const char* path, unsigned char* trailer, DWORD size) {
    if (path == nullptr || *path == '\0') return SetError(kTrailerOpenError);
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SetError(kTrailerOpenError);
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    const bool bigEnough =
        !(low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) && (high != 0 || low >= size);
    DWORD got = 0;
    const bool read =
        bigEnough &&
        SetFilePointer(file, -static_cast<LONG>(size), nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
        ReadFile(file, trailer, size, &got, nullptr) && got == size;
    CloseHandle(file);
    if (!read || IsEmptyTrailer(trailer, size)) return SetError(kTrailerMissingError);
    return true;
}

bool ReadShortFields(const char* path, std::string& vendor, std::string& product) {
    unsigned char trailer[kShortTrailerSize];
    if (!ReadTrailerBytes(path, trailer, sizeof trailer)) return false;
    vendor = DecipherTrailerField(trailer, kTrailerVendorSize);
    product = DecipherTrailerField(trailer + kTrailerVendorSize, kTrailerProductSize);
    return true;
}

void CopyText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}

}  // namespace

void SetTrailerErrorSink(TrailerErrorSink sink) {
    g_sink = sink;
}

int GetTrailerError() {
    return g_lastError;
}

bool ReadExeTrailer(TrailerSettings& settings) {
    return ReadExeTrailer(OwnProgramPath().c_str(), settings);
}

bool ReadExeTrailer(const char* path, TrailerSettings& settings) {
    unsigned char trailer[kLongTrailerSize];
    if (!ReadTrailerBytes(path, trailer, sizeof trailer)) return false;
    const std::string vendor = DecipherTrailerField(trailer, kTrailerVendorSize);
    const std::string product = DecipherTrailerField(trailer + kTrailerVendorSize, kTrailerProductSize);
    const std::string prefs = DecipherTrailerField(trailer + kShortTrailerSize, kTrailerPrefsSize);
    CopyText(settings.vendorId, sizeof settings.vendorId, vendor);
    CopyText(settings.productId, sizeof settings.productId, product);
    // '1' is on; any other character, or none, is off.
    uint8_t* const flags[] = {&settings.alwaysOnTop, &settings.shortCut, &settings.autorun,
                              &settings.autoStart};
    for (size_t i = 0; i < kTrailerPrefsSize; ++i)
        *flags[i] = i < prefs.size() && prefs[i] == '1' ? 1 : 0;
    return true;
}

bool ReadShortTrailer(std::string& vendor, std::string& product) {
    return ReadShortFields(OwnProgramPath().c_str(), vendor, product);
}

bool ReadShortTrailer(const char* path, std::string& vendor, std::string& product) {
    return ReadShortFields(path, vendor, product);
}

bool ReadLongTrailer(std::string& vendor, std::string& product) {
    return ReadShortFields(OwnProgramPath().c_str(), vendor, product);
}

bool ReadLongTrailer(const char* path, std::string& vendor, std::string& product) {
    return ReadShortFields(path, vendor, product);
}
