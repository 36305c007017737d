// The simulator's binding of the library's OS seam: the NT front of the simulated disks.
// The disks are the image directories named in QRVL_SIM_DISKS, then the disks in memory the
// seam was made with; disk k's unit i appears as the drive letter at position i of its
// configured letters. Volumes, pass-through requests, the drive list, the device enumeration
// and the registry values of the listings are answered from the disks; everything else
// reaches Win32.
#pragma once

#include <functional>
#include <vector>

#include "OsSeam.h"
#include "SimDisk.h"

namespace qvsim {

// Registry and device ids the listings see for the simulated disks (also used by tests).
IOsSeam* CreateSimOsSeam();
// The same front with disks in memory after those of QRVL_SIM_DISKS: memoryDisks lists them
// whenever the front looks (so a test may plug disks in and out). They are not the seam's:
// they outlive it.
IOsSeam* CreateSimOsSeam(std::function<std::vector<ISimDisk*>()> memoryDisks);

}  // namespace qvsim
