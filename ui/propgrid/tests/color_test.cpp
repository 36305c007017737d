// The colour popup (index arithmetic, keys, reports, the colour dialog, its
// place on the screen) and the colour row that opens it.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "propgrid/OptionTreeColorItem.h"
#include "propgrid/OptionTreeColorPopup.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/msgseq.h"

using namespace gridtest;

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kStart = RGB(0, 0, 255);  // "Blue", cell 13
const COLORREF kAuto = RGB(1, 2, 3);

// Builds the expected reports from pairs of message and colour. The colour travels in wParam, and
// kWParam selects that field for the comparison.
std::vector<qvtest::ExpectedMsg> Reports(std::initializer_list<std::pair<UINT, COLORREF>> list) {
    std::vector<qvtest::ExpectedMsg> out;
    for (const auto& r : list) {
        qvtest::ExpectedMsg m{r.first};
        m.wParam = r.second;
        m.compare = qvtest::ExpectedMsg::kWParam;
        out.push_back(m);
    }
    return out;
}

}  // namespace

// The popup reports to a small host window whose messages the recorder collects. The tests never
// delete the popup object. They follow its end through popupWnd, a plain handle that IsWindow can
// still test when the pointer must no longer be used.
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(report.CreateHost(60, 60, 120, 30));
        // Watching starts before a popup exists, so the recorder cannot miss its first report.
        recorder.Watch(report.m_hWnd);
    }
    // Destroys a popup that a failed test left open, and does so before the window it reports to.
    // The pump then handles what was posted during destruction. AfxDeleteTempMaps drops MFC's
    // temporary wrapper objects, which normally go in idle processing that a test does not run.
    void TearDown() override {
        if (popup && ::IsWindow(popupWnd)) ::DestroyWindow(popupWnd);
        report.DestroyWindow();
        qvtest::PumpPending();
        AfxDeleteTempMaps();
    }
    // Opens a popup with kAuto as its default colour. With texts false both labels are null and
    // the popup has neither box, just the grid. The cursor is parked elsewhere and the recorder
    // cleared at the end, so a test sees just the reports that its own actions cause.
    COptionTreeColorPopup* Open(COLORREF color, bool texts = true, CPoint at = CPoint(100, 100)) {
        ::SetCursorPos(1000, 10);  // away from where the popup opens
        qvtest::PumpPending();
        popup = new COptionTreeColorPopup(at, color, kAuto, &report, texts ? "Automatic" : nullptr,
                                          texts ? "More Colors..." : nullptr);
        // The handle is copied now because the tests ask about the window after the popup has
        // ended.
        popupWnd = popup->GetSafeHwnd();
        qvtest::PumpPending();
        recorder.Clear();
        return popup;
    }
    // Sends a mouse move to the centre of a cell, in client coordinates, without moving the real
    // cursor. The index may also be -2 or -3 for the two boxes. The ASSERT leaves just this
    // helper, not the calling test.
    void MoveOver(int index) {
        CRect cell;
        ASSERT_TRUE(popup->GetCellRect(index, &cell));
        popup->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    }
    // A button release as the system delivers it: posted, with the cursor where the message says.
    void ReleaseAt(CPoint screen) {
        ::SetCursorPos(screen.x, screen.y);
        // A point outside the popup gives client coordinates that are negative or beyond its size.
        // The message is still posted to the popup, as the system does for the window that holds
        // the mouse capture.
        CPoint client = screen;
        ::ScreenToClient(popupWnd, &client);
        ::PostMessageA(popupWnd, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
        // Dispatches the posted release and returns as soon as the popup's window is gone, or
        // after three seconds if it stays.
        qvtest::PumpUntil([&] { return !::IsWindow(popupWnd); }, 3000);
    }
    CPoint InsidePopup() const {
        CRect r;
        ::GetWindowRect(popupWnd, &r);
        // Three pixels from the corner no cell is hit, so the result of a release here depends on
        // the moves made before it.
        return CPoint(r.left + 3, r.top + 3);  // on the frame
    }

    NotifyHost report;
    qvtest::MessageRecorder recorder;
    COptionTreeColorPopup* popup = nullptr;
    HWND popupWnd = nullptr;
};

