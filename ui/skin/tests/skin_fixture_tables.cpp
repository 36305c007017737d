/*
 * Expands a compact description of each test dialog into the row tables that the skin code reads.
 * Dialogs() builds them all on its first call and keeps them in a static, and both lookups search
 * that one list. Pointers from FixtureTable() therefore stay valid between calls.
 */
#include "skin_fixture_tables.h"

#include <vector>

namespace {

struct FixtureDialog {
    UINT section;
    int firstId;
    int firstKey;
    std::vector<int> types;  // one per row, in id order
    DWORD frameStyles;
    unsigned tableFlags;
    std::vector<std::pair<int, unsigned>> flagged;  // control id, row flags
    std::vector<SkinControlEntry> rows;
    // Points into rows of the same object, so rows must not grow once this is set.
    SkinDialogTable table;
};

const DWORD kMainFrame = 0x00CA0080;  // with a minimise box
const DWORD kFrame = 0x00C80088;

std::vector<FixtureDialog>& Dialogs() {
    static std::vector<FixtureDialog> dialogs = [] {
        std::vector<FixtureDialog> d = {
            {FIXTURE_MAIN,
             200,
             16030,
             {1, 2, 2, 2, 2, 2, 2, 2, 7, 5, 3, 3},
             kMainFrame,
             SKIN_TABLE_CAPTION_FROM_TITLE,
             {{207, SKIN_ENTRY_LOCK_LABELS}, {210, SKIN_ENTRY_FIGURE}, {211, SKIN_ENTRY_FIGURE}},
             {},
             {}},
            {FIXTURE_LOGIN,
             220,
             16050,
             {1, 2, 9, 3, 3, 6, 6, 2, 2, 2},
             kFrame,
             0,
             {{225, SKIN_ENTRY_PASSWORD}},
             {},
             {}},
            {FIXTURE_PASSWORD,
             230,
             16070,
             {1, 2, 9, 3, 3, 3, 3, 6, 6, 6, 6, 2, 2},
             kFrame,
             0,
             {{237, SKIN_ENTRY_PASSWORD}, {238, SKIN_ENTRY_PASSWORD}, {239, SKIN_ENTRY_PASSWORD}},
             {},
             {}},
            {FIXTURE_FORM, 250, 16090, {1, 2, 3, 4, 3, 2, 2, 7, 10, 2, 2, 0, 0}, kFrame, 0, {}, {}, {}},
            {FIXTURE_CHOOSER, 280, 16120, {1, 2, 8, 11, 6, 2, 2}, kFrame, 0, {}, {}, {}},
            {FIXTURE_OPTIONS, 290, 16130, {1, 2, 2, 2, 2, 2, 2, 2}, kFrame, 0, {}, {}, {}},
        };
        // The rows are filled here, after the list has copied its initialisers, and by reference;
        // otherwise the table would point into a temporary's rows.
        for (FixtureDialog& dialog : d) {
            for (size_t i = 0; i < dialog.types.size(); ++i) {
                const int id = dialog.firstId + static_cast<int>(i);
                unsigned flags = 0;
                for (const auto& f : dialog.flagged)
                    if (f.first == id) flags = f.second;
                // Ids and keys rise together. In the main fixture i = 7 gives id 207, key 16037,
                // type 2 and the lock label flag; ids not in flagged get 0.
                dialog.rows.push_back({id, dialog.firstKey + static_cast<int>(i), dialog.types[i], flags});
            }
            dialog.table = {dialog.section, dialog.frameStyles, dialog.tableFlags, dialog.rows.data(),
                            static_cast<int>(dialog.rows.size())};
        }
        // Returning the vector by move or elision keeps the element buffers, so the row pointers
        // survive.
        return d;
    }();
    return dialogs;
}

}  // namespace

const SkinDialogTable* FixtureTable(UINT section) {
    // Iterating by reference matters, as the address of the element's table is handed out.
    for (const FixtureDialog& dialog : Dialogs())
        if (dialog.section == section) return &dialog.table;
    return nullptr;
}

int FixtureControlType(int controlId) {
    // The id ranges of the fixtures do not overlap, so the first match is the only one.
    for (const FixtureDialog& dialog : Dialogs())
        for (const SkinControlEntry& row : dialog.rows)
            if (row.nControlId == controlId) return row.nSkinType;
    return SKIN_TEXT_ONLY;
}
