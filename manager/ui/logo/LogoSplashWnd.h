#pragma once
// The logo splash: a borderless window with the logo picture, centred over its
// owner for a given time, gone early at the first key or click anywhere in the
// program (that key or click goes no further). At most one exists at a time.
#include <afxwin.h>

#include "Picture.h"

class CLogoSplashWnd : public CWnd {
public:
    // The start-up allows the splash (the command line may say no).
    static void EnableSplash(BOOL bEnable = TRUE);
    // TRUE when the window is shown; FALSE when not allowed, already shown, or
    // the picture or the window could not be made.
    static BOOL ShowSplash(CWnd* pParent, LPCSTR picturePath, UINT milliseconds);
    // Whether the start allowed the splash. A plain BMP picture that the start
    // read ahead (PreloadPictures) is taken instead of reading the file.
    static BOOL IsEnabled() { return enabled; }
    // Called first for every message the program's loops fetch: TRUE when the
    // message closed the splash and is consumed.
    static BOOL PreTranslateAppMessage(MSG* pMsg);
    static void HideSplash();
    // The splash shown now, or null.
    static CLogoSplashWnd* GetCurrent() { return current; }

    // The logo's width and height in pixels.
    CSize GetPictureSize() const;

protected:
    CLogoSplashWnd() = default;
    ~CLogoSplashWnd() override;
    void PostNcDestroy() override;

    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    // Back over its owner (topmost where the owner is).
    void StayInFront();
    DECLARE_MESSAGE_MAP()

    // A plain BMP logo is drawn from a bitmap made without the picture loader
    // (and the COM it starts); any other file goes through the picture.
    CBitmap bitmap;
    CSize bitmapSize;
    CPicture picture;

private:
    static BOOL enabled;
    static CLogoSplashWnd* current;
};
