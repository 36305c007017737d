#pragma once
// Image files into bitmaps, parts of bitmaps, and window regions from bitmaps.
#include <memory>
#include <type_traits>

#include "afxwin.h"

// A bitmap with several holders: it is deleted when the last one lets go.
using SharedBitmap = std::shared_ptr<std::remove_pointer_t<HBITMAP>>;
// Takes over hBitmap; empty for a null handle.
SharedBitmap ShareBitmap(HBITMAP hBitmap);

// Loads a BMP, JPEG or GIF file and makes bitmap hold it (its old bitmap
// deleted); size gets the width and height. A plain BMP (uncompressed, rows
// bottom-up) is read here, every other file through the system's picture
// loader. False, with bitmap and size untouched, when the file cannot be read
// or holds no picture.
bool LoadImageFile(LPCTSTR lpszPath, CBitmap& bitmap, SIZE* size);

// The same for a plain BMP file only, without the picture loader: false, with
// bitmap and size untouched, for every other file.
bool LoadPlainBmpFile(LPCTSTR lpszPath, CBitmap& bitmap, SIZE* size);

// Makes target a new bitmap compatible with pDC holding the rectangle
// (left, top)-(right, bottom) of source; the target's old bitmap is deleted.
// FALSE, target untouched, when source holds no bitmap or the rectangle is empty.
BOOL CopyBitmapRect(CDC* pDC, CBitmap& target, CBitmap& source, int left, int top, int right, int bottom);

// The region of every pixel whose colour differs from crTransparent; size
// gets the bitmap's width and height. Null when the bitmap cannot be read.
HRGN CreateRegionFromBitmap(HBITMAP hBitmap, COLORREF crTransparent, SIZE* size);

// The region of every pixel that is not transparent, a pixel being
// transparent when each of its red, green and blue values lies between that
// of crLow and that plus crTolerance's (at most 255). Null for a null bitmap.
HRGN CreateRegionFromBitmapRange(HBITMAP hBitmap, COLORREF crLow, COLORREF crTolerance, SIZE* size);
