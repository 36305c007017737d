// The skinned edit, list box, picture and progress bar.
#include <cstring>

#include <skin/SkinEdit.h>
#include <skin/SkinListBox.h>
#include <skin/SkinPicture.h>
#include <skin/SkinProgress.h>
#include "skin_fixture.h"

namespace {

using namespace skintest;
using SkinControlTest = HostTest;

// Measures with the font the control itself reports through WM_GETFONT, since a fresh client DC
// starts with the system font. A single space is enough, because the cy of a text extent is the
// font's height whatever the character. The old font goes back in before the DC is released.
int LineHeight(CWnd& wnd) {
    CClientDC dc(&wnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(wnd.SendMessage(WM_GETFONT)));
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, " ", 1, &size);
    ::SelectObject(dc, old);
    return size.cy;
}

TEST_F(SkinControlTest, EditShowsItsScrollBarOnlyWhileTheTextIsTaller) {
    CSkinEdit edit;
    Bind(edit, IDC_MULTI_EDIT);
    const int line = LineHeight(edit);
    ASSERT_GT(line, 0);
    // Window height minus client height is what the borders take. Added to the wanted client
    // height it gives the window height to ask for. With a line of 16 the client area becomes 36
    // high: two lines (32) fit and three (48) do not.
    CRect rcWindow, rcClient;
    edit.GetWindowRect(&rcWindow);
    edit.GetClientRect(&rcClient);
    // A client area two lines and a bit high.
    Size(edit, 4, 60, rcWindow.Width(), 2 * line + 4 + rcWindow.Height() - rcClient.Height());
    edit.SetText("one\r\ntwo\r\nthree");
    EXPECT_TRUE(edit.IsScrollBarShown());
    EXPECT_TRUE(edit.GetStyle() & WS_VSCROLL);
    edit.SetText("one\r\ntwo");
    EXPECT_FALSE(edit.IsScrollBarShown());
    EXPECT_FALSE(edit.GetStyle() & WS_VSCROLL);
    // Typing goes through the edit's change notification.
    edit.SetSel(-1, -1);
    // Wherever the caret stands, the inserted line break brings the text back to three lines, so
    // the bar has to return without a call to SetText.
    edit.ReplaceSel("\r\nthree");
    EXPECT_TRUE(edit.IsScrollBarShown());
    // A multi-line edit sends no EN_CHANGE when its text is set through WM_SETTEXT, so the check
    // message that follows is what makes the control look at its text again.
    edit.SetWindowText("one");
    edit.SendMessage(UWM_CHECKTEXT_MSG);
    EXPECT_FALSE(edit.IsScrollBarShown());

    // Without a font there is no line height: never a scroll bar.
    CSkinEdit bare;
    ASSERT_TRUE(bare.Create(0, CRect(200, 200, 260, 220), &dlg_, 999));
    bare.SendMessage(WM_SETFONT, 0, FALSE);
    // Six lines in a window 20 high would need a bar under any usual font, so only the missing
    // font can keep it away.
    bare.SetText("1\r\n2\r\n3\r\n4\r\n5\r\n6");
    EXPECT_FALSE(bare.IsScrollBarShown());
}

TEST_F(SkinControlTest, PasswordModeHidesWhatATemplateEditShows) {
    CSkinEdit edit;
    Bind(edit, IDC_EDIT);
    ASSERT_FALSE(edit.GetStyle() & ES_PASSWORD);
    // The window exists already, so the mode shows in its password character. Further down the
    // mode is set before Create and has to arrive as a window style instead.
    edit.SetPasswordMode(TRUE);
    EXPECT_EQ(edit.GetPasswordChar(), '*');
    edit.SetPasswordMode(FALSE);
    EXPECT_EQ(edit.GetPasswordChar(), '*') << "FALSE leaves an existing window alone";

    CSkinEdit created;
    created.SetPasswordMode(TRUE);
    ASSERT_TRUE(created.Create(0, CRect(200, 200, 260, 220), &dlg_, 998));
    EXPECT_TRUE(created.GetStyle() & ES_PASSWORD);
}

