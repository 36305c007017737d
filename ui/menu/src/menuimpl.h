#pragma once
// What the library's own files share and callers do not see.
#include "menu/options.h"

// Builds and registers the ten draw styles' themes and makes style 2 current.
void RegisterStandardMenuThemes();

class CNewMenu;
// The CNewMenu that wraps a menu handle, or null.
CNewMenu* NewMenuOf(HMENU hMenu);

// Fills the rectangle with the brush, its pattern starting at origin (device
// units of the DC), and leaves the DC's brush origin as it was.
void FillBrushFrom(HDC hDC, const RECT& rect, HBRUSH hBrush, POINT origin);
