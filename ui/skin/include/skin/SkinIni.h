#pragma once
// Reading skin files: INI access and the field parsers of a skin entry.
//
// An entry is a comma-separated list of fields. NextToken cuts one field off
// the front; a value with fewer fields than its entry reads its last field
// again for every missing one, and an empty field is not split off (the rest
// of the value is read whole from there on).
#include "afxwin.h"

// The value of a key (2,048 bytes at most); defaultText when the key is absent.
CString ReadIniString(const CString& section, const CString& key, const CString& defaultText,
                      const CString& file);
BOOL WriteIniString(const CString& section, const CString& key, const CString& value, const CString& file);
// The names of every section; TRUE when there is at least one.
BOOL ReadIniKeyList(CStringArray& list, const CString& file);
// The key names of one section; TRUE when there is at least one.
BOOL ReadIniSectionKeys(const CString& section, CStringArray& list, const CString& file);

// The longest value a field is cut from; the rest is dropped.
const int kSkinValueMax = 255;

// The next field of value; value keeps the rest, trimmed (the field is not).
CString NextToken(CString& value);
// Leading decimal digits with an optional sign; 0 when none.
int ParseInt(CString& value);
BOOL ParseBool(CString& value);
// RRGGBB in hexadecimal; black when malformed.
COLORREF ParseColor(CString& value);
// L, C, R (any case): 0, 1, 2; anything else 0.
int ParseAlign(CString& value);
// N, C, R (any case): 1, 2, 4; anything else 1.
int ParseAlign2(CString& value);
// x, y, w, h: the rectangle (x, y)-(x + w, y + h).
void ParseRect(CRect& rect, CString& value);

// The folder of a file's full path, ending in exactly one backslash; empty
// for a bare file name (its files are then looked for beside it).
CString GetFileDirectory(const CString& path);
