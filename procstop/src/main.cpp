// ProcStop: ends the running program whose executable name is the first
// argument. It prints nothing and always exits with code 0.
#include <cstring>

#include "procstop/TerminateByName.h"

namespace {
// The argument buffer keeps at most 99 characters and the terminating zero.
constexpr size_t kArgumentBufferSize = 100;
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 0;
    // A longer argument is refused rather than cut: a cut name could match,
    // and end, a different program.
    if (std::strlen(argv[1]) >= kArgumentBufferSize) return 0;
    char name[kArgumentBufferSize] = {};
    std::strcpy(name, argv[1]);
    procstop::TerminateByName(name);
    return 0;
}