// The grid has 5 rows of 8 cells and index = row * 8 + column, so row 4, column 7 is 39 and row 2,
// column 3 is 19. The boxes have the index -2 ("More Colors...") and -3 ("Automatic"), and -1
// means no cell.
TEST_F(PopupTest, IndexArithmetic) {
    for (bool texts : {true, false}) {
        SCOPED_TRACE(texts ? "with both boxes" : "grid only");
        Open(kStart, texts);
        // Column 8 gives -1 and does not run on into the next row. A box value in either
        // coordinate is enough to name the box, and the row is decisive when both hold one: (-2,
        // -3) gives -2. Without the boxes these pairs give -1.
        struct Cell {
            int row, column, index;
        } cells[] = {{0, 0, 0},
                     {4, 7, 39},
                     {2, 3, 19},
                     {5, 0, -1},
                     {0, 8, -1},
                     {-1, 0, -1},
                     {-2, 0, texts ? -2 : -1},
                     {0, -3, texts ? -3 : -1},
                     {-2, -3, texts ? -2 : -1}};
        for (const Cell& c : cells) {
            EXPECT_EQ(popup->GetIndex(c.row, c.column), c.index) << c.row << "," << c.column;
        }
        // The way back: a box index comes back as both row and column, and 40, the first index
        // past the grid, gives -1 for both.
        struct Index {
            int index, row, column;
        } indices[] = {{0, 0, 0},
                       {39, 4, 7},
                       {19, 2, 3},
                       {40, -1, -1},
                       {-1, -1, -1},
                       {-2, texts ? -2 : -1, texts ? -2 : -1},
                       {-3, texts ? -3 : -1, texts ? -3 : -1}};
        for (const Index& i : indices) {
            EXPECT_EQ(popup->GetRow(i.index), i.row) << i.index;
            EXPECT_EQ(popup->GetColumn(i.index), i.column) << i.index;
        }
        // The trailing space is part of the expected name.
        EXPECT_STREQ(COptionTreeColorPopup::GetColorName(35), "Pale Green ");
        EXPECT_EQ(COptionTreeColorPopup::GetColor(16), kRed);
        popup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
        EXPECT_FALSE(::IsWindow(popupWnd));
    }
}

// The default colour selects its box before the table and the other box are considered, so kAuto
// gives -3 and not -2. A colour of the table gives its cell, and any other falls to "More
// Colors...". Without boxes a colour outside the table has no index, hence -1.
TEST_F(PopupTest, ChosenIndexOfTheInitialColour) {
    struct Case {
        COLORREF color;
        bool texts;
        int chosen;
    } cases[] = {{kAuto, true, -3},
                 {kRed, true, 16},
                 {RGB(9, 9, 9), true, -2},
                 {RGB(9, 9, 9), false, -1},
                 {kAuto, false, -1}};
    for (const Case& k : cases) {
        Open(k.color, k.texts);
        EXPECT_EQ(popup->GetChosenIndex(), k.chosen) << std::hex << k.color << (k.texts ? " with boxes" : "");
        // The chosen cell is not the hot one: nothing is hot until a key or the mouse acts.
        EXPECT_EQ(popup->GetHotIndex(), -1);
        popup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    }
}

