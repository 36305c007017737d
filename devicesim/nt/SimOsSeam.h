// The simulator's binding of the library's OS seam: the NT front of the simulated disks.
// The disks are the image directories named in QRVL_SIM_DISKS; disk k's unit i appears as
// the drive letter at position i of its configured letters. Volumes, pass-through
// requests, the drive list, the device enumeration and the registry values of the
// listings are answered from the disks; everything else reaches Win32.
#pragma once

#include "OsSeam.h"

namespace qvsim {

// Registry and device ids the listings see for the simulated disks (also used by tests).
IOsSeam* CreateSimOsSeam();

}  // namespace qvsim
