// What the tree shows: rows, boxes, highlight, shading, the drag bar, labels
// cut with "...", the description panel, shared fonts and cursors, the static
// item, and the gallery screenshot; then the same with real input.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "propgrid/OptionTreeCheckBoxItem.h"
#include "propgrid/OptionTreeColorItem.h"
#include "propgrid/OptionTreeEditItem.h"
#include "propgrid/OptionTreeRadioItem.h"
#include "propgrid/OptionTreeStaticItem.h"
#include "propgrid/propgrid_res.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "test_kind.h"

using namespace gridtest;

namespace {

// Formats a colour for failure messages. A COLORREF keeps blue in its high byte, so the digits
// read blue, green, red: RGB(200, 120, 40) prints as 0x2878C8.
std::string Hex(COLORREF c) {
    char buf[16];
    snprintf(buf, sizeof(buf), "0x%06lX", static_cast<unsigned long>(c));
    return buf;
}

// Returns a heap item that belongs to no tree yet. The callers pass it straight to InsertItem and
// do not delete it themselves.
COptionTreeStaticItem* Static(const char* label, const char* text) {
    COptionTreeStaticItem* item = new COptionTreeStaticItem;
    item->SetLabelText(label);
    item->SetStaticText(text);
    return item;
}

}  // namespace

// Build sets the three item pointers and a later Build overwrites them, so a test that makes its
// tree another way, as Gallery does, has to keep its own pointers.
class PaintTest : public GridTest {
protected:
    // Cat (row 0) with a and b (rows 1 and 2); Cat expanded unless told.
    void Build(DWORD options = OTO_NOTIFY, bool expanded = true) {
        MakeTree(options);
        cat = tree.InsertItem(Plain("Category"));
        a = tree.InsertItem(Static("Alpha", "one"), cat);
        b = tree.InsertItem(Static("Beta", "two"), cat);
        // Left collapsed, the category is the one visible row and a and b take no space in the
        // list.
        if (expanded) tree.ExpandAll();
        Repaint();
    }
    // Repaints first, so that the picture shows what the setters just changed. It covers the
    // list's client area alone; the description panel is a window of its own and is captured
    // separately.
    qvtest::Capture Shot() {
        Repaint();
        return qvtest::CaptureClient(List()->m_hWnd);
    }
    COptionTreeItem* cat = nullptr;
    COptionTreeItem* a = nullptr;
    COptionTreeItem* b = nullptr;
};

TEST_F(PaintTest, ExpandBoxShowsPlusOrMinus) {
    Build(OTO_NOTIFY, false);
    // The box is at (4, 5); the vertical stroke of the plus is at x = 8, y 7 to 11.
    qvtest::Capture c = Shot();
    // (8, 8) lies on the vertical stroke but one pixel above the horizontal one at y = 9, so it
    // tells plus from minus. (7, 9) is black in both states.
    EXPECT_EQ(c.At(8, 8), RGB(0, 0, 0)) << "collapsed: plus";
    EXPECT_EQ(c.At(7, 9), RGB(0, 0, 0)) << "horizontal stroke";
    EXPECT_EQ(c.At(4, 5), ::GetSysColor(COLOR_BTNSHADOW)) << "frame";
    cat->Expand(1);
    tree.Relayout();
    c = Shot();
    EXPECT_NE(c.At(8, 8), RGB(0, 0, 0)) << "expanded: minus";
    EXPECT_EQ(c.At(7, 9), RGB(0, 0, 0));
}

TEST_F(PaintTest, HighlightBehindSelectedLabelOnly) {
    Build();
    a->SetSelected(1);
    // Three spaces, not an empty string: a label with nothing visible in it counts as blank too,
    // even on a selected item.
    b->SetLabelText("   ");
    b->SetSelected(1);
    const qvtest::Capture c = Shot();
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    // Right of the text, inside the label cell of row 1.
    EXPECT_EQ(c.At(120, 21 + 3), highlight) << Hex(c.At(120, 24));
    // A blank label draws no highlight, only its background.
    EXPECT_EQ(c.At(120, 42 + 3), b->GetLabelBackColor()) << Hex(c.At(120, 45));
    // The rectangle stays one pixel inside row 2 (y 42 to 63) and left of the divider at 150, so
    // borders and the neighbouring rows cannot add to the count.
    EXPECT_EQ(CountColor(c, CRect(17, 43, 149, 62), highlight), 0);
}

