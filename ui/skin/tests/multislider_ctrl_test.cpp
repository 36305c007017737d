// The zone slider as a user meets it: a dialog template names the class, and
// presses, drags and keys give the notification sequences the parent sees;
// geometry, painting and tooltips are read back from the control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../../../mfclite/tests/surface.h"
#include <skin/MultiSliderCtrl.h>
#include <skin/MultiSliderRenderer.h>
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"
#include "skin_test_res.h"

namespace {

using mfctest::Surface;

// The fields are copied out of the notification because its structure is gone once SendMessage
// returns, while the tests read the sequence afterwards.
struct Note {
    UINT code;
    int index;
    COLORREF color;
    float pos;
};

// Text for failure messages. The colour is left out, so a mismatch in colour alone has to be read
// from the failing expectation itself.
std::string Describe(const std::vector<Note>& notes) {
    std::ostringstream out;
    for (const Note& n : notes)
        out << "(" << n.code << ", " << n.index << ", pos " << n.pos << ") ";
    return out.str();
}

// Reduces the record to its codes, so that a test can compare a whole sequence in order with one
// expectation.
std::vector<UINT> Codes(const std::vector<Note>& notes) {
    std::vector<UINT> out;
    for (const Note& n : notes)
        out.push_back(n.code);
    return out;
}

// The test dialog: it binds the two template sliders and records every
// NMMULTISLIDER whole, since it lives only for the SendMessage call.
class SliderDialog : public CDialog {
public:
    // The dialog keeps references and owns neither control, so both must outlive it.
    SliderDialog(CMultiSliderCtrl& slider, CMultiSliderCtrl& bar) : slider_(slider), bar_(bar) {}
    // Runs while the dialog is being created. DDX_Control attaches the C++ objects to the windows
    // the template has already made, so m_hWnd of both sliders is valid once Create returns.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, IDC_FORMAT_SLIDER, slider_);
        DDX_Control(pDX, IDC_ZONE_BAR, bar_);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        // The cast comes before the sender is known. That holds because the WM_NOTIFY data starts
        // with an NMHDR, and the fields after hdr are read only when the window handle is one of
        // the two sliders.
        const NMMULTISLIDER* nm = reinterpret_cast<const NMMULTISLIDER*>(lParam);
        if (nm->hdr.hwndFrom == slider_.m_hWnd || nm->hdr.hwndFrom == bar_.m_hWnd) {
            // WM_NOTIFY carries the control id twice, in wParam and in the header, and the two
            // must agree.
            EXPECT_EQ(static_cast<WPARAM>(nm->hdr.idFrom), wParam);
            notes.push_back({nm->hdr.code, nm->index, nm->peg.m_Color, nm->peg.m_Position});
            return TRUE;
        }
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    std::vector<Note> notes;

private:
    CMultiSliderCtrl& slider_;
    CMultiSliderCtrl& bar_;
};

// SetPegs reads this table shifted by one: entry 0 is the start colour, entry i + 1 belongs to peg
// i, and entry count is also the end colour. With three pegs on 25, 50 and 75 the four ranges are
// therefore painted in entries 0, 1, 2 and 3. The entries are all different, so a shift by one
// shows up.
const COLORREF kColors[8] = {RGB(200, 40, 40),  RGB(40, 160, 40), RGB(40, 40, 200), RGB(220, 200, 40),
                             RGB(120, 40, 160), RGB(0, 150, 150), RGB(90, 90, 90),  RGB(250, 130, 0)};
// The distance a moved peg has to keep from its neighbour or from the end of the range. With a
// neighbour on 50, a gap of 10 stops the peg on 40.
const float kGaps[8] = {10, 10, 10, 10, 10, 10, 10, 10};

class SliderTest : public ::testing::Test {
protected:
    // Only references are stored here; no window exists until SetUp creates the dialog.
    SliderTest() : dlg_(slider_, bar_) {}
    // The common control classes are registered before the dialog is created. Pending messages are
    // then pumped, so that leftovers of the creation do not run in the middle of a test.
    void SetUp() override {
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&init);
        ASSERT_TRUE(dlg_.Create(IDD_SLIDERS));
        ASSERT_NE(nullptr, slider_.m_hWnd);
        qvtest::PumpPending();
    }
    void TearDown() override {
        // A test may already have destroyed the dialog itself, as the drag tip test does.
        if (dlg_.m_hWnd) dlg_.DestroyWindow();
        // MFC normally frees its temporary window wrappers in idle time. No such loop runs here,
        // so they are freed by hand after each test.
        AfxDeleteTempMaps();
    }

