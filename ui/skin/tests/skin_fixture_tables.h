#pragma once
// The control tables of the test templates (skin_dialog_test.rc), one per
// fixture section. The section ids are string ids: skin_fixture_strings.rc
// names the sections and gives the default texts of the main fixture.
#include <skin/SkinControlTable.h>

enum FixtureSection : UINT {
    FIXTURE_MAIN = 16002,
    FIXTURE_LOGIN = 16003,
    FIXTURE_PASSWORD = 16004,
    FIXTURE_FORM = 16005,
    FIXTURE_CHOOSER = 16006,
    FIXTURE_OPTIONS = 16007,
};

// The fixture table of a section; null for any other id.
const SkinDialogTable* FixtureTable(UINT section);
// The skin type of a control id in any fixture table; 0 for ids none lists.
int FixtureControlType(int controlId);
