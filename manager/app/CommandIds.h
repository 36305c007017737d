#pragma once
// The main window's commands: the rows of the tray menu and the main window's
// context menu send them, and the window handles them like its own menu
// commands. Ids with no resource of their own.
#include <windows.h>

enum : UINT {
    ID_SHOW = 33032,
    ID_HIDE = 33033,
    ID_PREFERENCE = 33034,
    ID_SKIN = 33035,
    // The language row opens a submenu; it sends nothing itself.
    ID_LANGUAGE = 33036,
    ID_CHANGE_PASSWORD = 33037,
    ID_FORMAT = 33038,
    ID_LOGINOUT = 33039,
    ID_EXIT = 33040,

    // The language commands: ID_LANGUAGE_BASE + the language code, for the
    // codes the menus know.
    ID_LANGUAGE_BASE = 33000,
    ID_LANGUAGE_FIRST = 34025,
    ID_LANGUAGE_LAST = 36084,

    // The system menu's about row.
    IDM_ABOUTBOX = 16,
};