    // The format dialog's set-up of the slider, at a size in pixels.
    void FormatSlider(int w, int h, std::vector<float> positions, float max = 100.0f) {
        // Taken before the resize below, or the zeros that pad the list would be counted as pegs.
        // The padding also gives an empty list a real pointer to hand to SetPegs.
        const int count = static_cast<int>(positions.size());
        slider_.MoveWindow(10, 10, w, h);
        positions.resize(8);  // the table has room for eight
        // A failed ASSERT leaves only this helper. The test that called it goes on with a slider
        // that is not set up.
        ASSERT_TRUE(slider_.SetPegs(0.0f, max, count, positions.data(), kGaps, kColors));
        slider_.GetModel()->SetUseZeroColor(FALSE);
        slider_.SetUseSysColor(FALSE);
        slider_.SetBkColor(0xFFFFFF);
        // The first argument picks the marker row (TRUE is row 1), the second switches it on or
        // off.
        slider_.SetMarkerOption(TRUE, TRUE);
        // Comes after the pegs and the row are set, since the tools depend on both. A test that
        // changes the row afterwards calls it again.
        slider_.EnableToolTips(TRUE);
        // Done even when there are no pegs, which leaves index 0 pointing at nothing. The stale
        // selection test relies on this.
        slider_.SetSelIndex(0);
        // Whatever the set-up itself sent is dropped, so a test starts from an empty record.
        dlg_.notes.clear();
    }
    // A point inside peg i's row-1 marker of a vertical slider.
    CPoint Marker(int i, int dy = 1) {
        CMultiSliderRenderer* r = slider_.GetRenderer();
        CRect rc;
        // The rectangle supplies only the x: markers are 17 px wide, so left + 8 is the middle
        // column. It also includes the outward shift of a stacked marker. The y comes from the
        // position, and the default dy of 1 hits the middle line of a marker, which reaches from 3
        // px before the peg's pixel to 5 px after it.
        r->GetPegRect(i, rc, TRUE);
        return CPoint(rc.left + 8, r->PosToPixel(slider_.GetModel()->GetPeg(i).m_Position) + dy);
    }
    // The mouse helpers use SendMessage, so the slider has handled the event and its notifications
    // are recorded when the call returns. Points are in client coordinates.
    void Press(CPoint pt) { slider_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y)); }
    // MK_LBUTTON tells the control that the button is still down during the move.
    void Drag(CPoint pt) { slider_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y)); }
    void Release(CPoint pt) { slider_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y)); }
    // The lParam of 1 is the repeat count: one key stroke.
    void Key(UINT vk) { slider_.SendMessage(WM_KEYDOWN, vk, 1); }
    float Pos(int i) { return slider_.GetModel()->GetPeg(i).m_Position; }

    // The sliders are declared before the dialog because it holds references to them: members are
    // destroyed in reverse order, so the dialog goes first.
    CMultiSliderCtrl slider_;
    CMultiSliderCtrl bar_;
    SliderDialog dlg_;
};

TEST_F(SliderTest, TemplateControlIsBoundAndWantsAllKeys) {
    char cls[64] = "";
    ::GetClassNameA(slider_.m_hWnd, cls, sizeof(cls));
    EXPECT_STREQ("MFCMultiSliderCtrl", cls);
    // FromHandlePermanent does not make a temporary wrapper, so a match proves that the template's
    // window is attached to this very object.
    EXPECT_EQ(&slider_, CWnd::FromHandlePermanent(slider_.m_hWnd));
    // Without this answer the dialog manager would keep Tab and the arrow keys for moving the
    // focus, and the slider would not see them.
    EXPECT_EQ(DLGC_WANTALLKEYS, slider_.SendMessage(WM_GETDLGCODE));

    CMultiSliderCtrl created;
    ASSERT_TRUE(created.Create(CRect(0, 0, 40, 100), &dlg_, 300));
    // No style was passed, so these are the defaults of Create. The mask drops the low word, which
    // holds class-specific bits.
    EXPECT_EQ(WS_CHILD | WS_VISIBLE | WS_TABSTOP, created.GetStyle() & 0xFFFF0000);
    EXPECT_EQ(300, created.GetDlgCtrlID());
}

