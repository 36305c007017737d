#pragma once
// The dialogs' control tables: which control ids a skinned dialog has, the
// language key of each (the key that names it in the skin and language
// files), and its skin type.
#include <vector>

#include "afxwin.h"

// Skin types.
enum SkinType : int {
    SKIN_TEXT_ONLY = 0,
    SKIN_TITLE = 1,
    SKIN_BUTTON = 2,
    SKIN_STATIC = 3,
    SKIN_COMBO = 4,
    SKIN_PROGRESS = 5,
    SKIN_EDIT = 6,
    SKIN_SLIDER = 7,
    SKIN_LISTBOX = 8,
    SKIN_ICONLIST = 9,
    SKIN_GRIDHOST = 10,
    SKIN_PICTURE = 11,
};

// Section string ids: the names of the dialogs' sections in skin and language files.
enum : UINT {
    IDS_SECTION_LANG_INFO = 16000,
    IDS_SECTION_TRAY_MENU = 16001,
    IDS_SECTION_TOLLVANE = 16002,
    IDS_SECTION_LOGINOUT = 16003,
    IDS_SECTION_CHANGEPW = 16004,
    IDS_SECTION_FORMAT = 16005,
    IDS_SECTION_SKIN = 16006,
    IDS_SECTION_PREFERENCE = 16007,
    IDS_SECTION_DEVICE_SEL = 16008,
    IDS_SECTION_POPUP = 16009,
};

// One row of a dialog's control table.
struct SkinControlEntry {
    int nControlId;
    int nLanguageKeyId;
    int nSkinType;
};

// One skinned dialog: its section, its control ids and its first language key.
struct SkinSection {
    UINT nSectionId;
    const char* pszName;
    int nFirstId;
    int nLastId;
    int nFirstKey;
};

// The dialog of a section id (16002 to 16008), or null.
const SkinSection* FindSkinSection(UINT nSectionId);
// The skin type of a control id; 0 for ids no dialog lists.
int GetControlType(UINT nControlId);
// The table of a section: one row per control id in order. FALSE, with table
// untouched, for any other section id.
BOOL MakeControlTable(UINT nSectionId, std::vector<SkinControlEntry>& table);

// The main dialog's lock button labels from their one text: first before the
// first comma, second after it; without a comma, first is empty and second
// the whole text.
void SplitLockLabels(const CString& text, CString& second, CString& first);