// Left and Right walk a ring: -2, -3, 0 to 39, then -2 again. Down and Up move by a row of 8, so
// Down from 0 gives 8. Up from the top row goes to -3, and Down from 39 to -2. The first Down
// starts with nothing hot and lands on -2.
TEST_F(PopupTest, ArrowKeys) {
    Open(kStart);
    struct Step {
        UINT key;
        int hot;
    } steps[] = {
        {VK_DOWN, -2},  {VK_DOWN, -3},  {VK_DOWN, 0},   {VK_LEFT, -3}, {VK_RIGHT, 0}, {VK_RIGHT, 1},
        {VK_UP, -3},    {VK_UP, -2},    {VK_UP, 39},    {VK_DOWN, -2}, {VK_LEFT, 39}, {VK_LEFT, 38},
        {VK_RIGHT, 39}, {VK_RIGHT, -2}, {VK_RIGHT, -3}, {VK_DOWN, 0},  {VK_DOWN, 8},  {VK_LEFT, 7},
    };
    int n = 0;
    for (const Step& s : steps) {
        popup->SendMessage(WM_KEYDOWN, s.key, 1);
        EXPECT_EQ(popup->GetHotIndex(), s.hot) << "step " << n << " key " << s.key;
        ++n;
    }
    // Every move reported its colour; the boxes report the initial and the default colour.
    auto reports = [&] {
        // Picks the popup's reports out of the host's other messages by their number. This relies
        // on PREVIEW being the lowest and CANCELLED the highest of the range, with CHOSEN between
        // them.
        std::vector<qvtest::RecordedMsg> out;
        for (const auto& m : recorder.Messages()) {
            if (m.message >= WM_OTCOLOR_PREVIEW && m.message <= WM_OTCOLOR_CANCELLED) out.push_back(m);
        }
        return out;
    };
    // Each of the 18 steps changes the hot cell and so gives one preview. It must be an ASSERT
    // because the next lines index into the list.
    ASSERT_EQ(reports().size(), static_cast<size_t>(n));
    EXPECT_EQ(reports()[0].wParam, kStart) << "More Colors... previews the initial colour";
    EXPECT_EQ(reports()[1].wParam, kAuto);
    EXPECT_EQ(reports()[2].wParam, COptionTreeColorPopup::GetColor(0));
    // The last step left cell 7 hot, so Return chooses that colour and closes the popup.
    popup->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(reports().back().message, static_cast<UINT>(WM_OTCOLOR_CHOSEN));
    EXPECT_EQ(reports().back().wParam, COptionTreeColorPopup::GetColor(7));
    EXPECT_FALSE(::IsWindow(popupWnd));
}

TEST_F(PopupTest, MouseChoiceAndCancels) {
    // Over red, then a release on the frame: the colour under the mouse is chosen.
    Open(kStart);
    MoveOver(16);
    ReleaseAt(InsidePopup());
    // Compare returns an empty string when the recorded messages match. Both the kind of report
    // and its colour are checked, in order.
    EXPECT_EQ(recorder.Compare(Reports({{WM_OTCOLOR_PREVIEW, kRed}, {WM_OTCOLOR_CHOSEN, kRed}})), "");
    EXPECT_FALSE(::IsWindow(popupWnd));

    // A release without a move chooses the initial colour.
    Open(kStart);
    ReleaseAt(InsidePopup());
    EXPECT_EQ(recorder.Compare(Reports({{WM_OTCOLOR_CHOSEN, kStart}})), "");

    // Outside: cancelled with the initial colour, whatever was previewed.
    Open(kStart);
    MoveOver(16);
    // This point lies well away from a popup opened at (100, 100), which is 148 pixels wide.
    ReleaseAt(CPoint(700, 600));
    EXPECT_EQ(recorder.Compare(Reports({{WM_OTCOLOR_PREVIEW, kRed}, {WM_OTCOLOR_CANCELLED, kStart}})), "");
    EXPECT_FALSE(::IsWindow(popupWnd));

    Open(kStart);
    MoveOver(16);
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(recorder.Compare(Reports({{WM_OTCOLOR_PREVIEW, kRed}, {WM_OTCOLOR_CANCELLED, kStart}})), "");
    EXPECT_FALSE(::IsWindow(popupWnd));

    Open(kStart);
    // The application losing activation cancels like Escape does. No move came before it, so there
    // is no preview in the list.
    popup->SendMessage(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(recorder.Compare(Reports({{WM_OTCOLOR_CANCELLED, kStart}})), "");
    EXPECT_FALSE(::IsWindow(popupWnd));
}

// A release with the "More Colors..." box hot opens the modal colour dialog. Its answer decides
// the last report: OK chooses, Cancel cancels. The dialog is answered untouched, so both carry the
// initial colour and just the message differs.
TEST_F(PopupTest, MoreColorsRunsTheColourDialog) {
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        Open(kStart);
        MoveOver(-2);
        HWND dialog = nullptr;
        // The watcher must be set up before the release, because the dialog runs its own message
        // loop and ReleaseAt does not return until it is closed.
        qvtest::RunWhen(
            [&] {
                HWND w = ::FindWindowA("#32770", nullptr);
                // "#32770" is the class of all system dialogs, so the owner is compared to be sure
                // that this one belongs to the popup.
                if (w && ::GetWindow(w, GW_OWNER) == popupWnd) dialog = w;
                return dialog != nullptr;
            },
            [&] {
                if (dialog) ::PostMessageA(dialog, WM_COMMAND, answer, 0);
            });
        ReleaseAt(InsidePopup());
        EXPECT_NE(dialog, nullptr) << "the colour dialog, owned by the popup";
        const UINT last = answer == IDOK ? WM_OTCOLOR_CHOSEN : WM_OTCOLOR_CANCELLED;
        EXPECT_EQ(recorder.Compare(Reports({{WM_OTCOLOR_PREVIEW, kStart}, {last, kStart}})), "");
        EXPECT_FALSE(::IsWindow(popupWnd));
    }
}