TEST_F(SliderTest, SetPegsRefusesBadInputAndKeepsTheModel) {
    FormatSlider(60, 300, {25, 50, 75});
    // Nine positions, and ten colours because a table of count pegs uses count + 1 of them. Each
    // case below thus breaks one rule and is valid otherwise.
    const float pos[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    const COLORREF colors[10] = {};
    const struct {
        float min, max;
        int count;
        const float* positions;
        const COLORREF* colors;
        const char* what;
    } cases[] = {
        {0, 100, 3, nullptr, colors, "null positions"},
        {0, 100, 3, pos, nullptr, "null colours"},
        {0, 100, -1, pos, colors, "count -1"},
        {50, 50, 3, pos, colors, "min == max"},
        {0, 100, 9, pos, colors, "count 9"},
    };
    // Every refusal has to leave the earlier table whole. Had the positions been copied before the
    // check, peg 1 would read 20 instead of 50; had the range been stored first, the min == max
    // case would leave a maximum of 50.
    for (const auto& c : cases) {
        EXPECT_FALSE(slider_.SetPegs(c.min, c.max, c.count, c.positions, kGaps, c.colors)) << c.what;
        EXPECT_EQ(3, slider_.GetModel()->GetPegCount()) << c.what;
        EXPECT_EQ(3, slider_.GetPegCount()) << c.what;
        EXPECT_FLOAT_EQ(100.0f, slider_.GetMaxPosition()) << c.what;
        EXPECT_FLOAT_EQ(50.0f, Pos(1)) << c.what;
    }
    // Count 3 with eight colours: the end takes colors[3], as the third peg does.
    CMultiSlider* m = slider_.GetModel();
    EXPECT_EQ(kColors[0], m->GetStartColor());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(kColors[i + 1], m->GetPeg(i).m_Color) << "peg " << i;
    EXPECT_EQ(kColors[3], m->GetEndColor());
}

TEST_F(SliderTest, Geometry) {
    CMultiSliderRenderer* r = slider_.GetRenderer();
    slider_.SetOrientation(1);
    // The figures fit 4 + pos * (length - 10) / 100. For length 100 and position 50 that is 4 + 45
    // = 49.
    const struct {
        int length;
        float pos;
        int pixel;
    } toPixel[] = {{100, 0, 4}, {100, 50, 49}, {100, 100, 94}, {300, 50, 149}, {300, 100, 294}};
    for (const auto& c : toPixel) {
        slider_.MoveWindow(0, 0, 60, c.length);
        EXPECT_EQ(c.pixel, r->PosToPixel(c.pos)) << "L " << c.length << ", pos " << c.pos;
    }
    // The way back is not the exact inverse. It starts at pixel 5 and spans length - 9 pixels:
    // pixel 50 of 100 gives 45 * 100 / 91, about 49.5. Pixels outside the span are clamped to 0 or
    // 100.
    const struct {
        int length;
        int pixel;
        float pos;
    } toPos[] = {{100, 5, 0.0f},
                 {100, 0, 0.0f},
                 {100, 96, 100.0f},
                 {100, 500, 100.0f},
                 {100, 50, 45.0f * 100 / 91},
                 {300, 5, 0.0f},
                 {300, 150, 145.0f * 100 / 291},
                 {300, 296, 100.0f}};
    for (const auto& c : toPos) {
        slider_.MoveWindow(0, 0, 60, c.length);
        EXPECT_FLOAT_EQ(c.pos, r->PixelToPos(c.pixel)) << "L " << c.length << ", pixel " << c.pixel;
    }

    // L = 300 over 0..290: one unit per pixel. Pegs 5 px apart stack: the
    // second one's markers sit 11 px further out, in both rows.
    slider_.MoveWindow(0, 0, 60, 300);
    // With this range PosToPixel is simply pos + 4, so the pegs lie on pixels 104 and 109. Their 9
    // px markers would overlap.
    const float pegs[2] = {100, 105};
    // The pegs are closer together than their gaps of 10, and SetPegs still accepts them: the gaps
    // limit later moves, not the table.
    ASSERT_TRUE(slider_.SetPegs(0, 290, 2, pegs, kGaps, kColors));
    slider_.SetMarkerOption(FALSE, TRUE);
    EXPECT_EQ(0, r->GetStackLevel(0));
    EXPECT_EQ(1, r->GetStackLevel(1));
    // Along the slider a marker reaches from pixel - 3 to pixel + 6: 101 to 110 for peg 0. Across
    // it, row 1 starts at the middle, x 30, and grows to the right, while row 0 ends there and
    // grows to the left. Level 1 therefore moves 30 to 41 in row 1 and 13 to 2 in row 0.
    const struct {
        BOOL vertical;
        int peg;
        BOOL row1;
        CRect expected;
    } rects[] = {
        {TRUE, 0, TRUE, CRect(30, 101, 47, 110)},
        {TRUE, 1, TRUE, CRect(41, 106, 58, 115)},
        {TRUE, 0, FALSE, CRect(13, 101, 30, 110)},
        {TRUE, 1, FALSE, CRect(2, 106, 19, 115)},
    };
    for (const auto& c : rects) {
        CRect rc;
        r->GetPegRect(c.peg, rc, c.row1);
        EXPECT_EQ(c.expected, rc) << "peg " << c.peg << " row " << (c.row1 ? 1 : 0);
    }
    // Horizontal, 300 x 60: row 1 on the top side, row 0 on the bottom.
    slider_.SetOrientation(0);
    // Turning the slider swaps the axes and also the sides: row 1 now takes 13 to 30 across, the
    // numbers row 0 had when vertical.
    slider_.MoveWindow(0, 0, 300, 60);
    CRect rc;
    r->GetPegRect(0, rc, TRUE);
    EXPECT_EQ(CRect(101, 13, 110, 30), rc);
    r->GetPegRect(1, rc, FALSE);
    EXPECT_EQ(CRect(106, 41, 115, 58), rc);

    // Hit test: pegs in index order (where the stacked markers overlap, the
    // first peg wins), then the two end squares beside the channel.
    slider_.SetOrientation(1);
    slider_.MoveWindow(0, 0, 60, 300);
    // The point (43, 108) lies in both markers, x 41 to 47 and y 106 to 110 being shared, and the
    // lower index is answered. The next point, (55, 112), is inside peg 1's marker alone.
    EXPECT_EQ(0, r->HitTest(43, 108));
    EXPECT_EQ(1, r->HitTest(55, 112));
    // The answers -3 and -2 are the start and the end, -1 is nothing. An x of 70 is beyond the
    // control's width of 60 and still counts as an end square.
    EXPECT_EQ(-3, r->HitTest(70, 6));
    EXPECT_EQ(-2, r->HitTest(70, 294));
    EXPECT_EQ(-1, r->HitTest(2, 200));
}

// A vertical slider 109 px long over 0..100: pixel p is position p - 5, so
// the drag limits land on whole pixels.
TEST_F(SliderTest, PressAndRelease) {
    // FormatSlider selected peg 0, so the press on the bare channel really changes the selection.
    // It is reported with index -1 and a zeroed peg.
    FormatSlider(60, 109, {20, 50, 75});
    Press(CPoint(20, 60));
    Release(CPoint(20, 60));
    ASSERT_EQ(1u, dlg_.notes.size()) << Describe(dlg_.notes);
    EXPECT_EQ(1u, dlg_.notes[0].code);
    EXPECT_EQ(-1, dlg_.notes[0].index);
    EXPECT_EQ(0u, dlg_.notes[0].color);
    EXPECT_EQ(0.0f, dlg_.notes[0].pos);
    EXPECT_EQ(-1, slider_.GetSelIndex());

    dlg_.notes.clear();
    Press(Marker(1));
    Release(Marker(1));
    // A click without a move still closes with 3 and 7, though no 2 is sent and the peg stays on
    // 50.
    EXPECT_EQ((std::vector<UINT>{1, 3, 7}), Codes(dlg_.notes)) << Describe(dlg_.notes);
    for (const Note& n : dlg_.notes) {
        EXPECT_EQ(1, n.index);
        EXPECT_EQ(kColors[2], n.color);
        EXPECT_FLOAT_EQ(50.0f, n.pos);
    }
    // The button is up, so the mouse capture has to be released, or later mouse messages would go
    // on to the slider.
    EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(SliderTest, DragStopsAtTheNeighboursGapAndSnapsBackFarAway) {
    FormatSlider(60, 109, {20, 50, 75});
    CPoint at = Marker(0);
    // The walk goes down pixel by pixel so that it passes y 45, which is position 40 and the
    // limit, before it carries on to y 60, position 55.
    Press(at);
    for (int y = at.y + 1; y <= 60; ++y)
        Drag(CPoint(at.x, y));
    Release(CPoint(at.x, 60));
    // Peg 1 at 50 with its gap of 10: peg 0 ends on 40, never past it.
    EXPECT_FLOAT_EQ(40.0f, Pos(0));
    float last = 0;
    for (const Note& n : dlg_.notes) {
        if (n.code != 2) continue;
        EXPECT_LE(n.pos, 40.0f);
        EXPECT_EQ(0, n.index);
        last = n.pos;
    }
    EXPECT_FLOAT_EQ(40.0f, last);
    const std::vector<UINT> codes = Codes(dlg_.notes);
    // Guards the iterator arithmetic below, which needs three codes at the front and two at the
    // back.
    ASSERT_GE(codes.size(), 5u);
    EXPECT_EQ(1u, codes.front());
    // A drag step sends 2 and then 7; the release at the end sends 3 and then 7.
    EXPECT_EQ((std::vector<UINT>{2, 7}), std::vector<UINT>(codes.begin() + 1, codes.begin() + 3));
    EXPECT_EQ((std::vector<UINT>{3, 7}), std::vector<UINT>(codes.end() - 2, codes.end()));

    // Pressed on 55 (position 50), dragged to 65, then 201 px off the channel: back to 50.
    const int x = Marker(1).x;
    Press(CPoint(x, 55));
    ASSERT_EQ(1, slider_.GetSelIndex());
    // Pixel 70 is position 65, exactly the highest allowed value: peg 2 on 75 less the gap of 10.
    Drag(CPoint(x, 70));
    EXPECT_FLOAT_EQ(65.0f, Pos(1));
    // The distance from the channel decides here, not y 90. The peg returns to the value it had at
    // the press, not to the last one dragged.
    Drag(CPoint(x + 201, 90));
    EXPECT_FLOAT_EQ(50.0f, Pos(1));
    Release(CPoint(x + 201, 90));
}

TEST_F(SliderTest, KeySteps) {
    FormatSlider(60, 109, {10, 50, 75});
    // Peg 0 sits on its lower limit (min + gap 10): Page Up is refused in silence.
    Key(VK_PRIOR);
    EXPECT_TRUE(dlg_.notes.empty()) << Describe(dlg_.notes);
    EXPECT_FLOAT_EQ(10.0f, Pos(0));

    // Page Down adds 0.1 and Left takes off 0.025, hence 10, then 10.1, then 10.075. A key step is
    // complete at once, so it sends 3 and 7 without a 2.
    Key(VK_NEXT);
    EXPECT_EQ((std::vector<UINT>{3, 7}), Codes(dlg_.notes)) << Describe(dlg_.notes);
    EXPECT_FLOAT_EQ(10.1f, Pos(0));
    EXPECT_FLOAT_EQ(10.1f, dlg_.notes[0].pos);
    Key(VK_LEFT);
    EXPECT_FLOAT_EQ(10.075f, Pos(0));
    Key(VK_END);  // beyond peg 1's gap: refused
    EXPECT_FLOAT_EQ(10.075f, Pos(0));
    // Two accepted keys with two notes each; the refused End added none.
    EXPECT_EQ(4u, dlg_.notes.size()) << Describe(dlg_.notes);
}

TEST_F(SliderTest, TabCycles) {
    // The order is the start (-3), the pegs by index, the end (-2), then the start again. With no
    // pegs the two ends alternate, and from no selection (-1) Tab goes to the start.
    const struct {
        std::vector<float> pegs;
        int start;
        std::vector<int> expected;
    } cases[] = {{{}, -1, {-3, -2, -3}}, {{20, 50, 75}, -3, {0, 1, 2, -2, -3}}};
    for (const auto& c : cases) {
        FormatSlider(60, 300, c.pegs);
        // Has to follow FormatSlider, which selects index 0.
        slider_.SetSelIndex(c.start);
        std::vector<int> seen;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            Key(VK_TAB);
            seen.push_back(slider_.GetSelIndex());
        }
        EXPECT_EQ(c.expected, seen) << c.pegs.size() << " pegs";
        // Neither SetSelIndex nor Tab tells the parent about the new selection; a press with the
        // mouse does.
        EXPECT_TRUE(dlg_.notes.empty()) << Describe(dlg_.notes);
    }
}

TEST_F(SliderTest, DeleteSelected) {
    FormatSlider(60, 300, {20, 50, 75});
    slider_.SetSelIndex(1);
    slider_.DeleteSelected(TRUE);
    // Three steps are reported in order: 4 carries the peg as it was before it went, 1 the peg
    // selected in its place, here the previous one, and 7 closes the change with index -1.
    ASSERT_EQ((std::vector<UINT>{4, 1, 7}), Codes(dlg_.notes)) << Describe(dlg_.notes);
    EXPECT_EQ(1, dlg_.notes[0].index);
    EXPECT_FLOAT_EQ(50.0f, dlg_.notes[0].pos);
    EXPECT_EQ(0, dlg_.notes[1].index);
    EXPECT_FLOAT_EQ(20.0f, dlg_.notes[1].pos);
    EXPECT_EQ(-1, dlg_.notes[2].index);
    EXPECT_EQ(2, slider_.GetModel()->GetPegCount());

    // The last peg of the table is gone; a drag of the new last peg must not read past the model.
    dlg_.notes.clear();
    // After the deletion index 1 is the peg on 75, which has no neighbour above it.
    slider_.SetSelIndex(1);
    Key(VK_NEXT);
    EXPECT_EQ((std::vector<UINT>{3, 7}), Codes(dlg_.notes)) << Describe(dlg_.notes);
}

TEST_F(SliderTest, StaleSelectionAndTinyControlsChangeNothing) {
    // The format dialog's one-zone case: no pegs, then selection 0, and a key before any paint.
    FormatSlider(60, 300, {});
    slider_.SetSelIndex(0);
    // The keys meet a selected index with no peg behind it, and the move and release that follow
    // had no press before them. All of them must pass without a note.
    Key(VK_PRIOR);
    Key(VK_HOME);
    Drag(CPoint(40, 100));
    Release(CPoint(40, 100));
    EXPECT_TRUE(dlg_.notes.empty()) << Describe(dlg_.notes);
    EXPECT_EQ(0, slider_.GetModel()->GetPegCount());
    CPeg peg;
    slider_.GetSelectedPeg(peg);
    EXPECT_EQ(0.0f, peg.m_Position);
    // With nothing to move, the setter answers -1.
    EXPECT_EQ(-1, slider_.SetSelectedPegPos(5.0f, TRUE));

    // 9 px long: a drag step has no pixels to map and stores nothing.
    slider_.SetOrientation(1);
    // The pixel span in the Geometry test is length - 9, which is 0 here, so mapping a pixel to a
    // position would divide by zero. Peg 0 is selected by the set-up, so the moves do have a peg
    // they could change.
    FormatSlider(60, 9, {50});
    Drag(CPoint(40, 3));
    Drag(CPoint(40, 8));
    for (const Note& n : dlg_.notes)
        EXPECT_NE(2u, n.code) << Describe(dlg_.notes);
    EXPECT_FLOAT_EQ(50.0f, Pos(0));
}

// ---------------------------------------------------------------------------
// Painting

TEST_F(SliderTest, PaintsRangesAndMarkers) {
    FormatSlider(60, 300, {25, 50, 75});
    slider_.SetSelIndex(1);
    CMultiSliderRenderer* r = slider_.GetRenderer();
    {
        // Draws into an off-screen surface of the control's size, so neither the screen nor a
        // WM_PAINT is involved.
        Surface s(60, 300);
        r->Draw(&s.dc);
        // Channel column x 5..28, rows 5.. along; each range's middle shows its colour.
        const struct {
            float centre;
            COLORREF expected;
        } ranges[] = {{12.5f, kColors[0]}, {37.5f, kColors[1]}, {62.5f, kColors[2]}, {87.5f, kColors[3]}};
        for (const auto& c : ranges) {
            // Maps the middle of a range to its row in the channel: 12.5 gives 5 + 36 = 41.
            const int y = 5 + static_cast<int>(c.centre * 290 / 100);
            EXPECT_EQ(c.expected, s.At(15, y)) << "range around " << c.centre;
        }
        for (int i = 0; i < 3; ++i) {
            const int p = r->PosToPixel(slider_.GetModel()->GetPeg(i).m_Position);
            // The selected peg's marker is filled green and the others white. The point lies on
            // the marker's middle line, 4 px into row 1.
            EXPECT_EQ(i == 1 ? RGB(0, 255, 0) : RGB(255, 255, 255), s.At(34, p + 1)) << "marker " << i;
        }
    }
    {
        // The main window's bar: horizontal, no rows; the channel fills the control.
        slider_.SetOrientation(0);
        slider_.SetMarkerOption(TRUE, FALSE);
        slider_.SetMarkerOption(FALSE, FALSE);
        // With both rows off the channel reaches the edges, so pixels 1 and 298 already show the
        // first and the last colour.
        slider_.MoveWindow(10, 10, 300, 16);
        Surface s(300, 16);
        r->Draw(&s.dc);
        EXPECT_EQ(kColors[0], s.At(1, 8));
        EXPECT_EQ(kColors[2], s.At(160, 8));
        EXPECT_EQ(kColors[3], s.At(298, 8));
        // No pixel in the column of peg 0 may be black between the top and bottom edge.
        const int p = r->PosToPixel(25.0f);
        for (int y = 1; y < 15; ++y)
            EXPECT_NE(0u, s.At(p, y) & 0xFFFFFF) << "no marker outline at y " << y;
    }
    {
        slider_.MoveWindow(10, 10, 300, 10);
        // The surface starts in a colour the control does not use. Finding it still in the middle
        // shows that a bar only 10 px high gets no channel.
        Surface s(300, 10, RGB(1, 2, 3));
        r->Draw(&s.dc);
        EXPECT_EQ(RGB(1, 2, 3), s.At(150, 5));
    }
    {
        // A horizontal slider 8 px long with a row: no channel to fill, no crash.
        slider_.SetMarkerOption(TRUE, TRUE);
        slider_.MoveWindow(10, 10, 8, 40);
        Surface s(8, 40, RGB(1, 2, 3));
        // Calls DrawChannel directly, so the result does not depend on what Draw does around it
        // for so short a control.
        r->DrawChannel(&s.dc);
        EXPECT_EQ(RGB(1, 2, 3), s.At(4, 20));
    }
}

TEST_F(SliderTest, UnusedPaintersDraw) {
    FormatSlider(60, 300, {50});
    CMultiSliderRenderer* r = slider_.GetRenderer();
    Surface s(60, 300, RGB(255, 255, 255));
    // Inverting turns the white ground black, which is why the surface is white and the tip is
    // expected to be black. The surface is wiped again before the next painter.
    r->DrawInvertedMarker(&s.dc, 30, 100, 6, 0);
    EXPECT_EQ(RGB(0, 0, 0), s.At(30, 101)) << "the tip, inverted";
    s.dc.FillSolidRect(0, 0, 60, 300, RGB(255, 255, 255));
    r->DrawPegEnds(&s.dc);
    // Counts pixels that are no longer white instead of comparing text, since the exact glyphs
    // depend on the font.
    int dark = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 30; x < 60; ++x)
            dark += s.At(x, y) != RGB(255, 255, 255);
    EXPECT_GT(dark, 0) << "text in the end square of row 1";
}

