// The device model that decides how many zones the format dialog offers.
#include <gtest/gtest.h>

#include "FormatPlan.h"

TEST(DeviceModel, FromRevisionText) {
    const struct {
        const char* revision;
        int model;
    } cases[] = {
        {"0.90", 0}, {"1.00", 1},  {"1.10", 1}, {"2.00", 2}, {"2.10", 2}, {"2.29", 2}, {"2.30", 3},
        {"3.00", 4}, {"3.005", 0}, {"3.01", 5}, {"3.50", 5}, {"4.00", 0}, {"", 0},     {"abc", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.model, DeviceModelFromRevision(c.revision)) << "revision \"" << c.revision << "\"";
    EXPECT_EQ(0, DeviceModelFromRevision(nullptr));
}