TEST_F(PaintTest, CategoryAndMarginShading) {
    const COLORREF shade = RGB(200, 120, 40);
    struct Case {
        DWORD options;
        bool enabled;
        COLORREF category;  // 0: the shade colour, else the system colour index + 1
        int margin;         // system colour of the margin
    } cases[] = {
        {OTO_NOTIFY, true, COLOR_WINDOW + 1, COLOR_WINDOW},
        {OTO_NOTIFY | OTO_SHADE_CATEGORIES, true, 0, COLOR_WINDOW},
        {OTO_NOTIFY | OTO_SHADE_MARGIN, true, COLOR_WINDOW + 1, COLOR_BTNFACE},
        {OTO_NOTIFY, false, 0, COLOR_BTNFACE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("options " + std::to_string(k.options) + (k.enabled ? " enabled" : " disabled"));
        Build(k.options);
        // The shade is set in each case, also where the window colour is expected; that shows the
        // option, not the mere presence of a colour, decides whether it is drawn. A disabled tree
        // uses it without the option.
        cat->SetCategoryColor(shade);
        tree.EnableWindow(k.enabled);
        const qvtest::Capture c = Shot();
        // System colour index 0 is a real colour (COLOR_SCROLLBAR), hence the shift by one:
        // COLOR_WINDOW is 5, is stored as 6 and comes back as 5 here, while 0 is left to mean the
        // shade.
        const COLORREF expected = k.category ? ::GetSysColor(k.category - 1) : shade;
        EXPECT_EQ(c.At(250, 3), expected) << Hex(c.At(250, 3));
        // The three rows end at y = 63, so y = 200 is empty list and x = 8 is inside its left
        // margin.
        EXPECT_EQ(c.At(8, 200), ::GetSysColor(k.margin)) << Hex(c.At(8, 200));
        // Each case needs a new tree. The framework calls TearDown once more after the last pass,
        // so the fixture's TearDown has to bear a second call.
        TearDown();
    }
}

TEST_F(PaintTest, DividerDragShowsInvertedBar) {
    Build();
    // y = 30 is in row 1, an option row. The divider can be grabbed there but not in the category
    // row above.
    List()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 30));
    List()->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 30));
    // The button is still down. Shot repaints the list, so the bar has to be there after a repaint
    // in the middle of a drag, not only right after the mouse move.
    const qvtest::Capture c = Shot();
    // Below the rows the list is white; the bar inverts every other pixel there.
    const CRect bar(98, 150, 102, 160);
    // The bar is centred on the mouse at x = 100 and covers 98 to 101. Inverted white is black, so
    // 40 pixels with every other one inverted give 20.
    const int black = CountColor(c, bar, RGB(0, 0, 0));
    EXPECT_EQ(black, 20) << "half of the 4 x 10 pixels";
    EXPECT_EQ(CountColor(c, CRect(102, 150, 110, 160), RGB(0, 0, 0)), 0) << "nothing right of the bar";
    List()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 30));
    EXPECT_EQ(CountColor(Shot(), bar, RGB(0, 0, 0)), 0) << "gone after the drop";
}

