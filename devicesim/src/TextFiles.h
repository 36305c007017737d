// A small state file of the simulated disk or of the crash counter, read whole.
#pragma once

#include <string>

namespace qvsim {

// False when the file cannot be opened; a file that another process replaces or appends to
// meanwhile is read as it is.
bool ReadTextFile(const std::string& path, std::string* out);

}  // namespace qvsim
