#pragma once
// A dialog's skin images read ahead, on a thread of their own, while the
// program goes on to make the dialog: the image of every button and progress
// entry of the dialog's table and the background that the section's "main"
// names, with the window region its transparent colour cuts, each read as the
// skin load reads it. The dialog's skin load takes what was read (waiting for
// the thread if it has not ended) instead of reading the file again, and the
// program lets the rest go once the dialog has its skin (EndSkinPreload).
// What the load reads and reports does not change: it still reads every
// entry itself, and takes a picture only for the same file (and colour); a
// file the thread could not read, the load reads, faults and all.
#include <skin/SkinControlTable.h>

#include "afxwin.h"

// Starts reading the images of the table's section of the skin file; a read
// still under way, or left over, is dropped first.
void PreloadSkinImages(const CString& strSkinPath, const SkinDialogTable& table);

// The entry image file (LoadImageFile), handed over; null when none was read
// for the path.
HBITMAP TakePreloadedSkinImage(const CString& strPath);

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
void EndSkinPreload();
