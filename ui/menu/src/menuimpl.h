#pragma once
// What the library's own files share and callers do not see.
#include "menu/options.h"

// Builds and registers the ten draw styles' themes and makes style 2 current.
void RegisterStandardMenuThemes();

class CNewMenu;
// The CNewMenu that wraps a menu handle, or null.
CNewMenu* NewMenuOf(HMENU hMenu);
