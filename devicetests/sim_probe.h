// Probe programs that run the library against the simulated disks in a process of their own:
// started from beside the simulator's WNASPI32.DLL (build/sim) with that layer preferred to
// Wine's, optionally as a program of another Windows version, and their output read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listings_registry.h"
#include "ProcessHelpers.h"

// Runs `probe` with `arguments` from `folder`; its exit code must be 0. `version` (win98, winme)
// is the Windows version Wine reports to it; nullptr keeps Wine's own. Wine's settings for the
// program go into `user` and leave with it.
inline std::string RunSimProbe(CRegistryFixture& user, const char* probe, const char* version,
                               const std::string& arguments, DWORD timeoutMs,
                               const std::string& folder = qvsim::ProgramFolder() + "\\..\\sim") {
    const std::string app = std::string("Software\\Wine\\AppDefaults\\") + probe;
    user.Key("", app + "\\DllOverrides");
    user.String(app + "\\DllOverrides", "wnaspi32", "native");
    if (version) user.String(app, "Version", version);
    std::string output;
    const int code = qvsim::RunProgram(qvsim::Quote(folder + "\\" + probe) + arguments, &output, timeoutMs);
    EXPECT_EQ(0, code) << output;
    return output;
}

// The lines of a probe's output, without their line ends.
inline std::vector<std::string> OutputLines(const std::string& output) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < output.size()) {
        size_t end = output.find('\n', from);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}
