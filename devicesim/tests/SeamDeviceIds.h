// The device ids a seam's device enumeration lists, as the listings walk them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OsSeam.h"

namespace qvsim {

// Every present device of every class, in enumeration order; the set is destroyed again.
inline std::vector<std::string> ListedDeviceIds(IOsSeam& seam) {
    std::vector<std::string> ids;
    HDEVINFO set = seam.SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    EXPECT_NE(INVALID_HANDLE_VALUE, set);
    if (set == INVALID_HANDLE_VALUE) return ids;
    SP_DEVINFO_DATA info = {};
    info.cbSize = sizeof info;
    for (DWORD i = 0; seam.SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        char id[200] = {};
        EXPECT_EQ(CONFIGRET(CR_SUCCESS), seam.CM_Get_Device_ID_ExA(info.DevInst, id, sizeof id, 0, nullptr));
        ids.push_back(id);
    }
    EXPECT_TRUE(seam.SetupDiDestroyDeviceInfoList(set));
    return ids;
}

}  // namespace qvsim
