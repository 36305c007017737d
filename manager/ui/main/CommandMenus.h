#pragma once
// The menus that offer the main window's commands: the tray menu, the main
// window's context menu and the language menu of the skin's language button.
// They share their rows and their language list, so they are built here.
#include <afxcmn.h>
#include <afxwin.h>

class CNewMenu;
class CTollvaneApp;

// The language flags, bitmap 16539 in pictures 20 pixels wide on magenta;
// made anew for every menu that shows them.
void LoadLanguageFlags(CImageList& flags);

// One item per catalogue language that the menus know, in catalogue order,
// with its flag; the current language is grey. FALSE, with nothing added,
// when the language folder or its catalogue cannot be had.
BOOL AddLanguageItems(CTollvaneApp& app, CNewMenu& menu, CImageList& flags);

// The rows of the tray menu in their order, texts from the current language
// file: all of them for the tray, without About, Exit and the separators
// beside them for the main window's context menu. A row without a text is
// left out. When the language list cannot be had, message 16512 is shown and
// the menu ends before the language row.
void AddCommandRows(CTollvaneApp& app, CNewMenu& menu, CImageList& flags, BOOL withAboutExit);