// ---------------------------------------------------------------------------
// Tooltips

std::vector<std::pair<UINT_PTR, std::string>> Tools(HWND tip) {
    std::vector<std::pair<UINT_PTR, std::string>> out;
    const int n = static_cast<int>(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        TOOLINFOA ti = {};
        // The tooltip control checks cbSize and refuses sizes it does not know.
        ti.cbSize = CToolTipCtrl::kToolInfoSize;
        // The enumeration fills in the window and id that name the tool, and TTM_GETTEXT below
        // needs both to find its text.
        if (!::SendMessageA(tip, TTM_ENUMTOOLSA, i, reinterpret_cast<LPARAM>(&ti))) continue;
        char text[128] = "";
        ti.lpszText = text;
        ::SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&ti));
        out.push_back({ti.uId, text});
    }
    // Sorted by id, so the expected lists do not depend on the order in which the tools were
    // added.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(SliderTest, StaticToolTips) {
    typedef std::vector<std::pair<UINT_PTR, std::string>> ToolList;
    FormatSlider(60, 300, {25, 50, 75});
    HWND tip = slider_.GetRenderer()->GetToolTip().m_hWnd;
    ASSERT_NE(nullptr, tip);
    // Tool 2 shows the total, and peg i has id 6 + i.
    EXPECT_EQ((ToolList{{2, "&Total Size: 100.00 MB"},
                        {6, "Position: 25.00 MB"},
                        {7, "Position: 50.00 MB"},
                        {8, "Position: 75.00 MB"}}),
              Tools(tip));

    slider_.SetMarkerOption(TRUE, FALSE);
    slider_.EnableToolTips(TRUE);
    // Without a marker row there is nothing to point at, so the peg tools go and the total stays.
    EXPECT_EQ((ToolList{{2, "&Total Size: 100.00 MB"}}), Tools(tip));

    slider_.SetToolTipFormat("");
    slider_.EnableToolTips(TRUE);
    EXPECT_TRUE(Tools(tip).empty());
}