TEST_F(PaintTest, LongLabelsEndInEllipsis) {
    Build();
    const CString longLabel = "An option label far too long for the label column";
    a->SetLabelText(longLabel);
    b->SetLabelText(CString('W', 300));  // longer than any buffer a label is cut in
    const qvtest::Capture c = Shot();

    // The row equals a reference drawing of the shortened text.
    CClientDC screen(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    // The font must be selected before the text is measured, since the extent, and with it the
    // place of the cut, depends on it. Measuring needs no bitmap yet.
    CFont* old = mem.SelectObject(COptionTree::GetSharedFont());
    // The label text starts at x = 21 and the column ends at 150, which leaves 129 pixels. The
    // text counts as fitting when its extent plus the last argument, 1, is no more than that.
    const CString fitted = COptionTreeItem::FitTextWithEllipsis(&mem, longLabel, 150 - 21, 1);
    ASSERT_EQ(fitted.Right(3), "...");
    ASSERT_LE(mem.GetTextExtent(fitted).cx + 1, 150 - 21);
    CBitmap bmp;
    // Made from the screen DC on purpose: a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with that would be monochrome too and match no colour.
    bmp.CreateCompatibleBitmap(&screen, 150, 21);
    CBitmap* oldBmp = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, 150, 21, a->GetLabelBackColor());
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(a->GetLabelTextColor());
    CRect text(21, 0, 150, 21);
    mem.DrawText(fitted, &text, DT_SINGLELINE | DT_VCENTER);
    // The pixels have to be copied while the bitmap is still selected, so this comes before the
    // old objects go back.
    const qvtest::Capture ref = qvtest::CaptureDC(mem.m_hDC, 0, 0, 150, 21);
    // bmp is destroyed before mem, as locals go in reverse order, and GDI does not delete a bitmap
    // that is still selected into a DC.
    mem.SelectObject(oldBmp);
    mem.SelectObject(old);
    int diff = 0;
    // List row 1 starts at y = 21, hence the shift between the two pictures. The last pixel line
    // of the row and the margin left of x = 21 are not compared.
    for (int y = 0; y < 20; ++y) {
        for (int x = 21; x < 150; ++x)
            diff += (c.At(x, 21 + y) != ref.At(x, y));
    }
    EXPECT_EQ(diff, 0) << "pixels that differ from the reference of \"" << fitted << "\"";

    // The 300-byte label is drawn, cut, and its text stays inside the cell.
    EXPECT_GT(CountColor(c, CRect(21, 43, 149, 62), a->GetLabelTextColor()), 0);
    EXPECT_LE(b->GetLabelTextRect().right, 150);

    // A label whose extent fits exactly is kept whole.
    mem.SelectObject(COptionTree::GetSharedFont());
    // The smallest width that keeps the label whole is its extent plus 1. One pixel less must
    // already cut it, which pins the comparison to "less than or equal".
    const int exact = mem.GetTextExtent(CString("Alpha")).cx + 1;
    EXPECT_EQ(COptionTreeItem::FitTextWithEllipsis(&mem, "Alpha", exact, 1), "Alpha");
    EXPECT_EQ(COptionTreeItem::FitTextWithEllipsis(&mem, "Alpha", exact - 1, 1).Right(3), "...");
    // The extent of 0 plus 1 is more than the width of 0, so this label does not fit either, yet
    // it must stay empty and not turn into dots.
    EXPECT_EQ(COptionTreeItem::FitTextWithEllipsis(&mem, "", 0, 1), "");
}

TEST_F(PaintTest, PanelTexts) {
    // With nothing focused the panel is blank unless the default text is switched on. A focused
    // item shows its own text, in grey when the tree is disabled.
    struct Case {
        DWORD options;
        bool focused;
        bool enabled;
        bool textExpected;
    } cases[] = {
        {OTO_INFO_PANEL | OTO_NOTIFY, false, true, false},
        {OTO_INFO_PANEL | OTO_DEFAULT_INFO_TEXT | OTO_NOTIFY, false, true, true},
        {OTO_INFO_PANEL | OTO_NOTIFY, true, true, true},
        {OTO_INFO_PANEL | OTO_NOTIFY, true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("options " + std::to_string(k.options) + (k.focused ? " focused" : "") +
                     (k.enabled ? "" : " disabled"));
        Build(k.options);
        a->SetInfoText("Words of the description");
        if (k.focused) tree.SetFocusedItem(a);
        tree.EnableWindow(k.enabled);
        CWnd* panel = tree.GetDlgItem(OT_INFO_PANEL_ID);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->IsWindowVisible());
        CRect r;
        panel->GetClientRect(&r);
        EXPECT_EQ(r.Height(), 50);
        Repaint();
        const qvtest::Capture c = qvtest::CaptureClient(panel->m_hWnd);
        // Four pixels are left off on each side, so that the panel's frame does not count as text
        // or background.
        const CRect inner(4, 4, c.width - 4, c.height - 4);
        const int dark = CountColor(c, inner, ::GetSysColor(COLOR_BTNTEXT));
        const int grey = CountColor(c, inner, ::GetSysColor(COLOR_GRAYTEXT));
        const int face = CountColor(c, inner, ::GetSysColor(COLOR_BTNFACE));
        if (!k.textExpected) {
            // Not one pixel may differ from the face colour, so even a stray dot of text fails
            // here.
            EXPECT_EQ(face, inner.Width() * inner.Height());
        } else if (k.enabled) {
            // The number of text pixels depends on the font, so a lower limit is used. The other
            // text colour must be absent altogether.
            EXPECT_GT(dark, 20);
            EXPECT_EQ(grey, 0);
        } else {
            EXPECT_GT(grey, 20);
            EXPECT_EQ(dark, 0);
        }
        TearDown();
    }
    // Without 0x1 the panel stays hidden and the list takes the whole height.
    Build(OTO_NOTIFY);
    // The panel window exists even while it is hidden, so GetDlgItem finds it here too.
    EXPECT_FALSE(tree.GetDlgItem(OT_INFO_PANEL_ID)->IsWindowVisible());
    CRect list;
    List()->GetWindowRect(&list);
    EXPECT_EQ(list.Height(), 300);
    // The switch has to lay the windows out at once, as no Relayout follows: the list gives up the
    // panel's 50 pixels and goes from 300 to 250.
    tree.SetShowInfoPanel(1);
    EXPECT_TRUE(tree.GetDlgItem(OT_INFO_PANEL_ID)->IsWindowVisible());
    List()->GetWindowRect(&list);
    EXPECT_EQ(list.Height(), 250);
}

