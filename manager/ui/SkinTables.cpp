/*
 * Holds the control tables of the skinned dialogs as constant data and finds one by its section
 * id. Row derives each control's language key from its id, and Table joins a section's rows with
 * the frame styles and flags of the dialog. kTables gathers the results for FindManagerSkinTable
 * to search. Nothing here changes at run time, so callers may keep the pointer they get.
 */
#include "SkinTables.h"

namespace {

// The caption and frame styles a skinned dialog drops: the main dialog has a
// minimise box besides.
const DWORD kMainFrameStyles = 0x00CA0080;
const DWORD kDialogFrameStyles = 0x00C80088;

// A row whose language key is the section's first key plus the control's
// place in the section.
constexpr SkinControlEntry Row(int firstId, int firstKey, int id, int type,
                               unsigned flags = SKIN_ENTRY_PLAIN) {
    // Id 207 in the main section gives 16030 + (207 - 200) = 16037, so renumbering a control also
    // changes the text it asks for.
    return {id, firstKey + (id - firstId), type, flags};
}

// The ## drops the comma when a row passes no flags, so that Row falls back to SKIN_ENTRY_PLAIN.
#define MAIN(id, type, ...) Row(200, 16030, id, type, ##__VA_ARGS__)
const SkinControlEntry kMainRows[] = {
    MAIN(200, SKIN_TITLE),
    MAIN(201, SKIN_BUTTON),  // minimise
    MAIN(202, SKIN_BUTTON),
    MAIN(203, SKIN_BUTTON),
    MAIN(204, SKIN_BUTTON),
    MAIN(205, SKIN_BUTTON),
    MAIN(206, SKIN_BUTTON),
    MAIN(207, SKIN_BUTTON, SKIN_ENTRY_LOCK_LABELS),
    MAIN(208, SKIN_SLIDER),
    MAIN(209, SKIN_PROGRESS),
    MAIN(210, SKIN_STATIC, SKIN_ENTRY_FIGURE),  // total disk
    MAIN(211, SKIN_STATIC, SKIN_ENTRY_FIGURE),  // free disk
};
#undef MAIN

// Ids 220 to 229 fill this section: 230 already belongs to the change password table.
#define LOGIN(id, type, ...) Row(220, 16050, id, type, ##__VA_ARGS__)
const SkinControlEntry kLogInOutRows[] = {
    LOGIN(220, SKIN_TITLE),  LOGIN(221, SKIN_BUTTON), LOGIN(222, SKIN_ICONLIST),
    LOGIN(223, SKIN_STATIC), LOGIN(224, SKIN_STATIC), LOGIN(225, SKIN_EDIT, SKIN_ENTRY_PASSWORD),
    LOGIN(226, SKIN_EDIT),   LOGIN(227, SKIN_BUTTON), LOGIN(228, SKIN_BUTTON),
    LOGIN(229, SKIN_BUTTON),
};
#undef LOGIN

#define CHANGEPW(id, type, ...) Row(230, 16070, id, type, ##__VA_ARGS__)
// From 232 on the rows match, in number and order, the controls CChangePasswordDlg hands to
// StartSkin; 240 is thus the hint, the one edit without the password flag.
const SkinControlEntry kChangePasswordRows[] = {
    CHANGEPW(230, SKIN_TITLE),
    CHANGEPW(231, SKIN_BUTTON),
    CHANGEPW(232, SKIN_ICONLIST),
    CHANGEPW(233, SKIN_STATIC),
    CHANGEPW(234, SKIN_STATIC),
    CHANGEPW(235, SKIN_STATIC),
    CHANGEPW(236, SKIN_STATIC),
    CHANGEPW(237, SKIN_EDIT, SKIN_ENTRY_PASSWORD),
    CHANGEPW(238, SKIN_EDIT, SKIN_ENTRY_PASSWORD),
    CHANGEPW(239, SKIN_EDIT, SKIN_ENTRY_PASSWORD),
    CHANGEPW(240, SKIN_EDIT),
    CHANGEPW(241, SKIN_BUTTON),
    CHANGEPW(242, SKIN_BUTTON),
};
#undef CHANGEPW

// 261 to 274 are the property grid's texts: they take a language text only.
#define FORMAT(id, type) Row(250, 16090, id, type)
// The keys run from 16090 to 16114. Id 280 would compute 16120, the skin chooser's first key, so
// this section can grow no further than 279.
const SkinControlEntry kFormatRows[] = {
    FORMAT(250, SKIN_TITLE),     FORMAT(251, SKIN_BUTTON),    FORMAT(252, SKIN_STATIC),
    FORMAT(253, SKIN_COMBO),     FORMAT(254, SKIN_STATIC),    FORMAT(255, SKIN_BUTTON),
    FORMAT(256, SKIN_BUTTON),    FORMAT(257, SKIN_SLIDER),    FORMAT(258, SKIN_GRIDHOST),
    FORMAT(259, SKIN_BUTTON),    FORMAT(260, SKIN_BUTTON),    FORMAT(261, SKIN_TEXT_ONLY),
    FORMAT(262, SKIN_TEXT_ONLY), FORMAT(263, SKIN_TEXT_ONLY), FORMAT(264, SKIN_TEXT_ONLY),
    FORMAT(265, SKIN_TEXT_ONLY), FORMAT(266, SKIN_TEXT_ONLY), FORMAT(267, SKIN_TEXT_ONLY),
    FORMAT(268, SKIN_TEXT_ONLY), FORMAT(269, SKIN_TEXT_ONLY), FORMAT(270, SKIN_TEXT_ONLY),
    FORMAT(271, SKIN_TEXT_ONLY), FORMAT(272, SKIN_TEXT_ONLY), FORMAT(273, SKIN_TEXT_ONLY),
    FORMAT(274, SKIN_TEXT_ONLY),
};
#undef FORMAT

#define CHOOSER(id, type) Row(280, 16120, id, type)
const SkinControlEntry kSkinChooserRows[] = {
    CHOOSER(280, SKIN_TITLE),   CHOOSER(281, SKIN_BUTTON), CHOOSER(282, SKIN_LISTBOX),
    CHOOSER(283, SKIN_PICTURE), CHOOSER(284, SKIN_EDIT),   CHOOSER(285, SKIN_BUTTON),
    CHOOSER(286, SKIN_BUTTON),
};
#undef CHOOSER

#define PREF(id, type) Row(290, 16130, id, type)
const SkinControlEntry kPreferenceRows[] = {
    PREF(290, SKIN_TITLE),  PREF(291, SKIN_BUTTON), PREF(292, SKIN_BUTTON), PREF(293, SKIN_BUTTON),
    PREF(294, SKIN_BUTTON), PREF(295, SKIN_BUTTON), PREF(296, SKIN_BUTTON), PREF(297, SKIN_BUTTON),
};
#undef PREF

const SkinControlEntry kSelectDeviceRows[] = {
    Row(300, 16140, 300, SKIN_TITLE),
    Row(300, 16140, 301, SKIN_BUTTON),
    Row(300, 16140, 302, SKIN_ICONLIST),
};

template <size_t N>
constexpr SkinDialogTable Table(UINT sectionId, DWORD frameStyles, unsigned flags,
                                const SkinControlEntry (&rows)[N]) {
    // N is deduced from the array, so the stored count follows when a row is added or removed.
    return {sectionId, frameStyles, flags, rows, static_cast<int>(N)};
}

// A section's table is found only when it is listed here.
const SkinDialogTable kTables[] = {
    Table(IDS_SECTION_TOLLVANE, kMainFrameStyles, SKIN_TABLE_CAPTION_FROM_TITLE, kMainRows),
    Table(IDS_SECTION_LOGINOUT, kDialogFrameStyles, SKIN_TABLE_PLAIN, kLogInOutRows),
    Table(IDS_SECTION_CHANGEPW, kDialogFrameStyles, SKIN_TABLE_PLAIN, kChangePasswordRows),
    Table(IDS_SECTION_FORMAT, kDialogFrameStyles, SKIN_TABLE_PLAIN, kFormatRows),
    Table(IDS_SECTION_SKIN, kDialogFrameStyles, SKIN_TABLE_PLAIN, kSkinChooserRows),
    Table(IDS_SECTION_PREFERENCE, kDialogFrameStyles, SKIN_TABLE_PLAIN, kPreferenceRows),
    Table(IDS_SECTION_DEVICE_SEL, kDialogFrameStyles, SKIN_TABLE_PLAIN, kSelectDeviceRows),
};

}  // namespace

const SkinDialogTable* FindManagerSkinTable(UINT nSectionId) {
    // The loop takes a reference because the address returned must be that of the entry in
    // kTables, not of a copy that ends with the loop.
    for (const SkinDialogTable& table : kTables)
        if (table.nSectionId == nSectionId) return &table;
    return nullptr;
}
