// Runs the terminate operation on its argument and returns the result code as
// its exit code. Wine sets the Windows version per program at start-up, so the
// 95-line and unknown-platform codes are only visible from a separate program.
#include "procstop/TerminateByName.h"

int main(int argc, char** argv) {
    return procstop::TerminateByName(argc > 1 ? argv[1] : "");
}
