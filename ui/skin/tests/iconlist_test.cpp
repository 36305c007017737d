// The icon list box: item records, moves, drawing and the double click on a
// disabled item.
#include <skin/IconListBox.h>
#include "qvtest/drive.h"
#include "skin_fixture.h"

namespace {

using namespace skintest;
using IconListTest = HostTest;

// A fatal assertion needs a function that returns void, and it leaves only this helper, not the
// calling test. The image list copies the pixels, so the strip may go at the end.
void MakeIcons(CImageList& images) {
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0));
    CBitmap strip;
    MakeStrip(strip, {RGB(220, 120, 0), RGB(0, 140, 220)}, 16, 16);
    images.Add(&strip, RGB(255, 0, 255));
}

// Gives the expected height independently of the list. DT_CALCRECT draws nothing: it keeps the
// client width for word breaks and moves only the bottom, so the result grows with each wrapped
// line.
int TextHeight(CWnd& list, const char* text) {
    CRect rc;
    list.GetClientRect(&rc);
    rc.bottom = 0;
    CClientDC dc(&list);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(list.SendMessage(WM_GETFONT)));
    dc.DrawText(text, -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    ::SelectObject(dc, old);
    return rc.Height();
}

TEST_F(IconListTest, ItemHeightsFollowTheTextAndTheIcons) {
    CIconListBox list;
    Bind(list, IDC_ICON_LIST);
    CImageList images;
    MakeIcons(images);
    const int text = TextHeight(list, "Zone 1");
    ASSERT_GT(text, 0);
    list.SetImageList(&images);
    list.AddString("Zone 1", 0);
    // An icon row needs 16 + 4 = 20, and the taller of text and icon gets 4 more: a text of 13
    // gives 24, a text of 30 gives 34.
    EXPECT_EQ(list.GetItemHeight(0), std::max(text, 16 + 4) + 4) << "text height " << text;
    list.ResetContent();
    list.SetImageList(nullptr);
    // The item still names image 0, but without an image list only the text counts: 13 + 4 = 17.
    list.AddString("Zone 1", 0);
    EXPECT_EQ(list.GetItemHeight(0), text + 4);
}

TEST_F(IconListTest, RecordsAndMoves) {
    CIconListBox list;
    Bind(list, IDC_ICON_LIST);
    for (const char* s : {"a", "b", "c"})
        list.AddString(s, 1);
    // Gives row 0 values unlike those of the other rows, so that the checks after the move can
    // tell whether its record went along with the text.
    list.SetItemInfo(0, 11, 12, 1, ILI_DISABLED, 0xF);

    // A move that is already at its end is no error: it returns the unchanged index, unlike the
    // bad indexes below, which return -1.
    EXPECT_EQ(list.MoveUp(0, FALSE), 0);
    EXPECT_EQ(list.MoveToTop(0, FALSE), 0);
    EXPECT_EQ(list.MoveDown(2, FALSE), 2);
    EXPECT_EQ(list.MoveToBottom(2, FALSE), 2);

    // The order a, b, c becomes b, c, a. The last argument asks for the moved row to be selected,
    // which GetCurSel confirms.
    EXPECT_EQ(list.MoveItem(0, 2, TRUE), 2);
    CString text;
    list.GetText(2, text);
    EXPECT_STREQ(text, "a");
    EXPECT_EQ(list.GetItemWord0(2), 11);
    EXPECT_EQ(list.GetItemWord1(2), 12);
    int image = 0;
    list.GetItemImage(2, &image);
    EXPECT_EQ(image, 1);
    EXPECT_FALSE(list.IsItemEnabled(2));
    EXPECT_EQ(list.GetCurSel(), 2);

    // A bad index changes nothing.
    for (int to : {-2, 3, 50}) {
        EXPECT_EQ(list.MoveItem(1, to, FALSE), -1) << "to " << to;
        EXPECT_EQ(list.GetCount(), 3) << "to " << to;
        // Row 1 has been "c" since the move above, so any other text here means that a refused
        // move still shifted the rows.
        list.GetText(1, text);
        EXPECT_STREQ(text, "c") << "to " << to;
    }
    EXPECT_EQ(list.MoveItem(3, 0, FALSE), -1);
    EXPECT_EQ(list.SetItemInfo(3, 1, 1, 1, 1, 0xF), -1);
    EXPECT_EQ(list.SetItemInfo(-1, 1, 1, 1, 1, 0xF), -1);

    // The base class call goes past CIconListBox's own AddString, so the row gets no record. The
    // getters have to answer with defaults: -1 for the word and the image, and enabled.
    const int plain = list.CListBox::AddString("plain");
    EXPECT_EQ(list.GetItemWord0(plain), -1);
    EXPECT_TRUE(list.IsItemEnabled(plain));
    // The variable still holds 1 from the earlier call, so -1 proves that the getter wrote it.
    list.GetItemImage(plain, &image);
    EXPECT_EQ(image, -1);

    list.SetFocusStyle(2, FALSE);
    // Style 3 is not accepted and leaves the 2 set just before.
    list.SetFocusStyle(3, TRUE);
    EXPECT_EQ(list.GetFocusStyle(), 2);
}