// A slider set up before its window shows (a dialog's OnInitDialog) makes
// its tooltip at its first paint.
TEST_F(SliderTest, AHiddenSliderMakesItsToolTipAtItsFirstPaint) {
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "hidden", WS_POPUP, 0, 0, 200, 400, nullptr, nullptr));
    CMultiSliderCtrl slider;
    ASSERT_TRUE(slider.Create(CRect(10, 10, 70, 310), &parent, 1));
    float positions[8] = {25, 50, 75};
    ASSERT_TRUE(slider.SetPegs(0.0f, 100.0f, 3, positions, kGaps, kColors));
    slider.SetMarkerOption(TRUE, TRUE);
    slider.EnableToolTips(TRUE);
    // EnableToolTips was called, but the parent is still hidden, so the request is remembered and
    // no window is made yet.
    EXPECT_EQ(nullptr, slider.GetRenderer()->GetToolTip().m_hWnd);
    parent.ShowWindow(SW_SHOWNOACTIVATE);
    // UpdateWindow paints before it returns, so the tooltip can be checked at once. Four tools are
    // then expected: the total and three pegs.
    slider.UpdateWindow();
    HWND tip = slider.GetRenderer()->GetToolTip().m_hWnd;
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(4u, Tools(tip).size());
    parent.DestroyWindow();
}

