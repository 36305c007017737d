// The formatter for translated format texts: a text is used only with the one
// conversion its value fits.
#include <gtest/gtest.h>

#include <skin/SkinFormat.h>

namespace {

TEST(SkinFormat, UsesATextOnlyWithOneFittingConversion) {
    const struct {
        const char* format;
        bool ok;
        const char* expected;
    } ints[] = {
        {"Format completed %d", true, "Format completed 25"},
        {"%d%% done", true, "25% done"},
        {"%3i|", true, " 25|"},
        {"%-4u|", true, "25  |"},
        {"Disk #%d", true, "Disk #25"},
        {"%s %d", false, ""},     // a text conversion reads a pointer that was never passed
        {"%d of %d", false, ""},  // a second conversion
        {"%s", false, ""},
        {"%f", false, ""},
        {"%*d", false, ""},  // the width would be read from the arguments
        {"%ld", false, ""},
        {"%9999d", false, ""},
        {"no conversion", false, ""},
        {"%", false, ""},
    };
    for (const auto& c : ints) {
        CString out("untouched");
        EXPECT_EQ(SkinFormatInt(out, c.format, 25) != FALSE, c.ok) << c.format;
        EXPECT_STREQ(out, c.ok ? c.expected : "untouched") << c.format;
    }
    const struct {
        const char* format;
        bool ok;
        const char* expected;
    } doubles[] = {
        {"Total Disk %.2f MB", true, "Total Disk 128.00 MB"},
        {"Total Disk %s MB", true, "Total Disk 128.00 MB"},  // the text default takes the value as text
        {"%g MB", true, "128 MB"},
        {"%d MB", false, ""},
        {"%.2f of %.2f", false, ""},
    };
    for (const auto& c : doubles) {
        CString out("untouched");
        EXPECT_EQ(SkinFormatDouble(out, c.format, 128.0) != FALSE, c.ok) << c.format;
        EXPECT_STREQ(out, c.ok ? c.expected : "untouched") << c.format;
    }
    CString out;
    EXPECT_TRUE(SkinFormatText(out, "Language: %s", "English"));
    EXPECT_STREQ(out, "Language: English");
    EXPECT_FALSE(SkinFormatText(out, "%d", "English"));
    EXPECT_FALSE(SkinFormatInt(out, nullptr, 1));
}

}  // namespace