TEST_F(SkinControlTest, ListTipShowsTheItemCutTo79Characters) {
    CSkinListBox list;
    list.SetToolTips(TRUE);
    Bind(list, IDC_LIST);
    // Far longer than the 80 characters szText holds in both notification structures, so 79
    // characters and the terminator are the most that can come back.
    const std::string longText(200, 'x');
    list.AddString("short");
    list.AddString(longText.c_str());
    // Item 0 fits whole, item 1 is cut from 200 to 79, and item 7 does not exist in a list of two,
    // for which an empty text is expected.
    const struct {
        UINT_PTR item;
        size_t length;
    } cases[] = {{0, 5}, {1, 79}, {7, 0}};
    for (const auto& c : cases) {
        NMTTDISPINFOA a = {};
        a.hdr.hwndFrom = list.m_hWnd;
        a.hdr.idFrom = c.item;
        a.hdr.code = TTN_NEEDTEXTA;
        // The filling makes an unwritten buffer visible: if the handler ignored item 7, the length
        // would not be 0.
        std::memset(a.szText, 'q', sizeof(a.szText));
        list.SendMessage(WM_NOTIFY, c.item, reinterpret_cast<LPARAM>(&a));
        EXPECT_EQ(std::strlen(a.szText), c.length) << "ANSI, item " << c.item;

        NMTTDISPINFOW w = {};
        w.hdr.hwndFrom = list.m_hWnd;
        w.hdr.idFrom = c.item;
        w.hdr.code = TTN_NEEDTEXTW;
        std::fill(std::begin(w.szText), std::end(w.szText), L'q');
        list.SendMessage(WM_NOTIFY, c.item, reinterpret_cast<LPARAM>(&w));
        EXPECT_EQ(std::wcslen(w.szText), c.length) << "wide, item " << c.item;
        // The length alone would not show that the kept part is the start of the item, so the cut
        // text is compared as well.
        if (c.item == 1) {
            EXPECT_EQ(std::string(a.szText), longText.substr(0, 79));
            EXPECT_EQ(w.szText[78], L'x');
        }
    }
}

// The rows of a column that hold the colour: first and count.
std::pair<int, int> RowsOf(const qvtest::Capture& cap, int x, COLORREF colour) {
    // A colour that is absent from the column gives {-1, 0}. The count takes in every matching
    // row, whether or not the rows are adjacent.
    int first = -1, count = 0;
    for (int y = 0; y < cap.height; ++y)
        if (cap.At(x, y) == colour) {
            if (first < 0) first = y;
            ++count;
        }
    return {first, count};
}

TEST_F(SkinControlTest, PictureIsScaledWithItsAspectCentredOnTheBackground) {
    const COLORREF red = RGB(230, 0, 0), green = RGB(0, 160, 0);
    const std::string wide = TempPath("picture.bmp");
    // 300 x 100 scaled into 100 x 100 gives a third of the size: 100 wide and about 33 high, with
    // (100 - 33) / 2 = 33 rows above it. The checks allow one pixel for rounding.
    ASSERT_TRUE(WriteFlatBmp(wide, 300, 100, red));
    CSkinPicture picture;
    Bind(picture, IDC_PICTURE);
    Size(picture, 220, 40, 100, 100);
    picture.SetBkColor(green);

    // No image yet: only the background.
    picture.RedrawWindow();
    qvtest::Capture cap = qvtest::CaptureClient(picture.m_hWnd);
    EXPECT_EQ(RowsOf(cap, 50, green).second, 100) << "background only";

    ASSERT_TRUE(picture.SetImageFile(wide.c_str()));
    EXPECT_EQ(picture.GetImageSize(), CSize(300, 100));
    picture.RedrawWindow();
    cap = qvtest::CaptureClient(picture.m_hWnd);
    const auto rows = RowsOf(cap, 50, red);
    EXPECT_NEAR(rows.second, 34, 1) << "drawn about 34 high";
    EXPECT_NEAR(rows.first, 33, 1) << "centred";
    // Row 50 lies inside the red band, so its first and last pixels show that the image spans the
    // width. Row 5 lies above the band and keeps the background.
    EXPECT_EQ(cap.At(0, 50), red) << "and the full width";
    EXPECT_EQ(cap.At(99, 50), red);
    EXPECT_EQ(cap.At(50, 5), green);

    // A failed load does not keep the previous image: its size gives way to that of a white 100 x
    // 100 square.
    EXPECT_FALSE(picture.SetImageFile(TempPath("missing.bmp").c_str()));
    EXPECT_EQ(picture.GetImageSize(), CSize(100, 100));
    picture.RedrawWindow();
    cap = qvtest::CaptureClient(picture.m_hWnd);
    EXPECT_EQ(cap.At(50, 50), RGB(255, 255, 255)) << "a blank square";
    ::DeleteFileA(wide.c_str());
}