// The tools are rebuilt only when a paint would change them: a dragged peg's
// tool follows it at the next paint, and a paint with nothing changed keeps
// the tools as they are.
TEST_F(SliderTest, ToolTipsFollowAMovedPegAtThePaint) {
    FormatSlider(60, 300, {25, 50, 75});
    HWND tip = slider_.GetRenderer()->GetToolTip().m_hWnd;
    ASSERT_NE(nullptr, tip);
    const CPoint at = Marker(0);
    Press(at);
    // Moves peg 0 by 30 px to about 35, which stays below its limit of 40 (peg 1 on 50 less the
    // gap).
    Drag(CPoint(at.x, at.y + 30));
    Release(CPoint(at.x, at.y + 30));
    // RDW_UPDATENOW paints inside the call, and it is this paint that refreshes the tools.
    slider_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_GT(Pos(0), 26.0f) << "the drag moved the first peg";
    char moved[64];
    std::snprintf(moved, sizeof(moved), "Position: %.2f MB", static_cast<double>(Pos(0)));
    const auto tools = Tools(tip);
    int firstPegTools = 0;
    for (const auto& tool : tools) {
        // Id 6 is the tool of peg 0, the one that was dragged.
        if (tool.first != 6) continue;
        ++firstPegTools;
        EXPECT_EQ(moved, tool.second);
    }
    EXPECT_GT(firstPegTools, 0);
    EXPECT_EQ(4u, tools.size());

    slider_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(tools, Tools(tip));
}

