// Stands in for a running program that ProcStop is asked to end. It waits, and
// ends by itself after a while so that nothing outlives a broken test run.
#include <windows.h>

int main() {
    Sleep(120 * 1000);
    return 99;
}