TEST_F(SkinControlTest, ProgressShowsItsPercentTextSplitWhereTheBarEnds) {
    const COLORREF window = RGB(250, 250, 210), highlight = RGB(20, 40, 150);
    SysColors colours({{COLOR_WINDOW, window}, {COLOR_HIGHLIGHT, highlight}});
    CFont big;
    big.CreatePointFont(140, "Arial");
    // CreatePointFont takes no weight, so the bold font is made from the first one's LOGFONT.
    // Large, thick strokes leave pixels of the pure text colour, which the exact comparisons below
    // need.
    LOGFONT lf;
    big.GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&lf);
    dlg_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(bold.m_hObject), FALSE);

    CSkinProgress progress;
    Bind(progress, IDC_PROGRESS);
    Size(progress, 4, 140, 200, 40);
    EXPECT_TRUE(progress.GetStyle() & PBS_SMOOTH);
    progress.SetShowText(TRUE);
    progress.SetRange(0, 200);
    // 50 in 0..200 is 25 %, which puts the end of the bar at x = 50 in a control 200 wide.
    progress.SetPos(50);
    EXPECT_EQ(progress.GetPercent(), 25);
    EXPECT_STREQ(progress.GetText(), "Format completed 25");
    progress.RedrawWindow();
    const qvtest::Capture cap = qvtest::CaptureClient(progress.m_hWnd);
    ASSERT_EQ(cap.width, 200);
    EXPECT_EQ(cap.At(25, 2), highlight) << "the bar reaches 25 %";
    EXPECT_EQ(cap.At(100, 2), window);
    // Left of the split the window colour can only come from the text, and right of it the
    // highlight colour likewise. The loops stay a few pixels clear of the split at x = 50 and of
    // the control's edges.
    bool windowTextOnBar = false, highlightTextRight = false;
    for (int y = 3; y < 37; ++y) {
        for (int x = 2; x < 48; ++x)
            windowTextOnBar |= cap.At(x, y) == window;
        for (int x = 53; x < 198; ++x)
            highlightTextRight |= cap.At(x, y) == highlight;
    }
    EXPECT_TRUE(windowTextOnBar) << "the text over the bar in the window colour";
    EXPECT_TRUE(highlightTextRight) << "the rest in the highlight colour";
    EXPECT_FALSE(qvtest::SaveScreenshot(progress.m_hWnd, "skin_progress").empty());

    progress.SetText("%s %d");
    progress.SetPos(50);
    EXPECT_STREQ(progress.GetText(), "Format completed 25")
        << "a format that cannot take the percent falls back";
    // 100 of 200 is 50 %, and the doubled percent sign prints as one.
    progress.SetText("Done %d %%");
    progress.SetPos(100);
    EXPECT_STREQ(progress.GetText(), "Done 50 %");

    // An empty range has no width to divide by, so the percentage is defined as 0 whatever the
    // position.
    progress.SetRange(0, 0);
    progress.SetPos(5);
    EXPECT_EQ(progress.GetPercent(), 0);
    // The dialog paints the place first, so that what shows is the bar's own paint.
    progress.ShowWindow(SW_HIDE);
    dlg_.UpdateWindow();
    progress.ShowWindow(SW_SHOW);
    progress.UpdateWindow();
    const qvtest::Capture none = qvtest::CaptureClient(progress.m_hWnd);
    int painted = 0;
    for (int y = 0; y < none.height; ++y)
        for (int x = 0; x < none.width; ++x)
            painted += none.At(x, y) == highlight || none.At(x, y) == RGB(0, 0, 0);
    EXPECT_EQ(painted, 0) << "range 0..0 draws neither bar nor border";
    // The dialog belongs to the fixture and outlives the local CFont objects, so it must let go of
    // the bold font before they are destroyed.
    dlg_.SendMessage(WM_SETFONT, 0, FALSE);
}

}  // namespace
