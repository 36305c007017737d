#pragma once
// The menus that offer the main window's commands: the tray menu, the main
// window's context menu and the language menu of the skin's language button.
// They share their rows and their language list, so they are built here.
#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

#include "LanguageFiles.h"

class CNewMenu;
class CTollvaneApp;

// The language flags, bitmap 16539 in pictures 20 pixels wide on magenta;
// made anew for every menu that shows them.
void LoadLanguageFlags(CImageList& flags);

// When the language list cannot be had, a box says why: for a command that
// asks for the list (kEvery) each time; for the menus that only carry it
// (kOnce) once, until the list can be had again, so that a menu opened again
// and again does not repeat it.
enum class LanguageBox { kOnce, kEvery };

// The installed languages in catalogue order; FALSE, after the box, when the
// language folder or its catalogue cannot be had.
BOOL LoadLanguageList(CTollvaneApp& app, std::vector<LanguageEntry>& entries, LanguageBox box);

// One item per catalogue language that the menus know, in catalogue order,
// with its flag; the current language is grey.
void AddLanguageItems(CTollvaneApp& app, CNewMenu& menu, CImageList& flags,
                      const std::vector<LanguageEntry>& entries);

// The rows of the tray menu in their order, texts from the current language
// file or, where it has none, the program's English: all of them for the
// tray, without About, Exit and the separators beside them for the main
// window's context menu. A row without a text is left out, and so is the
// language row when the language list cannot be had (LanguageBox::kOnce);
// the rows after it, Exit among them, stay.
void AddCommandRows(CTollvaneApp& app, CNewMenu& menu, CImageList& flags, BOOL withAboutExit);
