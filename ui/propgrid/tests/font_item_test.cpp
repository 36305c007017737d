// The font row: its sample, its height after the dialog, and the dialog run
// from the row as a user does.
#include <gtest/gtest.h>

#include "dialogs.h"
#include "grid_fixture.h"
#include "propgrid/OptionTreeFontItem.h"
#include "propgrid/OptionTreeFontSelDialog.h"
#include "propgrid/propgrid_fontres.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"

using namespace gridtest;

namespace {

// A negative lfHeight asks for character height instead of cell height, so PixelFont(face, 12)
// stores -12, and the tests compare against that negative number. The face must fit lfFaceName
// with its terminator, because lstrcpyA checks no length.
LOGFONT PixelFont(const char* face, int pixels, LONG weight = FW_NORMAL) {
    LOGFONT lf = {};
    lstrcpyA(lf.lfFaceName, face);
    lf.lfHeight = -pixels;
    lf.lfWeight = weight;
    return lf;
}

class FontItemTest : public GridTest {
protected:
    void Build(DWORD options = 0) {
        MakeTree(OTO_NOTIFY, 360, 300);
        cat = tree.InsertItem(Plain("Fonts"));
        item = new COptionTreeFontItem;
        item->SetLabelText("Caption font");
        tree.InsertItem(item, cat);
        // This must follow InsertItem: CreateFontItem returns 0 and stores nothing for an item
        // without a tree. The assertion leaves only Build, not the calling test.
        ASSERT_EQ(item->CreateFontItem(PixelFont("DejaVu Sans", 12), RGB(0, 0, 160), options), 1);
        tree.ExpandAll();
        Repaint();
    }
    // Activates the row; the action answers the dialog.
    void RunDialog(std::function<void(HWND)> action) {
        // The answer is armed before Activate, because the dialog runs inside that call and the
        // tests read the item as soon as it returns.
        pgtest::AnswerDialog("Font", action);
        item->Activate();
    }
    COptionTreeItem* cat = nullptr;
    COptionTreeFontItem* item = nullptr;
};

TEST(FontItem, CreateNeedsATree) {
    COptionTreeFontItem item;
    LOGFONT lf = PixelFont("DejaVu Sans", 12);
    EXPECT_EQ(item.CreateFontItem(lf, RGB(1, 2, 3), 0), 0);
    EXPECT_EQ(item.GetColor(), 0u) << "nothing stored";
    EXPECT_EQ(item.GetItemKind(), OT_ITEM_FONT);
}

TEST_F(FontItemTest, RowGrowsForALargeFontAndShrinksBack) {
    Build();
    // SetCurrentFont alone leaves the row height as it was; the height is worked out again when
    // the dialog closes with OK. 24 pixels plus 10 gives 34, while 8 plus 10 would be 18, so the
    // small font ends at the row's usual 21.
    item->SetCurrentFont(PixelFont("DejaVu Sans", 24));
    RunDialog([](HWND dlg) { pgtest::ClickButton(dlg, IDC_OT_FONT_OK); });
    EXPECT_EQ(item->GetHeight(), 34);
    EXPECT_EQ(item->IsLabelAtTop(), 1);

    item->SetCurrentFont(PixelFont("DejaVu Sans", 8));
    RunDialog([](HWND dlg) { pgtest::ClickButton(dlg, IDC_OT_FONT_OK); });
    EXPECT_EQ(item->GetHeight(), 21);
    EXPECT_EQ(item->IsLabelAtTop(), 0);
}

TEST_F(FontItemTest, CancelAndFaceAndSizeChangeNothing) {
    Build();
    item->SetCurrentFont(PixelFont("DejaVu Sans", 24, FW_BOLD));
    for (int button : {IDCANCEL, IDC_OT_FONT_FACESIZE}) {
        RunDialog([button](HWND dlg) {
            // Size 8 is picked before either button, so a choice that leaked through would show as
            // a height other than -24.
            pgtest::ChooseEntry(dlg, IDC_OT_FONT_SIZE, "8");
            pgtest::ClickButton(dlg, button);
        });
        LOGFONT lf = {};
        item->GetCurrentFont(&lf);
        EXPECT_EQ(lf.lfHeight, -24) << "button " << button;
        EXPECT_EQ(lf.lfWeight, FW_BOLD) << "button " << button;
        EXPECT_EQ(item->GetColor(), RGB(0, 0, 160));
        // Still 21 although the font is 24 pixels high, since no OK has made the row measure it.
        EXPECT_EQ(item->GetHeight(), 21) << "button " << button;
    }
    EXPECT_TRUE(host.notices.empty() || host.Count(OTN_ITEM_CHANGED) == 0) << "the row never commits";
}

TEST_F(FontItemTest, ResetReturnsToTheCreatedFont) {
    Build(OTFD_SHOW_RESET);
    // This font differs from the created one in face, height and weight, so each of the three
    // checks below proves that a value was restored.
    item->SetCurrentFont(PixelFont("DejaVu Sans Mono", 20, FW_BOLD));
    RunDialog([](HWND dlg) {
        pgtest::ClickButton(dlg, IDC_OT_FONT_RESET);
        pgtest::ClickButton(dlg, IDC_OT_FONT_OK);
    });
    LOGFONT lf = {};
    item->GetCurrentFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
}

TEST_F(FontItemTest, RowTextAndItsColour) {
    Build();
    CString sample;
    sample.LoadString(IDS_OT_SAMPLE_TEXT);
    EXPECT_STREQ(item->GetDisplayText(), sample);
    item->SetSampleText("Quarvel");
    item->SetOption(OTFD_SAMPLE_TEXT, 1);
    EXPECT_STREQ(item->GetDisplayText(), "Quarvel");
    // The sample text option is cleared before the face name option is set, so the test does not
    // depend on which of the two would win.
    item->SetOption(OTFD_SAMPLE_TEXT, 0);
    item->SetOption(OTFD_SAMPLE_FACENAME, 1);
    EXPECT_STREQ(item->GetDisplayText(), "DejaVu Sans");

    // Counts exact colour matches inside the value rectangle after a fresh repaint. Callers ask
    // for more than 10 pixels and not for an exact number, because that depends on how the glyphs
    // are rasterised.
    auto count = [&](COLORREF colour) {
        Repaint();
        const qvtest::Capture c = qvtest::CaptureClient(List()->m_hWnd);
        const CRect value = item->GetValueRect();
        int n = 0;
        for (int y = value.top; y < value.bottom; ++y)
            for (int x = value.left; x < value.right; ++x) n += c.At(x, y) == colour;
        return n;
    };
    EXPECT_GT(count(RGB(0, 0, 160)), 10) << "sample in the row's colour";
    item->SetReadOnly(1);
    EXPECT_EQ(count(RGB(0, 0, 160)), 0);
    EXPECT_GT(count(::GetSysColor(COLOR_GRAYTEXT)), 10) << "grey when read-only";
}

TEST_F(FontItemTest, RealClickOpensTheDialogAndABoldLargerChoiceShows) {
    Build();
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    bool opened = false;
    // The action captures locals by reference, so it has to run before this test body ends.
    pgtest::AnswerDialog("Font", [&](HWND dlg) {
        opened = true;
        pgtest::ChooseEntry(dlg, IDC_OT_FONT_STYLE, "Bold");
        pgtest::ChooseEntry(dlg, IDC_OT_FONT_SIZE, "20");
        HWND ok = ::GetDlgItem(dlg, IDC_OT_FONT_OK);
        RECT r;
        ::GetClientRect(ok, &r);
        qvtest::Click(ok, CPoint(r.right / 2, r.bottom / 2));
        // The window goes only after the dialog's loop ends, and the loop ends only after this action.
        qvtest::PumpUntil([dlg] {
            CWnd* wnd = CWnd::FromHandlePermanent(dlg);
            return !wnd || !wnd->ContinueModal();
        });
    });
    const CRect value = item->GetValueRect();
    qvtest::Click(List()->m_hWnd, CPoint(value.left + 20, value.top + 10));
    // The click is handled through the message queue, so the test waits for the height to leave 21
    // before it reads the font.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return item->GetHeight() != 21; }, 5000)) << "dialog opened " << opened;
    LOGFONT lf = {};
    item->GetCurrentFont(&lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // 20 points at 96 pixels per inch is 26.67, which MulDiv rounds to 27; with the 10 added the
    // row is 37 high.
    EXPECT_EQ(item->GetHeight(), ::MulDiv(20, 96, 72) + 10);
    EXPECT_EQ(item->IsLabelAtTop(), 1);
    Repaint();
    qvtest::SaveScreenshot(host.m_hWnd, "propgrid_fontrow");
}

}  // namespace
