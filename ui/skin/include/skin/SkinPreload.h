#pragma once
// The pictures a window shows as it is made, read ahead on a thread of their
// own while the program goes on to make it: a plain BMP picture (the logo
// that greets from the window's creation), then the entries of the window's
// skin table, the image of every button and progress entry and the background
// that the section's "main" names, with the window region its transparent
// colour cuts, each read as its reader reads it. The readers take what was
// read (waiting for it if it has not been read yet) instead of reading the
// file again, and the program lets the rest go once the window has its skin
// (EndPreloadedPictures). What the readers read and report does not change:
// the skin load takes an entry only of the same file and section, and a
// picture only of the same file (and colour); a file the thread could not
// read, the reader reads, faults and all.
#include <skin/SkinControlTable.h>

#include "afxwin.h"

// Starts reading the plain BMP file (none for an empty path), then the
// entries and images of the table's section of the skin file (none without a
// table or path); a read still under way, or left over, is dropped first.
void PreloadPictures(const CString& strPlainBmp, const CString& strSkinPath, const SkinDialogTable* pTable);

// The plain BMP file (LoadPlainBmpFile) into bitmap, with its size; false
// when none was read for the path. Waits for that picture only.
bool TakePreloadedPlainBmp(const CString& strPath, CBitmap& bitmap, SIZE* size);

// The entry image file (LoadImageFile), handed over; null when none was read
// for the path.
HBITMAP TakePreloadedSkinImage(const CString& strPath);

// The entry under key of the section of the skin file (ReadIniString, as
// read: "" for a missing one); false when none was read for that file,
// section and key.
bool TakePreloadedSkinValue(const CString& strSkinPath, const CString& strSection, const CString& strKey,
                            CString& strValue);

// The background file (LoadImageA from the file) and the region its
// transparent colour gives (CreateRegionFromBitmap, with the size), handed
// over; false when none was read for the path and colour.
struct SkinPreloadedBackground {
    HBITMAP hBitmap = nullptr;
    HRGN hRegion = nullptr;
    SIZE size = {0, 0};
};
bool TakePreloadedSkinBackground(const CString& strPath, COLORREF crTransparent,
                                 SkinPreloadedBackground& background);

// Waits for a read under way and deletes what no load took.
void EndPreloadedPictures();
