#pragma once
// One picture (BMP, JPEG, GIF and whatever else the system's OLE picture
// loader reads) from a file or a buffer: drawn into a DC, saved back to a
// file. Failures are told in boxes captioned "CPicture Error".
#include <afxwin.h>
#include <ole2.h>
#include <olectl.h>

class CPicture {
public:
    CPicture();
    virtual ~CPicture();

    // 1 when a picture was loaded and can be drawn, else 0 (a file that cannot
    // be opened, or a picture that cannot be drawn, says so in a box; a file
    // that is no picture fails quietly).
    BOOL LoadFromFile(LPCSTR path);
    // 1 once the loader ran on the data (look at GetPicture for its result);
    // 0 when the memory or the stream could not be made or the loader is missing.
    BOOL LoadFromBuffer(const BYTE* data, int bytes);
    // The whole picture stretched into rect. Shows no box: paint code calls it.
    BOOL Render(CDC* pDC, LPCRECT rect);
    // At (x, y): baseWidth + scaleX times the picture's width in the DC's
    // pixels, and the same for the height.
    BOOL RenderScaled(CDC* pDC, int x, int y, int baseWidth, int baseHeight, int scaleX, int scaleY);
    // Bitmap resource bitmapId copied 1:1 to (x, y).
    BOOL DrawBitmapResource(CDC* pDC, UINT bitmapId, int x, int y);
    // The picture's data as the loader keeps them, written to path.
    BOOL SaveAsBitmap(LPCSTR path);
    // Width and height in the DC's pixels (96 per inch when it prints).
    BOOL UpdateSizeOnDC(CDC* pDC);
    void FreePicture();

    IPicture* GetPicture() const { return picture; }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // Bytes of the data last loaded from a file.
    int GetSize() const { return size; }

    // The loader's own extents, in HIMETRIC units (0 without a picture).
    CSize GetHimetricSize() const;

    static const char kErrorCaption[];

private:
    BOOL CanRender();
    CPicture(const CPicture&) = delete;
    CPicture& operator=(const CPicture&) = delete;

    IPicture* picture = nullptr;
    int height = 0;
    int size = 0;
    int width = 0;
};
