#pragma once
// The text of a message box made to fit the screen. The system's box grows
// with its text: a run of characters without a blank is never broken, so a
// long file name or a language value without spaces gives a box wider than
// the screen, and many lines give one taller than it. Every box of the
// programs shows its text through this function (see AfxShowMessageBox).
#include "mfclite/str.h"

// The text as a box that fits the screen's work area shows it: a run without
// a blank that is wider than a line of the box is broken where it reaches the
// line's end (after a separator such as a backslash or a dot when one is
// near), and past the lines that fit on the screen the line breaks become
// blanks. Every character of the text stays, in its order.
CString AfxFitBoxText(LPCSTR text);
