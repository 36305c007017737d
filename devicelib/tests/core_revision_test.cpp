// The firmware revision decides the generation, the command forms and every revision rule; it
// must read the same whatever locale the calling program has set.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "Revision.h"

namespace {

// Sets a comma-decimal locale for the test's life and puts the caller's back afterwards.
class CommaLocale {
public:
    CommaLocale() : before_(std::setlocale(LC_ALL, nullptr)) {
        for (const char* name : {"German_Germany.1252", "German", "de-DE", "de_DE"}) {
            if (std::setlocale(LC_ALL, name)) {
                set_ = true;
                break;
            }
        }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, before_.c_str()); }
    bool Set() const { return set_; }

private:
    std::string before_;
    bool set_ = false;
};

TEST(Revision, ReadsTheSameUnderACommaDecimalLocale) {
    const CommaLocale locale;
    ASSERT_TRUE(locale.Set()) << "no comma-decimal locale could be set";
    // Under this locale the C library reads "2.50" as 2: the hazard the revision reading avoids.
    EXPECT_EQ(2.0, std::atof("2.50"));

    const struct {
        const char* text;
        int hundredths;
        bool second, third, bankOrder, softwareWp, cdrom, blockFull, listable;
    } cases[] = {
        {"1.50", 150, false, false, true, false, false, false, true},
        {"2.01", 201, true, false, true, false, false, false, true},
        {"2.02", 202, true, false, true, true, false, false, true},
        {"2.23", 223, true, false, true, true, false, true, true},
        {"2.24", 224, true, false, false, true, false, true, true},
        {"2.50", 250, true, false, false, true, false, true, true},
        {"3.00", 300, true, true, false, true, false, true, true},
        {"3.01", 301, true, true, false, true, false, true, true},
        {"3.10", 310, true, true, false, true, true, true, true},
        {" 2.5", 250, true, false, false, true, false, true, true},
        {"3", 300, true, true, false, true, false, true, true},
        {"    ", 0, false, false, true, false, false, false, false},
        {"", 0, false, false, true, false, false, false, false},
        {"abcd", 0, false, false, true, false, false, false, false},
        {"2,50", 200, true, false, true, false, false, false, true},
        {"-2.5", -250, false, false, true, false, false, false, false},
        {"9999", 999900, true, true, false, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(c.hundredths, RevisionHundredths(c.text));
        EXPECT_EQ(c.second, IsSecondGeneration(c.text));
        EXPECT_EQ(c.third, IsThirdGeneration(c.text));
        EXPECT_EQ(c.bankOrder, NeedsBankOrderCheck(c.text));
        EXPECT_EQ(c.softwareWp, HasSoftwareWriteProtect(c.text));
        EXPECT_EQ(c.cdrom, AllowsCdromZone(c.text));
        EXPECT_EQ(c.blockFull, HasBlockFullCheck(c.text));
        EXPECT_EQ(c.listable, IsListableStatusText(c.text));
    }
}

}  // namespace
