#include "OsSeam.h"

namespace {

IOsSeam* g_installed = nullptr;

IOsSeam& PlatformSeam() {
    // Created once and never deleted: the library may still reach the system while the DLL is
    // being unloaded, and a binding must not be torn down under the loader lock.
    static IOsSeam* const platform = CreatePlatformSeam();
    return *platform;
}

}  // namespace

IOsSeam& Os() {
    return g_installed ? *g_installed : PlatformSeam();
}

void SetOsSeam(IOsSeam* seam) {
    g_installed = seam;
}
