// Every skinned control in its skinned look, in one window for people to judge.
#include <skin/IconListBox.h>
#include <skin/SkinButton.h>
#include <skin/SkinEdit.h>
#include <skin/SkinImage.h>
#include <skin/SkinListBox.h>
#include <skin/SkinPicture.h>
#include <skin/SkinProgress.h>
#include <skin/SkinStatic.h>
#include "skin_fixture.h"

namespace {

using namespace skintest;
using Gallery = HostTest;

TEST_F(Gallery, EveryControlInItsSkinnedLook) {
    // A four-frame strip with a clearly different look per state.
    CBitmap strip;
    // Four frames of 80 x 24 side by side make a bitmap 320 wide, which is the rectangle each
    // button is given below. A change of the frame size has to be made in both places and in the
    // button size.
    MakeStrip(strip, {RGB(70, 110, 180), RGB(30, 60, 120), RGB(110, 160, 230), RGB(170, 170, 170)}, 80, 24);
    CSkinCommandButton buttons[4];
    const UINT ids[4] = {IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTON3, IDC_BUTTON4};
    for (int i = 0; i < 4; ++i) {
        Bind(buttons[i], ids[i]);
        // A step of 86 leaves 6 pixels between buttons 80 wide: they start at 6, 92, 178 and 264.
        Size(buttons[i], 6 + i * 86, 6, 80, 24);
        buttons[i].SetBitmapStrip(CRect(0, 0, 320, 24), &strip);
        buttons[i].SetTextColor(RGB(255, 255, 255));
        buttons[i].SetFont(9, "Arial", DEFAULT_CHARSET);
        buttons[i].SetBold(TRUE);
        buttons[i].SetTextAlign(1);
        buttons[i].SetShowText(TRUE);
        buttons[i].SetSkinned(TRUE);
    }
    ASSERT_TRUE(qvtest::BringToFront(dlg_.m_hWnd));
    // The message is sent directly, so the look does not depend on where the real mouse is. The
    // ReleaseCapture at the end gives up any mouse capture still held by then.
    buttons[1].SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));  // hover
    buttons[2].SetToggleMode(TRUE);
    buttons[2].SetCheck(TRUE);  // pressed
    buttons[3].EnableWindow(FALSE);

    CSkinStatic text;
    Bind(text, IDC_STATIC_TEXT);
    text.SetFont(10, "Arial", DEFAULT_CHARSET);
    text.EnableWindow(FALSE);

    CSkinEdit edit;
    Bind(edit, IDC_MULTI_EDIT);
    edit.SetBkColor(RGB(255, 250, 230));
    edit.SetTextColor(RGB(0, 0, 120));
    edit.SetText("First line\r\nSecond line\r\nThird line\r\nFourth line\r\nFifth line");

    CSkinListBox list;
    Bind(list, IDC_LIST);
    list.SetBkColor(RGB(235, 245, 255));
    list.SetTextColor(RGB(120, 0, 0));
    for (const char* s : {"Zone 1 (normal)", "Zone 2 (security)", "Zone 3 (private)"})
        list.AddString(s);

    CSkinPicture picture;
    Bind(picture, IDC_PICTURE);
    picture.SetBkColor(RGB(40, 40, 40));
    picture.SetImageFile(FixturePath("pattern.gif").c_str());

    CSkinProgress progress;
    Bind(progress, IDC_PROGRESS);
    progress.SetShowText(TRUE);
    progress.SetRange(0, 200);
    progress.SetPos(50);

    CIconListBox icons;
    Bind(icons, IDC_ICON_LIST);
    CImageList images;
    images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
    CBitmap iconStrip;
    // The two 16 x 16 squares become images 0 and 1. The mask colour passed to Add occurs in
    // neither, so both are drawn solid.
    MakeStrip(iconStrip, {RGB(220, 120, 0), RGB(0, 140, 220)}, 16, 16);
    images.Add(&iconStrip, RGB(255, 0, 255));
    icons.SetImageList(&images);
    icons.AddString("Logged in", 0);
    icons.AddString("Locked (disabled)", 1);
    icons.AddString("Locked", 1);
    // Rows 1 and 2 share image 1, which puts the disabled and the enabled drawing of the same icon
    // next to each other.
    icons.EnableItem(1, FALSE, TRUE);

    // Everything is painted at once and pending messages are handled before any capture, otherwise
    // the checks and the screenshot could see a half-drawn window.
    dlg_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    qvtest::PumpPending();
    picture.DrawImage();
    // The point (2, 2) is close to the corner, away from the centred caption, so it shows the bare
    // frame colour: the strip's first for the plain button, its second for the checked one.
    EXPECT_EQ(qvtest::CaptureClient(buttons[0].m_hWnd).At(2, 2), RGB(70, 110, 180));
    EXPECT_EQ(qvtest::CaptureClient(buttons[2].m_hWnd).At(2, 2), RGB(30, 60, 120));
    EXPECT_TRUE(edit.IsScrollBarShown());
    EXPECT_FALSE(qvtest::SaveScreenshot(dlg_.m_hWnd, "skin_gallery").empty());
    ::ReleaseCapture();
}

}  // namespace
