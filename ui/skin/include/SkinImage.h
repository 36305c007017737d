#pragma once
// Bitmaps for skinned windows: loading image files and window regions made
// from a bitmap's non-transparent pixels.
#include "afxwin.h"

// Loads an image file into bitmap (which must hold none); its size in *size.
bool LoadImageFile(LPCTSTR path, CBitmap& bitmap, SIZE* size);

// The region of the pixels that differ from the transparent colour, in
// bitmap coordinates (null for no bitmap); the bitmap's size in *size.
HRGN CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent, SIZE* size);
