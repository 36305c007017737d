// The Win32 binding of the OS seam, against the system it runs on (Wine here). The functions it
// takes by name at run time must resolve, or the listings would silently find nothing.
#include <gtest/gtest.h>

#include <memory>

#include "OsSeam.h"

namespace {

TEST(Win32Seam, TheFunctionsTakenAtRunTimeResolveAndAnswer) {
    std::unique_ptr<IOsSeam> os(CreatePlatformSeam());
    HDEVINFO set = os->SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    ASSERT_NE(INVALID_HANDLE_VALUE, set);
    SP_DEVINFO_LIST_DETAIL_DATA_A detail{};
    detail.cbSize = sizeof detail;
    EXPECT_TRUE(os->SetupDiGetDeviceInfoListDetailA(set, &detail));
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    if (os->SetupDiEnumDeviceInfo(set, 0, &data)) {
        char id[200] = {};
        EXPECT_EQ(CR_SUCCESS, os->CM_Get_Device_ID_ExA(data.DevInst, id, sizeof id, 0, nullptr));
    }
    EXPECT_TRUE(os->SetupDiDestroyDeviceInfoList(set));
}

TEST(Win32Seam, AVolumeThatDoesNotExistDoesNotOpen) {
    std::unique_ptr<IOsSeam> os(CreatePlatformSeam());
    // '[' lies between 'A' and 'z' and is handed to the system as it is; no volume has that name.
    EXPECT_EQ(INVALID_HANDLE_VALUE, os->OpenVolume('['));
}

TEST(Win32Seam, TheSeamInForceIsTheInstalledOneUntilItIsRemoved) {
    IOsSeam& platform = Os();
    std::unique_ptr<IOsSeam> other(CreatePlatformSeam());
    SetOsSeam(other.get());
    EXPECT_EQ(other.get(), &Os());
    SetOsSeam(nullptr);
    EXPECT_EQ(&platform, &Os());
}

}  // namespace
