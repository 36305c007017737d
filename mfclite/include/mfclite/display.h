#pragma once
// Facts about the screen that drawing code converts with.
#include <windows.h>

// The screen's vertical resolution in pixels per logical inch (LOGPIXELSY of
// the screen DC), read at the first call and kept: point sizes become pixel
// heights with it, and it does not change while a program runs.
int AfxGetPixelsPerInchY();