// Losing activation behind the open dialog reports a cancel at once but leaves the window
// standing, since the dialog still has it as owner. When the dialog then returns OK, the choice is
// reported as well and the window goes.
TEST_F(PopupTest, LostActivationWhileTheDialogRunsEndsOnce) {
    Open(kStart);
    MoveOver(-2);
    HWND dialog = nullptr;
    qvtest::RunWhen(
        [&] {
            HWND w = ::FindWindowA("#32770", nullptr);
            if (w && ::GetWindow(w, GW_OWNER) == popupWnd) dialog = w;
            return dialog != nullptr;
        },
        [&] {
            ::SendMessageA(popupWnd, WM_ACTIVATEAPP, FALSE, 0);
            // The deactivation was sent, not posted, so the popup has already handled it when this
            // check runs.
            EXPECT_TRUE(::IsWindow(popupWnd)) << "the popup waits for its dialog";
            // Posted so that the dialog's own loop receives it after this callback has returned.
            if (dialog) ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
    ReleaseAt(InsidePopup());
    EXPECT_EQ(
        recorder.Compare(Reports(
            {{WM_OTCOLOR_PREVIEW, kStart}, {WM_OTCOLOR_CANCELLED, kStart}, {WM_OTCOLOR_CHOSEN, kStart}})),
        "");
    EXPECT_FALSE(::IsWindow(popupWnd));
}

TEST_F(PopupTest, LayoutStaysOnScreenAboveItsReportWindow) {
    // The report window sits near the lower right corner and the popup is asked to open inside it,
    // so it has to move both left and up to fit.
    report.MoveWindow(950, 720, 60, 30);
    Open(kStart, true, CPoint(1000, 750));
    CRect r;
    ::GetWindowRect(popupWnd, &r);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, 720) << "above the report window";
    // Eight columns of 18 pixels plus 4 make 148.
    EXPECT_EQ(r.Width(), 8 * 18 + 4);
    // One tool for each cell of the grid, 5 * 8 = 40; the two boxes add none.
    EXPECT_EQ(popup->GetToolTip().GetToolCount(), 40);
    CRect automatic, more, first;
    ASSERT_TRUE(popup->GetCellRect(-3, &automatic));
    ASSERT_TRUE(popup->GetCellRect(-2, &more));
    ASSERT_TRUE(popup->GetCellRect(0, &first));
    EXPECT_LT(automatic.bottom, first.top);
    // The first row ends at first.bottom and four more rows of 18 pixels follow, so the sum is the
    // lower edge of the grid. "Automatic" lies above the grid and "More Colors..." below it.
    EXPECT_GT(more.top, first.bottom + 4 * 18);
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
}

TEST_F(PopupTest, Screenshot) {
    Open(kRed);
    // Cell 26 is hot while red, cell 16, is the chosen one, so the picture shows both states side
    // by side.
    MoveOver(26);
    ::UpdateWindow(popupWnd);
    EXPECT_FALSE(qvtest::SaveScreenshot(popupWnd, "propgrid_colorpopup").empty());
    const qvtest::Capture c = qvtest::CaptureWindow(popupWnd);
    CRect cell;
    popup->GetCellRect(16, &cell);
    EXPECT_EQ(c.At(cell.CenterPoint().x, cell.CenterPoint().y), kRed);
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
}

// ---------------------------------------------------------------------------
// The colour row

class ColorItemTest : public GridTest {
protected:
    // Makes a fresh tree with the colour row and a second row to click on. A failed window
    // creation is recorded with EXPECT, because ASSERT cannot be used in a function that returns a
    // value.
    COptionTreeColorItem* Build(DWORD options, COLORREF color) {
        MakeTree();
        COptionTreeItem* cat = tree.InsertItem(Plain("Zone"));
        cat->Expand(1);
        item = new COptionTreeColorItem;
        item->SetLabelText("Colour");
        tree.InsertItem(item, cat);
        EXPECT_TRUE(item->CreateWindowItem(options, color, 0));
        other = tree.InsertItem(Plain("Other"), cat);
        Repaint();
        return item;
    }
    // The value cell as the row must draw it: swatch and text.
    qvtest::Capture Expected(const char* text, COLORREF textColor) {
        const CRect v = item->GetValueRect();
        CClientDC screen(nullptr);
        CDC mem;
        mem.CreateCompatibleDC(&screen);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&screen, v.Width(), v.Height());
        CBitmap* old = mem.SelectObject(&bmp);
        mem.FillSolidRect(0, 0, v.Width(), v.Height(), item->GetValueBackColor());
        // The 16 pixel square in the shadow colour is covered by a 14 pixel one in the value's
        // colour, which leaves a border of one pixel.
        mem.FillSolidRect(0, 2, 16, 16, ::GetSysColor(COLOR_BTNSHADOW));
        mem.FillSolidRect(1, 3, 14, 14, item->GetColorValue());
        CFont* oldFont = mem.SelectObject(COptionTree::GetSharedFont());
        mem.SetBkMode(TRANSPARENT);
        mem.SetTextColor(textColor);
        // The text starts at 20, four pixels right of the swatch.
        CRect r(20, 0, v.Width(), v.Height());
        mem.DrawText(text, -1, &r, DT_SINGLELINE | DT_VCENTER);
        const qvtest::Capture c = qvtest::CaptureDC(mem.m_hDC, 0, 0, v.Width(), v.Height());
        // The old objects go back first: bmp is destroyed before mem, and a bitmap cannot be
        // deleted while it is selected into a device context.
        mem.SelectObject(oldFont);
        mem.SelectObject(old);
        return c;
    }
    // Counts the pixels in which the row on the screen differs from the reference, so 0 is a
    // match. The last two columns of the value cell are left out.
    int DiffRow(const qvtest::Capture& ref) {
        Repaint();
        const qvtest::Capture shot = qvtest::CaptureClient(List()->m_hWnd);
        const CRect v = item->GetValueRect();
        int diff = 0;
        for (int y = 0; y < v.Height(); ++y) {
            for (int x = 0; x < v.Width() - 2; ++x)
                diff += shot.At(v.left + x, v.top + y) != ref.At(x, y);
        }
        return diff;
    }
    COptionTreeColorItem* item = nullptr;
    COptionTreeItem* other = nullptr;
};