TEST_F(IconListTest, DisabledRowIsGreyWithoutFocusAndItsDoubleClickStaysInTheList) {
    const COLORREF window = RGB(255, 255, 240), grey = RGB(150, 150, 150), text = RGB(10, 10, 10),
                   highlight = RGB(30, 60, 200);
    SysColors colours({{COLOR_WINDOW, window},
                       {COLOR_GRAYTEXT, grey},
                       {COLOR_WINDOWTEXT, text},
                       {COLOR_HIGHLIGHT, highlight}});
    CIconListBox list;
    Bind(list, IDC_ICON_LIST);
    list.AddString("Enabled zone", -1);
    list.AddString("Disabled zone", -1);
    list.EnableItem(1, FALSE, TRUE);

    CRect rcItem;
    list.GetItemRect(1, &rcItem);
    // The canvas starts in a colour that is none of the four system colours set above, so a pixel
    // the drawing skips can be recognised.
    DibCanvas canvas(rcItem.Width(), rcItem.Height(), RGB(1, 2, 3));
    // Filled by hand as the system would for WM_DRAWITEM. The state says selected and focused on
    // purpose: the disabled row must ignore both.
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_LISTBOX;
    dis.itemID = 1;
    dis.itemState = ODS_SELECTED | ODS_FOCUS;
    dis.hwndItem = list.m_hWnd;
    dis.hDC = canvas.dc()->m_hDC;
    dis.rcItem = {0, 0, rcItem.Width(), rcItem.Height()};
    dis.itemData = list.GetItemData(1);
    list.DrawItem(&dis);
    // Grey text on the window colour: nothing selected, no focus rectangle at the edges.
    int greyPixels = 0, marked = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const COLORREF c = canvas.At(x, y);
            greyPixels += c == grey;
            // The canvas colour counts as marked too, so a single pixel left unpainted fails the
            // test.
            marked += c == highlight || c == text || c == RGB(1, 2, 3);
            const bool edge = x == 0 || y == 0 || x == canvas.width() - 1 || y == canvas.height() - 1;
            if (edge) {
                EXPECT_EQ(Hex(c), Hex(window)) << "edge pixel " << x << "," << y;
            }
        }
    EXPECT_GT(greyPixels, 0) << "grey text";
    EXPECT_EQ(marked, 0) << "no selection colour, no normal text colour, nothing left undrawn";

    ASSERT_TRUE(qvtest::BringToFront(dlg_.m_hWnd));
    const struct {
        int item;
        bool reaches;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        // Clicks of the case before must not pair with these.
        qvtest::PumpFor(::GetDoubleClickTime() + 100);
        dlg_.events.clear();
        list.GetItemRect(c.item, &rcItem);
        CPoint p(rcItem.left + 10, rcItem.CenterPoint().y);
        // The click helper gets client coordinates while SetCursorPos needs screen coordinates, so
        // the point is kept in both forms.
        CPoint screen = p;
        list.ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        qvtest::Click(list.m_hWnd, p);
        // The second click at the same point, within the double-click time, makes the pair a
        // double click.
        qvtest::Click(list.m_hWnd, p);
        qvtest::PumpFor(150);
        // The dialog logs what reaches it. For the disabled row the entry has to be absent, which
        // is why the log is emptied before each case.
        const bool reached = std::find(dlg_.events.begin(), dlg_.events.end(),
                                       "dblclk " + std::to_string(IDC_ICON_LIST)) != dlg_.events.end();
        std::string all;
        for (const auto& e : dlg_.events)
            all += e + "; ";
        EXPECT_EQ(reached, c.reaches)
            << "item " << c.item << " at " << p.x << "," << p.y << " events " << all;
    }
}

}  // namespace
