// The disk notices dressed from the shipped skin's POPUP section and the
// English texts, read the way the main dialog reads them, and shown at full size.
#include <gtest/gtest.h>

#include <skin/PopupNotify.h>
#include <skin/SkinImage.h>
#include <skin/SkinIni.h>
#include "qvtest/afxmsgbox.h"
#include "qvtest/capture.h"
#include "shipped_data.h"

using namespace shipped;

namespace {

// A popup that slides out of a taskbar at the bottom of the screen.
class BottomPopup : public CPopupNotify {
protected:
    // The bar is reported as the bottom 30 pixel rows over the full screen width, so the result
    // does not depend on the desktop the test runs on. On a 1024 x 768 screen it is {0, 738, 1024,
    // 768}.
    TaskbarInfo QueryTaskbar() const override {
        const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
        return {TRUE, TRUE, {0, h - 30, w, h}};
    }
};

CString Value(const char* key) {
    return ReadIniString("POPUP", key, "", SkinFile().c_str());
}

// An image file's rectangle: the first field names the file, then the rectangle.
bool ReadPicture(CString& value, CBitmap& out) {
    // The value is passed by reference and eaten from the front, first the file name, then the
    // rectangle. What is left in the caller's string starts with the field after the rectangle,
    // such as the key colour of Arrive.
    const CString file = NextToken(value);
    CBitmap whole;
    SIZE size;
    if (!LoadImageFile(GetFileDirectory(SkinFile().c_str()) + file, whole, &size)) return false;
    CRect r;
    ParseRect(r, value);
    CClientDC screen(nullptr);
    return CopyBitmapRect(&screen, out, whole, r.left, r.top, r.right, r.bottom) != FALSE;
}

// Face, size, then bold, italic, underline for the normal and the hover font, then two colours.
void ReadFont(CString value, CString& face, int& size, int& normal, int& hover, COLORREF& c1, COLORREF& c2) {
    face = NextToken(value);
    size = ParseInt(value);
    int styles[2] = {0, 0};
    // ParseBool has to run for every bit, also when the flag is 0, because the call itself moves
    // on to the next field. The flags 1,0,0,0,0,1 give 1 for the normal font and 4 for the hover
    // font.
    for (int& s : styles)
        for (int bit : {1, 2, 4})
            if (ParseBool(value)) s |= bit;
    normal = styles[0];
    hover = styles[1];
    c1 = ParseColor(value);
    c2 = ParseColor(value);
}

RECT ReadRect(const char* key) {
    CString value = Value(key);
    CRect r;
    ParseRect(r, value);
    return r;
}

CString Text(int key) {
    return static_cast<const char*>(
        ReadIniString("POPUP", std::to_string(key).c_str(), "", LanguageFile().c_str()));
}

TEST(ShippedPopup, BothNoticesComeUpShapedFromTheSkin) {
    qvtest::AfxRecordedBoxes boxes;
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "Notice owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                               nullptr, nullptr));
    BottomPopup popup;
    ASSERT_TRUE(popup.Create(&owner));
    popup.SetTextA(Text(16155), Text(16157));
    popup.SetTextB(Text(16156), Text(16158));

    CString arrive = Value("Arrive"), remove = Value("Remove"), close = Value("Close");
    CBitmap a, b, x;
    ASSERT_TRUE(ReadPicture(arrive, a));
    ASSERT_TRUE(ReadPicture(remove, b));
    ASSERT_TRUE(ReadPicture(close, x));
    // These can only be read once ReadPicture has taken the file and the rectangle off each
    // string.
    const COLORREF keyA = ParseColor(arrive), keyB = ParseColor(remove);
    // Declarators are initialised from left to right, so the four calls take the fields in the
    // order of the names. As arguments of one call their order would not be fixed.
    const int xA = ParseInt(close), yA = ParseInt(close), xB = ParseInt(close), yB = ParseInt(close);
    ASSERT_TRUE(popup.SetSkinBitmap(&a, &b, keyA, keyB));
    ASSERT_TRUE(popup.SetCloseButton(&x, xA, yA, xB, yB, ParseColor(close)));
    CString face;
    int size, normal, hover;
    COLORREF c1, c2;
    ReadFont(Value("16153"), face, size, normal, hover, c1, c2);
    popup.SetTextFont(face, size, normal, hover);
    popup.SetTextColors(c1, c2);
    ReadFont(Value("16154"), face, size, normal, hover, c1, c2);
    popup.SetTitleFont(face, size, normal, hover);
    popup.SetTitleColors(c1, c2);
    popup.SetTextRect(TRUE, ReadRect("16155"));
    popup.SetTextRect(FALSE, ReadRect("16156"));
    popup.SetTitleRect(TRUE, ReadRect("16157"));
    popup.SetTitleRect(FALSE, ReadRect("16158"));

    SIZE shape;
    CRgn regionA;
    // Only the arrival picture gives a region, and both notices are compared with it. Attach makes
    // regionA the owner of the handle, which it deletes at the end.
    regionA.Attach(CreateRegionFromBitmap(a, keyA, &shape));
    for (BOOL useA : {TRUE, FALSE}) {
        const char* what = useA ? "arrival" : "removal";
        popup.SetAppearance(useA);
        popup.Show(500, 3000, 200);
        // SendMessage runs the timer step at once, so no message loop or real waiting is needed.
        // The limit of 400 steps ends the loop if the popup never gets to kWaiting, and the
        // assertion after it then reports that.
        for (int i = 0; i < 400 && popup.GetState() != CPopupNotify::kWaiting; ++i)
            popup.SendMessage(WM_TIMER, CPopupNotify::kTimerShow, 0);
        ASSERT_EQ(CPopupNotify::kWaiting, popup.GetState()) << what;
        CRect r;
        popup.GetWindowRect(&r);
        EXPECT_EQ(shape.cx, r.Width()) << what;
        EXPECT_EQ(shape.cy, r.Height()) << what;
        CRgn actual;
        // GetWindowRgn copies into a region that must already exist, hence the empty one.
        actual.CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(ERROR, popup.GetWindowRgn(actual));
        EXPECT_TRUE(::EqualRgn(regionA, actual)) << what << ": the window keeps the notices' one shape";
        // Paints now, since no message loop would deliver the pending paint before the screenshot.
        popup.UpdateWindow();
        qvtest::SaveScreenshot(popup.m_hWnd, ScreenshotName(std::string("popup_") + what));
        popup.Hide();
    }
    EXPECT_EQ(0u, boxes.Count());
    popup.DestroyWindow();
    owner.DestroyWindow();
}

}  // namespace
