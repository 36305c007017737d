// The shipped library's binding of the OS seam.
#include "OsSeamWin32.h"

IOsSeam* CreatePlatformSeam() {
    return new COsSeamWin32;
}
