// Starting programs from a test and scratch image directories.
#pragma once

#include <windows.h>

#include <string>

namespace qvsim {

// Runs a command line, waits for its end and returns its exit code; its standard output and
// error go to *output. -1 when it could not start or did not end within timeoutMs (a guard
// against a hang, not a measure: a loaded machine may take minutes), and then *output ends
// with a line that says which.
int RunProgram(const std::string& commandLine, std::string* output = nullptr, DWORD timeoutMs = 180000);

// The folder of the running test program (where the build puts qvsim.exe as well).
std::string ProgramFolder();
inline std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}
inline std::string QvsimExe() {
    return Quote(ProgramFolder() + "\\qvsim.exe");
}

// A fresh, empty directory under the temporary folder, removed with its files at the end.
class ScratchDir {
public:
    explicit ScratchDir(const char* tag);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

}  // namespace qvsim