TEST(MultiSliderFormat, TokensAndLines) {
    CPeg peg;
    peg.m_Color = RGB(12, 0xAB, 51);
    peg.m_Position = 12.5f;
    // A doubled ampersand is reduced before the tokens are replaced, so "&&R" turns into "&R" and
    // then into the red value 12. Hex values have two digits (12 is 0C), and the float form
    // divides by 255: 51 / 255 = 0.200.
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"&&R", "12"},        {"&R,&G,&B", "12,171,51"},        {"&HEXG", "AB"},     {"&HEXR", "0C"},
        {"&FLOATB", "0.200"}, {"at &SELPOS MB", "at 12.50 MB"}, {"a && b", "a & b"},
    };
    for (const auto& c : cases) {
        CString text(c.format);
        CMultiSliderRenderer::FormatToolTip(text, peg);
        EXPECT_STREQ(c.expected, text) << c.format;
    }
    // Lines are counted from 0, and a line past the last one reads as empty.
    EXPECT_STREQ("", CMultiSliderRenderer::GetFormatLine("one line", 2));
    EXPECT_STREQ("one line", CMultiSliderRenderer::GetFormatLine("one line", 0));
    EXPECT_STREQ("b", CMultiSliderRenderer::GetFormatLine("a\nb\nc", 1));
    EXPECT_STREQ("c", CMultiSliderRenderer::GetFormatLine("a\nb\nc", 2));
    EXPECT_STREQ("", CMultiSliderRenderer::GetFormatLine("", 0));
}