// A plain TEST without the fixture, whose own tree would keep the fonts alive. The two trees never
// get a window: constructor and destructor alone hold and release the fonts.
TEST(SharedFonts, LiveFromFirstTreeToLast) {
    ASSERT_EQ(COptionTree::GetSharedFont(), nullptr) << "no tree is alive between tests";
    COptionTree* first = new COptionTree;
    HGDIOBJ normal = COptionTree::GetSharedFont()->GetSafeHandle();
    HGDIOBJ bold = COptionTree::GetSharedFont2()->GetSafeHandle();
    COptionTree* second = new COptionTree;
    // The second tree must reuse the handles, not replace them, or windows that hold the first
    // ones would be left with an outdated font.
    EXPECT_EQ(COptionTree::GetSharedFont()->GetSafeHandle(), normal);
    LOGFONTA lf;
    ASSERT_TRUE(::GetObjectA(bold, sizeof(lf), &lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    delete first;
    // One tree is still alive, so the font must survive the end of the tree that created it.
    EXPECT_EQ(::GetObjectType(normal), static_cast<DWORD>(OBJ_FONT));
    delete second;
    // GetObjectType returns 0 for a handle that no longer names an object. The test asks right
    // after the delete, before other drawing code can take up the handle value.
    EXPECT_EQ(::GetObjectType(normal), 0u);
    EXPECT_EQ(COptionTree::GetSharedFont(), nullptr);
}

TEST_F(PaintTest, SysColorChangeGivesChildrenTheNewFont) {
    Build();
    // A TestKind has a real edit window, which is needed here because it keeps the font handle it
    // was given.
    TestKind* kind = new TestKind;
    tree.InsertItem(kind, cat);
    ASSERT_TRUE(kind->CreateWindowItem());
    HFONT old = reinterpret_cast<HFONT>(kind->SendMessage(WM_GETFONT));
    ASSERT_EQ(old, static_cast<HFONT>(COptionTree::GetSharedFont()->GetSafeHandle()));
    tree.SendMessage(WM_SYSCOLORCHANGE);
    HFONT now = static_cast<HFONT>(COptionTree::GetSharedFont()->GetSafeHandle());
    EXPECT_NE(now, old);
    // A window does not notice that the shared font was replaced. The tree has to pass the new
    // handle on to it.
    EXPECT_EQ(reinterpret_cast<HFONT>(kind->SendMessage(WM_GETFONT)), now);
    EXPECT_EQ(::GetObjectType(now), static_cast<DWORD>(OBJ_FONT));
}

TEST_F(PaintTest, CursorsOverDividerAndBox) {
    Build();
    // Loading the same cursor resource again gives the same shared handle, so comparing handles is
    // enough to recognise the divider cursor.
    HCURSOR divider = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_OT_DIVIDER));
    ASSERT_NE(divider, nullptr) << "cursor 140 travels with the grid";
    struct Case {
        int x, y;
        bool isDivider;
    } cases[] = {{150, 30, true}, {8, 9, false}};
    for (const Case& k : cases) {
        CPoint pt(k.x, k.y);
        List()->ClientToScreen(&pt);
        ::SetCursorPos(pt.x, pt.y);
        ::SetCursor(nullptr);
        // WM_SETCURSOR carries no mouse position, so the real pointer was moved there first. The
        // cursor was also cleared, so that one left from the case before cannot pass.
        List()->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(List()->m_hWnd),
                            MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        HCURSOR now = ::GetCursor();
        EXPECT_NE(now, nullptr) << k.x << "," << k.y;
        EXPECT_EQ(now == divider, k.isDivider) << k.x << "," << k.y;
    }
}

