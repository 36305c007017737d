#pragma once
// Formatting with a format text that a translator or a skin author wrote.
//
// A format text is used only when it holds exactly one conversion of the
// kind the value needs (plus any number of "%%"); anything else, such as a
// "%s" given an int or a second conversion, would read arguments that were
// never passed. The functions return FALSE then and leave out alone, so that
// the caller shows its fallback text.
#include "afxwin.h"

// d, i or u.
BOOL SkinFormatInt(CString& out, LPCTSTR lpszFormat, int nValue);
// f, e or g; an s takes the value as "%.2f" text.
BOOL SkinFormatDouble(CString& out, LPCTSTR lpszFormat, double dValue);
// s.
BOOL SkinFormatText(CString& out, LPCTSTR lpszFormat, LPCTSTR lpszText);