// The hex text shows the COLORREF as a number, with blue in the high byte and red in the low one.
// Pure red is therefore 0x0000FF and reads "#0000FF".
TEST_F(ColorItemTest, ValueTexts) {
    struct Case {
        DWORD options;
        COLORREF color;
        const char* text;
    } cases[] = {{0, RGB(255, 0, 0), "RGB (255, 0, 0)"},
                 {OTCI_HEX_TEXT, RGB(255, 0, 0), "#0000FF"},
                 {0, 0, "RGB (0, 0, 0)"},
                 {OTCI_HEX_TEXT, 0, "#000000"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        Build(k.options, k.color);
        EXPECT_EQ(DiffRow(Expected(k.text, item->GetValueTextColor())), 0);
        // Called by hand so that the next Build starts without a tree. The framework calls it once
        // more after the last Build.
        TearDown();
    }
    // Grey text, the swatch keeps its colour.
    Build(0, RGB(0, 147, 0));
    item->SetReadOnly(1);
    EXPECT_EQ(DiffRow(Expected("RGB (0, 147, 0)", ::GetSysColor(COLOR_GRAYTEXT))), 0);
}

// A preview changes the value only with OTCI_LIVE_UPDATE, and the cancel puts the first colour
// back. WM_OTCOLOR_SET changes the value in both modes. None of the three tells the host that the
// item changed.
TEST_F(ColorItemTest, PreviewsAndCancels) {
    for (DWORD options : {DWORD(0), OTCI_LIVE_UPDATE}) {
        SCOPED_TRACE(options ? "live update" : "no live update");
        Build(options, kStart);
        item->SendMessage(WM_OTCOLOR_PREVIEW, kRed, 0);
        EXPECT_EQ(item->GetColorValue(), options ? kRed : kStart);
        item->SendMessage(WM_OTCOLOR_CANCELLED, kStart, 0);
        EXPECT_EQ(item->GetColorValue(), kStart) << "a cancel leaves the first colour";
        EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 0);
        item->SendMessage(WM_OTCOLOR_SET, kAuto, 0);
        EXPECT_EQ(item->GetColorValue(), kAuto);
        EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 0);
        TearDown();
        // The recorded notices outlast the tree, so they are cleared for the next pass.
        host.notices.clear();
    }
}