TEST_F(PaintTest, StaticItemValueAndActivation) {
    Build();
    COptionTreeStaticItem* loose = new COptionTreeStaticItem;
    // Without a tree SetOptions is refused and leaves the options alone, while SetOption works.
    // Once the item is inserted, SetOptions replaces the whole set: setting 0x1 also clears the
    // 0x4 set before.
    EXPECT_EQ(loose->SetOptions(0x5), 0);
    EXPECT_EQ(loose->IsOption(0x5), 0);
    loose->SetOption(0x4, 1);
    EXPECT_EQ(loose->IsOption(0x4), 1);
    tree.InsertItem(loose, cat);
    EXPECT_EQ(loose->SetOptions(0x1), 1);
    EXPECT_EQ(loose->IsOption(0x4), 0);

    static_cast<COptionTreeStaticItem*>(a)->SetStaticText("WWWW");
    // The value cell of row 1, from just right of the divider's grab zone (up to x = 155) and one
    // pixel inside the row at top and bottom.
    const CRect value(156, 22, 220, 41);
    qvtest::Capture c = Shot();
    EXPECT_GT(CountColor(c, value, a->GetValueTextColor()), 10);
    // Read-only greys the value of this one item in an enabled tree; disabling the tree further
    // down does the same to an item that is writable again.
    a->SetReadOnly(1);
    c = Shot();
    EXPECT_EQ(CountColor(c, value, a->GetValueTextColor()), 0);
    EXPECT_GT(CountColor(c, value, ::GetSysColor(COLOR_GRAYTEXT)), 10);
    a->SetReadOnly(0);
    tree.EnableWindow(FALSE);
    c = Shot();
    EXPECT_GT(CountColor(c, value, ::GetSysColor(COLOR_GRAYTEXT)), 10);
    tree.EnableWindow(TRUE);

    host.notices.clear();
    ClickList(200, 30);
    EXPECT_EQ(a->IsActive(), 1);
    a->CommitChanges();
    // The first commit ends the activation and sends the notice. The second finds nothing to end
    // and must stay silent, or the host would handle one edit twice.
    a->CommitChanges();
    EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 1) << "one change per activation";
    EXPECT_EQ(a->IsActive(), 0);
}

