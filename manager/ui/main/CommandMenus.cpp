#include "CommandMenus.h"
#include "CommandIds.h"
#include "SkinIds.h"

#include <menu/newmenu.h>

#include <vector>

#include "Messages.h"
#include <skin/SkinFormat.h>
#include "SystemTray.h"
#include "TollvaneApp.h"
#include "resource.h"

namespace {

// The tray menu, top to bottom. A row without a text key is a separator.
struct CommandRow {
    UINT id;
    UINT textKey;
    int icon;  // bitmap resource, -1 for none
};
const CommandRow kRows[] = {
    {ID_APP_ABOUT, IDS_TRAY_ABOUT, IDB_TRAY_ABOUT},
    {0, 0, -1},
    {ID_SHOW, IDS_TRAY_SHOW, -1},
    {ID_HIDE, IDS_TRAY_HIDE, -1},
    {0, 0, -1},
    {ID_FORMAT, IDS_TRAY_FORMAT, IDB_TRAY_FORMAT},
    {ID_LOGINOUT, IDS_TRAY_LOGINOUT, IDB_TRAY_LOGINOUT},
    {ID_CHANGE_PASSWORD, IDS_TRAY_CHANGEPW, -1},
    {0, 0, -1},
    {ID_PREFERENCE, IDS_TRAY_PREFERENCE, -1},
    {ID_SKIN, IDS_TRAY_SKIN, IDB_TRAY_SKIN},
    {ID_LANGUAGE, IDS_TRAY_LANGUAGE, IDB_TRAY_LANGUAGE},
    {0, 0, -1},
    {ID_APP_EXIT, IDS_TRAY_EXIT, -1},
};
// The main window's own menu leaves out About, Exit and their separators.
const size_t kFirstWindowRow = 2;
const size_t kLastWindowRow = 11;

// The language submenu's background.
const COLORREF kLanguageMenuBack = RGB(0xC0, 0xC0, 0xC0);
// The row icons are drawn on magenta, as the language flags are.
const COLORREF kIconBack = RGB(255, 0, 255);

}  // namespace

void LoadLanguageFlags(CImageList& flags) {
    flags.DeleteImageList();
    flags.Create(IDB_LANGUAGE_FLAGS, 20, 1, kIconBack);
}

namespace {

// A row text as shown: a "%s" takes the program's name. A text with any
// other conversion is shown as written: a translator wrote it, and printf
// would read arguments that were never passed.
CString FormatRowText(const CString& text, LPCSTR appName) {
    if (text.Find("%s") < 0) return text;
    CString formatted;
    if (!SkinFormatText(formatted, text, appName)) return text;
    return formatted;
}

}  // namespace

BOOL LoadLanguageList(CTollvaneApp& app, std::vector<LanguageEntry>& entries, LanguageBox box) {
    const unsigned fault = app.LoadLanguageList(entries);
    if (fault == 0) {
        app.SetToldLanguageFault(0);
        return TRUE;
    }
    if (box == LanguageBox::kEvery || app.GetToldLanguageFault() != fault) {
        app.SetToldLanguageFault(fault);
        app.ShowMessage(fault, 0, MB_ICONERROR);
    }
    return FALSE;
}

void AddLanguageItems(CTollvaneApp& app, CNewMenu& menu, CImageList& flags,
                      const std::vector<LanguageEntry>& entries) {
    UINT position = 0;
    for (const LanguageEntry& entry : entries) {
        int index = 0;
        const int id = CTollvaneApp::GetLanguageMenuId(index, entry.wLangCode, entry.szLanguage);
        CString name;
        if (!id || !name.LoadString(id) || name.IsEmpty()) continue;
        UINT itemFlags = MF_BYPOSITION | MF_STRING;
        if (entry.wLangCode == app.GetLanguageCode()) itemFlags |= MF_DISABLED | MF_GRAYED;
        menu.AddODItemImage(position++, name, itemFlags, id, &flags, index);
    }
}

void AddCommandRows(CTollvaneApp& app, CNewMenu& menu, CImageList& flags, BOOL withAboutExit) {
    menu.SetMenuBackColor(kIconBack);
    const CString section(MAKEINTRESOURCEA(IDS_SECTION_TRAY_MENU));
    const CString appName = app.GetAppName();
    const size_t first = withAboutExit ? 0 : kFirstWindowRow;
    const size_t last = withAboutExit ? sizeof(kRows) / sizeof(kRows[0]) - 1 : kLastWindowRow;
    UINT position = 0;
    for (size_t i = first; i <= last; ++i) {
        const CommandRow& row = kRows[i];
        if (!row.textKey) {
            menu.AddODItemAt(position++, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr, -1);
            continue;
        }
        CString key;
        key.Format("%u", row.textKey);
        // A language without the row's text gives the English row the program carries.
        CString raw = app.GetLanguageText(app.GetLanguageCode(), section, key);
        if (raw.IsEmpty()) raw.LoadString(row.textKey);
        const CString text = FormatRowText(raw, appName);
        if (text.IsEmpty()) continue;
        if (row.id != ID_LANGUAGE) {
            menu.AddODItem(position++, text, MF_BYPOSITION | MF_STRING, row.id, row.icon);
            continue;
        }
        // The language row: a submenu of the installed language files. Without
        // them the row has nothing to offer; the rows after it stay.
        std::vector<LanguageEntry> entries;
        if (!LoadLanguageList(app, entries, LanguageBox::kOnce)) continue;
        CNewMenu* pLanguages = menu.AddODPopup(text);
        if (!pLanguages) continue;
        ++position;
        pLanguages->SetMenuBackColor(kLanguageMenuBack);
        AddLanguageItems(app, *pLanguages, flags, entries);
        menu.SetODItemText(text, text, row.icon);
    }
}