TEST_F(ColorItemTest, WindowLeftUpShowsTheCurrentValue) {
    Build(0, kStart);
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    const CRect v = item->GetValueRect();
    ClickList(v.left + 40, v.top + 5);
    ASSERT_TRUE(item->IsWindowVisible());
    ClickList(40, other->GetValueRect().top + 5);  // another row: the window stays up
    ASSERT_TRUE(item->IsWindowVisible());
    // The value changes while the row's own window covers the cell, so a repaint of the list alone
    // would not show it.
    item->SetColorValue(kRed);
    item->Invalidate();
    Repaint();
    // What the user sees there comes from the window now; it must be the value.
    const qvtest::Capture seen = qvtest::CaptureClient(item->m_hWnd);
    // (8, 10) is inside the swatch, which fills x 1 to 14 and y 3 to 16. The second point, near
    // the top right corner, is plain background.
    EXPECT_EQ(seen.At(8, 10), kRed);
    EXPECT_EQ(seen.At(v.Width() - 5, 1), item->GetValueBackColor());
}

// The popup holds the mouse capture from the moment it opens. AfxPreTranslateMessage runs just the
// PreTranslateMessage chain of the target window and dispatches nothing, so the capture can come
// back only through that hook.
TEST_F(PopupTest, PreTranslationTakesTheMouseBack) {
    Open(kStart);
    ASSERT_EQ(::GetCapture(), popupWnd);
    ::SetCapture(report.m_hWnd);
    MSG msg = {};
    msg.hwnd = popupWnd;
    msg.message = WM_MOUSEMOVE;
    msg.lParam = MAKELPARAM(5, 5);
    AfxPreTranslateMessage(&msg, nullptr);
    EXPECT_EQ(::GetCapture(), popupWnd) << "a popup that lost the mouse to another window takes it back";
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(::IsWindow(popupWnd));
}