TEST_F(PaintTest, Gallery) {
    MakeTree(OTO_NOTIFY | OTO_INFO_PANEL | OTO_SHADE_CATEGORIES | OTO_SHADE_MARGIN, 380, 560);
    COptionTreeItem* general = tree.InsertItem(Plain("General"));
    tree.InsertItem(Static("Name", "Quarvel disk"), general);
    COptionTreeItem* size = tree.InsertItem(Static("Capacity", "1,024 MB"), general);
    size->SetInfoText("The capacity of the disk as the device reports it, in megabytes.");
    tree.InsertItem(Static("Read-only row", "fixed"), general)->SetReadOnly(1);
    COptionTreeItem* zone = tree.InsertItem(Plain("Zone 1"));
    auto* type = new COptionTreeRadioItem;
    type->SetLabelText("Zone type");
    tree.InsertItem(type, zone);
    // The item goes into the tree before its window is made, here and for the kinds below.
    // TestKind shows why: parent window and control id come from the tree.
    type->CreateWindowItem();
    type->InsertNewRadio("Normal", 0);
    type->InsertNewRadio("Security", 1);
    type->InsertNewRadio("Private", 0);
    auto* boot = new COptionTreeCheckBoxItem;
    boot->SetLabelText("Boot files");
    tree.InsertItem(boot, zone);
    boot->CreateWindowItem(1, OTCB_SHOW_CHECK | OTCB_SHOW_TEXT);
    auto* locked = new COptionTreeCheckBoxItem;
    locked->SetLabelText("Read-only check");
    tree.InsertItem(locked, zone);
    locked->CreateWindowItem(0, OTCB_SHOW_CHECK | OTCB_SHOW_TEXT);
    locked->SetReadOnly(1);
    auto* hint = new COptionTreeEditItem;
    hint->SetLabelText("Hint");
    tree.InsertItem(hint, zone);
    hint->CreateWindowItem(0, 0);
    hint->SetWindowText("my first pet");
    auto* password = new COptionTreeEditItem;
    password->SetLabelText("Password");
    tree.InsertItem(password, zone);
    password->CreateWindowItem(OTEI_PASSWORD, 0);
    password->SetWindowText("secret");
    auto* notes = new COptionTreeEditItem;
    notes->SetLabelText("Notes");
    tree.InsertItem(notes, zone);
    notes->CreateWindowItem(0, 0);
    // Switched on before the text is set, because the text has a line break in it.
    notes->SetOption(OTEI_MULTILINE, 1);
    notes->SetWindowText("first line\r\nsecond line");
    auto* color = new COptionTreeColorItem;
    color->SetLabelText("Colour");
    tree.InsertItem(color, zone);
    color->CreateWindowItem(0, RGB(255, 104, 32), 0);
    auto* hex = new COptionTreeColorItem;
    hex->SetLabelText("Colour (hex)");
    tree.InsertItem(hex, zone);
    hex->CreateWindowItem(OTCI_HEX_TEXT, RGB(0, 147, 0), 0);
    COptionTreeItem* closed = tree.InsertItem(Plain("Closed category"));
    tree.InsertItem(Static("Hidden", "x"), closed);
    // ExpandAll would also open the last category; opening two by hand keeps one collapsed box in
    // the picture.
    general->Expand(1);
    zone->Expand(1);
    tree.Relayout();
    // y = 47 is in row 2 (42 to 63), the capacity row under "General" and "Name". The click
    // focuses it, so that its text fills the panel.
    ClickList(60, 21 * 2 + 5);
    ASSERT_EQ(tree.GetFocusedItem(), size);
    Repaint();
    // No pixels are compared. The test fails only if no screenshot could be saved or the click
    // above missed its row.
    EXPECT_FALSE(qvtest::SaveScreenshot(host.m_hWnd, "propgrid_gallery").empty());
}

// Real input on a visible host, as a user works.
class RealInputTest : public PaintTest {
protected:
    // Sends one event through the system's input queue. Without the absolute flag dx and dy are
    // relative, and data carries the wheel distance, a signed number passed as DWORD.
    static void Mouse(DWORD flags, int dx = 0, int dy = 0, DWORD data = 0) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = flags;
        in.mi.dx = dx;
        in.mi.dy = dy;
        in.mi.mouseData = data;
        ::SendInput(1, &in, sizeof(in));
    }
    // Takes list coordinates. The pointer is placed first, then a move of zero length goes through
    // the input queue, and the pump gives the list time to handle it before the next event.
    void MoveTo(int x, int y) {
        CPoint pt(x, y);
        List()->ClientToScreen(&pt);
        ::SetCursorPos(pt.x, pt.y);
        Mouse(MOUSEEVENTF_MOVE, 0, 0);
        qvtest::PumpFor(30);
    }
};

TEST_F(RealInputTest, BoxRowDividerAndWheel) {
    Build(OTO_NOTIFY | OTO_INFO_PANEL, false);
    // Injected input goes to whatever window is in front and under the pointer, so nothing below
    // can work while another window covers the host.
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    qvtest::Click(List()->m_hWnd, CPoint(8, 9));
    // Real input arrives later than the call that sends it, so the test pumps messages until the
    // state changes or two seconds pass. The next click needs the rows that open here.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return cat->IsExpanded() == 1; }, 2000)) << "box click expands";

    qvtest::Click(List()->m_hWnd, CPoint(60, 21 + 10));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return tree.GetFocusedItem() == a; }, 2000)) << "row click focuses";

    MoveTo(150, 30);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    qvtest::PumpFor(30);
    // The drag goes through a point half way, as a hand would move it, and the button is released
    // only after the list has seen the final position.
    MoveTo(175, 30);
    MoveTo(200, 30);
    Mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return tree.GetColumn() == 200; }, 2000))
        << "divider dragged to 200, column " << tree.GetColumn();

    // With these there are 23 rows of 21 pixels, 483 in all, more than the list can show; without
    // an overflow the wheel would do nothing.
    for (int i = 0; i < 20; ++i)
        tree.InsertItem(Static("more", "row"), cat);
    Repaint();
    MoveTo(100, 100);
    Mouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return tree.GetOrigin().y == 21; }, 2000))
        << "wheel scrolls one line, offset " << tree.GetOrigin().y;
}
