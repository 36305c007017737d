/*
 * Maps a revision text to a model number by range: "2.10" gives 2, "2.30" gives 3.
 */
#include "FormatPlan.h"

#include <cstdlib>

int DeviceModelFromRevision(const char* revision) {
    if (!revision) return 0;
    const double r = atof(revision);
    if (r < 1.0) return 0;
    if (r < 2.0) return 1;
    if (r < 2.3) return 2;
    if (r < 3.0) return 3;
    if (r == 3.0) return 4;
    if (r >= 3.01 && r < 4.0) return 5;
    return 0;
}
