#include <skin/SkinControlTable.h>

namespace {

const SkinSection kSections[] = {
    {IDS_SECTION_TOLLVANE, "TOLLVANE", 200, 211, 16030},
    {IDS_SECTION_LOGINOUT, "LOGINOUT", 220, 229, 16050},
    {IDS_SECTION_CHANGEPW, "CHANGEPW", 230, 242, 16070},
    {IDS_SECTION_FORMAT, "FORMAT", 250, 274, 16090},
    {IDS_SECTION_SKIN, "SKIN", 280, 286, 16120},
    {IDS_SECTION_PREFERENCE, "PREFERENCE", 290, 297, 16130},
    {IDS_SECTION_DEVICE_SEL, "DEVICE_SEL", 300, 302, 16140},
};

struct TypeRun {
    int nFirstId;
    int nLastId;
    int nType;
};

// Control ids by skin type; ids not listed take only a text.
const TypeRun kTypes[] = {
    // TOLLVANE
    {200, 200, SKIN_TITLE},
    {201, 207, SKIN_BUTTON},
    {208, 208, SKIN_SLIDER},
    {209, 209, SKIN_PROGRESS},
    {210, 211, SKIN_STATIC},
    // LOGINOUT
    {220, 220, SKIN_TITLE},
    {221, 221, SKIN_BUTTON},
    {222, 222, SKIN_ICONLIST},
    {223, 224, SKIN_STATIC},
    {225, 226, SKIN_EDIT},
    {227, 229, SKIN_BUTTON},
    // CHANGEPW
    {230, 230, SKIN_TITLE},
    {231, 231, SKIN_BUTTON},
    {232, 232, SKIN_ICONLIST},
    {233, 236, SKIN_STATIC},
    {237, 240, SKIN_EDIT},
    {241, 242, SKIN_BUTTON},
    // FORMAT (261 to 274 take texts only)
    {250, 250, SKIN_TITLE},
    {251, 251, SKIN_BUTTON},
    {252, 252, SKIN_STATIC},
    {253, 253, SKIN_COMBO},
    {254, 254, SKIN_STATIC},
    {255, 256, SKIN_BUTTON},
    {257, 257, SKIN_SLIDER},
    {258, 258, SKIN_GRIDHOST},
    {259, 260, SKIN_BUTTON},
    // SKIN
    {280, 280, SKIN_TITLE},
    {281, 281, SKIN_BUTTON},
    {282, 282, SKIN_LISTBOX},
    {283, 283, SKIN_PICTURE},
    {284, 284, SKIN_EDIT},
    {285, 286, SKIN_BUTTON},
    // PREFERENCE
    {290, 290, SKIN_TITLE},
    {291, 297, SKIN_BUTTON},
    // DEVICE_SEL
    {300, 300, SKIN_TITLE},
    {301, 301, SKIN_BUTTON},
    {302, 302, SKIN_ICONLIST},
};

}  // namespace

const SkinSection* FindSkinSection(UINT nSectionId) {
    for (const SkinSection& s : kSections)
        if (s.nSectionId == nSectionId) return &s;
    return nullptr;
}

int GetControlType(UINT nControlId) {
    for (const TypeRun& run : kTypes)
        if (static_cast<int>(nControlId) >= run.nFirstId && static_cast<int>(nControlId) <= run.nLastId)
            return run.nType;
    return SKIN_TEXT_ONLY;
}

BOOL MakeControlTable(UINT nSectionId, std::vector<SkinControlEntry>& table) {
    const SkinSection* pSection = FindSkinSection(nSectionId);
    if (pSection == nullptr) return FALSE;
    table.clear();
    for (int id = pSection->nFirstId; id <= pSection->nLastId; ++id)
        table.push_back(
            {id, pSection->nFirstKey + (id - pSection->nFirstId), GetControlType(static_cast<UINT>(id))});
    return TRUE;
}

void SplitLockLabels(const CString& text, CString& second, CString& first) {
    const int comma = text.Find(',');
    if (comma < 0) {
        first.Empty();
        second = text;
        return;
    }
    first = text.Left(comma);
    second = text.Mid(comma + 1);
}