// The drag tips on screen: top-level tooltip windows of this thread without an owner.
std::vector<HWND> DragTips() {
    std::vector<HWND> out;
    for (HWND hwnd : qvtest::ThreadWindows()) {
        char cls[64] = "";
        ::GetClassNameA(hwnd, cls, sizeof(cls));
        // The missing owner tells a drag tip from the slider's static tooltip. The class name is
        // compared without regard to case, as Windows does.
        if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0 && ::GetWindow(hwnd, GW_OWNER) == nullptr)
            out.push_back(hwnd);
    }
    return out;
}

std::string TrackText(HWND tip) {
    // Window and id stay zero because TTM_GETTEXT finds a tool by that pair, and the drag tip's
    // one tool is registered under it.
    TOOLINFOA ti = {};
    ti.cbSize = CToolTipCtrl::kToolInfoSize;
    char text[128] = "";
    ti.lpszText = text;
    ::SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&ti));
    return text;
}

TEST_F(SliderTest, DragTipFollowsTheValueAndGoesAway) {
    FormatSlider(60, 109, {20, 50, 75});
    const CPoint at = Marker(1);
    Press(at);
    // The press alone shows no tip; the first move does.
    EXPECT_TRUE(DragTips().empty());
    // Marker(1) is at y 54: position 50 maps to pixel 53, and 1 is added. Three pixels on is y 57,
    // position 52; seven pixels on is y 61, position 56.
    Drag(CPoint(at.x, at.y + 3));
    const std::vector<HWND> tips = DragTips();
    ASSERT_EQ(1u, tips.size());
    const HWND tip = tips[0];
    EXPECT_TRUE(::GetWindowLongA(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ("52.00 MB", TrackText(tip));
    CRect first;
    ::GetWindowRect(tip, &first);
    Drag(CPoint(at.x, at.y + 7));
    EXPECT_EQ("56.00 MB", TrackText(tip));
    CRect second;
    ::GetWindowRect(tip, &second);
    // The text changes with the value, but the tip window stays where it first appeared.
    EXPECT_EQ(first.TopLeft(), second.TopLeft());
    Release(CPoint(at.x, at.y + 7));
    // The release destroys the window; hiding it would leave the handle valid.
    EXPECT_FALSE(::IsWindow(tip));
    EXPECT_TRUE(DragTips().empty());

    // The dialog closed under a drag (the disk went away): the tip goes with it.
    const CPoint again = Marker(1);
    Press(again);
    Drag(CPoint(again.x, again.y + 5));
    ASSERT_EQ(1u, DragTips().size());
    // The button is still down here, so the tip has to be removed by the destruction and not by a
    // release.
    dlg_.DestroyWindow();
    EXPECT_TRUE(DragTips().empty());
}

TEST_F(SliderTest, Screenshots) {
    // Sets the button face colour so the picture does not depend on the machine's colour scheme.
    mfctest::SysColors colors({{COLOR_BTNFACE, RGB(212, 208, 200)}});
    ::SetWindowPos(dlg_.m_hWnd, nullptr, 0, 0, 420, 360, SWP_NOMOVE | SWP_NOZORDER);
    FormatSlider(70, 280, {30, 55, 80});
    slider_.SetSelIndex(1);
    bar_.SetOrientation(0);
    const float zones[3] = {30, 55, 80};
    // The gaps may be null, unlike the positions and the colours, which SetPegs refuses when null.
    ASSERT_TRUE(bar_.SetPegs(0, 100, 3, zones, nullptr, kColors));
    bar_.GetModel()->SetUseZeroColor(FALSE);
    bar_.SetMarkerOption(TRUE, FALSE);
    bar_.SetMarkerOption(FALSE, FALSE);
    bar_.SetUseSysColor(FALSE);
    bar_.SetBkColor(0xFFFFFF);
    bar_.MoveWindow(100, 20, 280, 16);
    dlg_.Invalidate();
    // Paints the dialog now; the pump after it lets messages that follow from the painting run
    // before the capture.
    dlg_.UpdateWindow();
    qvtest::PumpFor(100);
    EXPECT_NE("", qvtest::SaveScreenshot(dlg_.m_hWnd, "multislider_zones"));
    const qvtest::Capture bar = qvtest::CaptureClient(bar_.m_hWnd);
    ASSERT_FALSE(bar.Empty());
    // Pixel 20 of 280 lies before the first zone border at 30, pixel 270 after the last one at 80.
    EXPECT_EQ(kColors[0], bar.At(20, 8));
    EXPECT_EQ(kColors[3], bar.At(270, 8));
}

}  // namespace
