#pragma once
// Readers of the executable trailer: which disks a program handles, and the
// manager's preference defaults, read from the end of a program file.
//
// Every reader returns false on failure and records the reason as a message id:
// kTrailerOpenError when the file cannot be opened, kTrailerMissingError when
// it carries no trailer.
#include <cstdint>
#include <string>

#include "TrailerLayout.h"

const int kTrailerOpenError = 16421;
const int kTrailerMissingError = 16507;

// Where the readers' message ids go. The manager points this at its own
// error record; while no sink is set (or after SetTrailerErrorSink(nullptr))
// the id is kept here and GetTrailerError returns the last one (0 = none yet).
using TrailerErrorSink = void (*)(int messageId);
void SetTrailerErrorSink(TrailerErrorSink sink);
int GetTrailerError();

// The fields of the manager's settings record that its trailer provides.
struct TrailerSettings {
    char vendorId[kTrailerVendorSize + 1];
    char productId[kTrailerProductSize + 1];
    uint8_t alwaysOnTop;
    uint8_t shortCut;
    uint8_t autorun;
    uint8_t autoStart;
};

// The manager's 28-byte trailer. The overload without a path reads the running
// program's own file. On failure `settings` is left as it was.
bool ReadExeTrailer(TrailerSettings& settings);
bool ReadExeTrailer(const char* path, TrailerSettings& settings);

// A 24-byte trailer in the log-in program's layout: vendor and product.
bool ReadShortTrailer(std::string& vendor, std::string& product);
bool ReadShortTrailer(const char* path, std::string& vendor, std::string& product);

// The manager's reading of its own trailer's identity: as ReadShortTrailer, the last 24 bytes.
bool ReadLongTrailer(std::string& vendor, std::string& product);
bool ReadLongTrailer(const char* path, std::string& vendor, std::string& product);
