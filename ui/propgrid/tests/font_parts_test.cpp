// The font selection parts: size and face combos, the colour button, the
// dialog's conversions and its resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "propgrid/OptionTreeFontCombos.h"
#include "propgrid/OptionTreeFontSelColorButton.h"
#include "propgrid/OptionTreeFontSelDialog.h"
#include "host.h"
#include "propgrid/propgrid_fontres.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/msgseq.h"
#include "qvtest/pump.h"

namespace {

using pgtest::Host;

// Negative, as a character height. MulDiv rounds to the nearest pixel: at 96 pixels per inch 8
// points is 10.67 and gives -11, 10 points is 13.33 and gives -13.
int PointsHeight(int points) {
    return -::MulDiv(AfxGetPixelsPerInchY(), points, 72);
}

// ---- size combo ------------------------------------------------------------

class SizeCombo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(combo_.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, CRect(10, 10, 110, 200),
                                  &host_, 156));
    }
    // Joins the entries in list order, so one string comparison checks content, order and the
    // absence of extra entries.
    std::string Texts() {
        std::string all;
        for (int i = 0; i < combo_.GetCount(); ++i) {
            CString t;
            combo_.GetLBText(i, t);
            all += std::string(all.empty() ? "" : ",") + static_cast<LPCSTR>(t);
        }
        return all;
    }
    // The parent is declared first and so is destroyed last, after the combo.
    Host host_;
    COptionTreeFontSizeCombo combo_;
};

TEST_F(SizeCombo, SortsByHeightAndRefusesRepeats) {
    // A second argument of 0 lets the combo work out the height from the points. At 96 pixels per
    // inch 12, 8 and 10 become -16, -11 and -13, so the expected order follows the size of the
    // height and not its signed value.
    EXPECT_GE(combo_.AddSize(12, 0), 0);
    EXPECT_GE(combo_.AddSize(8, 0), 0);
    EXPECT_GE(combo_.AddSize(10, 0), 0);
    EXPECT_EQ(Texts(), "8,10,12");
    EXPECT_EQ(combo_.AddSize(10, 0), -1) << "a second 10";
    EXPECT_EQ(Texts(), "8,10,12");

    // Positive heights (raster cells) run upwards too.
    COptionTreeFontSizeCombo raster;
    ASSERT_TRUE(raster.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 50, 100), &host_, 157));
    // A height other than 0 is kept as given in the item data. The entries go in as 16, 10, 12 and
    // must come out as 10, 12, 16.
    raster.AddSize(12, 16);
    raster.AddSize(7, 10);
    raster.AddSize(9, 12);
    EXPECT_EQ(raster.GetItemData(0), 10u);
    EXPECT_EQ(raster.GetItemData(1), 12u);
    EXPECT_EQ(raster.GetItemData(2), 16u);
}

TEST_F(SizeCombo, TypedTextBecomesAHeight) {
    for (int points : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) combo_.AddSize(points, 0);
    const int entry0 = PointsHeight(8);
    // A typed number need not be in the list: 13, 7 and 1 are converted directly. "10.5" is
    // rounded to 11 points first and gives -15, where converting 10.5 itself would give -14. Text
    // that is no number, empty, negative or too large falls back to entry 0, the 8 point one,
    // which is -11.
    struct Case {
        const char* typed;
        int expected;
    } const cases[] = {
        {"10", PointsHeight(10)}, {"13", PointsHeight(13)}, {"10.5", PointsHeight(11)},
        {"7", PointsHeight(7)},   {"1", PointsHeight(1)},   {"x", entry0},
        {"", entry0},             {"-5", entry0},           {"99999", entry0},
    };
    for (const Case& c : cases) {
        // Clearing the selection also clears the edit field, so it has to come before the text is
        // set. With no selection, index -1 makes the combo read the typed text.
        combo_.SetCurSel(-1);
        combo_.SetWindowText(c.typed);
        EXPECT_EQ(combo_.GetItemHeight(-1), c.expected) << "typed \"" << c.typed << "\"";
    }
    // At 120 pixels per inch the same 10 points would be -17, so a display with another scale
    // fails here with a plain reason.
    EXPECT_EQ(PointsHeight(10), -13) << "the table assumes 96 pixels per inch";

    // A selection wins over the text.
    combo_.SetCurSel(combo_.FindStringExact(-1, "24"));
    combo_.SetWindowText("9");
    combo_.SetCurSel(combo_.FindStringExact(-1, "24"));
    // Both slots start at 1, so the 0 expected in hw[1] can only come from the call writing it.
    LONG hw[2] = {1, 1};
    EXPECT_EQ(combo_.GetSelectedHeight(hw, -1), PointsHeight(24));
    EXPECT_EQ(hw[0], PointsHeight(24));
    EXPECT_EQ(hw[1], 0);
}

TEST(Currency, ConvertsBothWays) {
    CY value = {};
    ASSERT_TRUE(TextToCurrency(&value, "10.5"));
    // CY is a 64-bit integer scaled by 10000, so 10.5 is held as 105000.
    EXPECT_EQ(value.int64, 105000);
    // A failed conversion must leave the value alone: the text made from it below is still 10.5.
    EXPECT_FALSE(TextToCurrency(&value, "ten"));
    CString text;
    ASSERT_TRUE(CurrencyToText(text, &value));
    EXPECT_STREQ(text, "10.5");
}

// ---- face combo --------------------------------------------------------------

ENUMLOGFONT Family(const char* name) {
    ENUMLOGFONT elf = {};
    // lstrcpynA cuts a longer name to fit and still terminates it.
    lstrcpynA(elf.elfLogFont.lfFaceName, name, LF_FACESIZE);
    elf.elfLogFont.lfHeight = -12;
    return elf;
}

class FaceCombo : public ::testing::Test {
protected:
    void SetUp() override {
        // The combo lives on the heap so that a test can destroy it early and then check that its
        // records are gone.
        combo_ = new COptionTreeFontNameCombo;
        ASSERT_TRUE(combo_->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS |
                                       CBS_SORT | WS_VSCROLL,
                                   CRect(10, 10, 210, 200), &host_, 154));
        // The record count is static and shared by all face combos, so the tests compare with this
        // starting value and do not assume 0.
        before_ = COptionTreeFontNameCombo::LiveRecordCount();
    }
    void TearDown() override { delete combo_; }
    Host host_;
    COptionTreeFontNameCombo* combo_ = nullptr;
    long before_ = 0;
};

TEST_F(FaceCombo, ListsFamiliesThatBeginOthersAndFreesEveryRecord) {
    // The longer name goes in first on purpose. A prefix search for "DejaVu Sans" would find
    // "DejaVu Sans Mono" and wrongly refuse the second family as a repeat.
    const ENUMLOGFONT mono = Family("DejaVu Sans Mono");
    const ENUMLOGFONT sans = Family("DejaVu Sans");
    EXPECT_GE(combo_->AddFont(&mono, TRUETYPE_FONTTYPE), 0);
    EXPECT_GE(combo_->AddFont(&sans, TRUETYPE_FONTTYPE), 0) << "a family that begins a listed one";
    EXPECT_EQ(combo_->AddFont(&sans, TRUETYPE_FONTTYPE), -1) << "the enumeration's repeat";
    EXPECT_EQ(combo_->GetCount(), 2);
    EXPECT_EQ(COptionTreeFontNameCombo::LiveRecordCount(), before_ + 2);

    // Lookups take the exact name before a prefix.
    ASSERT_EQ(combo_->SelectFaceName("DejaVu Sans"), 1);
    EXPECT_STREQ(combo_->GetItemLogFont(-1).lfFaceName, "DejaVu Sans");
    combo_->SetCurSel(-1);
    combo_->SetWindowText("DejaVu Sans");
    EXPECT_STREQ(combo_->GetItemLogFont(-1).lfFaceName, "DejaVu Sans") << "no selection, edit text";
    // The result is a found flag and not an index: "DejaVu Sans" sorts to position 0, yet
    // selecting it returned 1.
    EXPECT_EQ(combo_->SelectFaceName("Nothing Like It"), 0);

    combo_->ResetContent();
    EXPECT_EQ(COptionTreeFontNameCombo::LiveRecordCount(), before_) << "after ResetContent";
    EXPECT_EQ(combo_->GetItemRecord(-1), nullptr) << "an empty list has no record";

    // One record is left in the list, so the delete below has to free it without a ResetContent.
    combo_->AddFont(&mono, TRUETYPE_FONTTYPE);
    delete combo_;
    // Keeps TearDown from deleting the combo twice; deleting null does nothing.
    combo_ = nullptr;
    EXPECT_EQ(COptionTreeFontNameCombo::LiveRecordCount(), before_) << "after destruction";
}

TEST_F(FaceCombo, DrawsTheTrueTypeGlyphTransparentlyAndAlignsTheNames) {
    const ENUMLOGFONT tt = Family("DejaVu Sans");
    const ENUMLOGFONT raster = Family("Raster Face");
    const int ttIndex = combo_->AddFont(&tt, TRUETYPE_FONTTYPE);
    const int rasterIndex = combo_->AddFont(&raster, RASTER_FONTTYPE);
    ASSERT_GE(ttIndex, 0);
    ASSERT_GE(rasterIndex, 0);

    // One horizontal dialog unit in pixels. With a base unit of 8, u is 2: the glyph starts at x 2
    // and the name at 2 * 2 + 20 = 24.
    const int u = LOWORD(::GetDialogBaseUnits()) / 4;
    auto draw = [&](int index) {
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        CDC mem;
        mem.CreateCompatibleDC(&screen);
        CBitmap bmp;
        // The bitmap is made from the screen DC, because a new memory DC holds a monochrome bitmap
        // and a bitmap compatible with it would have no colours.
        bmp.CreateCompatibleBitmap(&screen, 200, 20);
        CBitmap* old = mem.SelectObject(&bmp);
        // This fill is not the window colour, so a pixel DrawItem left unpainted would fail the
        // background checks below.
        mem.FillSolidRect(0, 0, 200, 20, RGB(1, 2, 3));
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = static_cast<UINT>(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hDC = mem.GetSafeHdc();
        dis.rcItem = {0, 0, 200, 20};
        dis.itemData = combo_->GetItemData(index);
        combo_->DrawItem(&dis);
        qvtest::Capture c = qvtest::CaptureDC(mem.GetSafeHdc(), 0, 0, 200, 20);
        // The capture must be taken before this line. The old bitmap goes back because GDI cannot
        // delete one that is still selected, and bmp is destroyed before mem. The screen DC is
        // detached so that it is released and not deleted.
        mem.SelectObject(old);
        ::ReleaseDC(nullptr, screen.Detach());
        return c;
    };
    const qvtest::Capture ttShot = draw(ttIndex);
    const qvtest::Capture rasterShot = draw(rasterIndex);
    const COLORREF back = ::GetSysColor(COLOR_WINDOW);

    // The glyph's corner is its transparent colour: the row's background shows.
    const int glyphTop = (20 - 12) / 2;
    EXPECT_EQ(ttShot.At(u, glyphTop), back) << "transparent corner of the glyph";
    EXPECT_EQ(ttShot.At(u + 1, glyphTop + 1), RGB(128, 128, 128)) << "a glyph pixel";
    for (int x = 0; x < u + 20; ++x)
        for (int y = 0; y < 20; ++y) ASSERT_EQ(rasterShot.At(x, y), back) << "raster entry, no glyph at " << x;

    // Scans column by column from just right of the glyph, so that glyph pixels are not taken for
    // text. It returns -1 when the row holds no text.
    auto firstTextColumn = [&](const qvtest::Capture& c) {
        for (int x = u + 20; x < 200; ++x)
            for (int y = 0; y < 20; ++y)
                if (c.At(x, y) != back) return x;
        return -1;
    };
    // A lower bound only, since the first letter may leave some blank space before its ink.
    EXPECT_GE(firstTextColumn(ttShot), 2 * u + 20);
    EXPECT_EQ(firstTextColumn(ttShot), firstTextColumn(rasterShot)) << "both names start at the same x";
}

// ---- colour button -----------------------------------------------------------

class ColorButton : public ::testing::Test {
protected:
    void SetUp() override {
        // Created as an ordinary push button; the tests then expect the owner-draw style, so the
        // button has to switch its own type.
        ASSERT_TRUE(button_.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 20, 100, 44), &host_, 143));
        qvtest::PumpPending();
    }
    Host host_;
    COptionTreeFontSelColorButton button_;
};

TEST_F(ColorButton, DrawsTheSwatchOrNothingWhenDisabled) {
    EXPECT_EQ(button_.GetButtonStyle() & 0x0F, static_cast<UINT>(BS_OWNERDRAW));
    button_.RedrawWindow();
    qvtest::Capture shot = qvtest::CaptureClient(button_.GetSafeHwnd());
    // The button is 80 by 24, so this point lies at half height in the swatch, left of the arrow.
    EXPECT_EQ(shot.At(20, 12), ::GetSysColor(COLOR_APPWORKSPACE)) << "automatic shows the default colour";

    button_.SetColor(RGB(200, 10, 20));
    shot = qvtest::CaptureClient(button_.GetSafeHwnd());
    EXPECT_EQ(shot.At(20, 12), RGB(200, 10, 20));
    qvtest::SaveScreenshot(host_.GetSafeHwnd(), "propgrid_colorbutton");

    button_.EnableWindow(FALSE);
    button_.RedrawWindow();
    shot = qvtest::CaptureClient(button_.GetSafeHwnd());
    EXPECT_EQ(shot.At(20, 12), ::GetSysColor(COLOR_BTNFACE)) << "no swatch when disabled";
    // The arrow's exact shape is not fixed here, so one grey pixel anywhere in its area is enough.
    bool greyArrow = false;
    for (int x = 60; x < 80; ++x)
        for (int y = 8; y < 16; ++y) greyArrow |= shot.At(x, y) == ::GetSysColor(COLOR_GRAYTEXT);
    EXPECT_TRUE(greyArrow) << "the arrow is grey";
}

TEST_F(ColorButton, RelaysThePopupReportsToItsParent) {
    using qvtest::ExpectedMsg;
    const int all = ExpectedMsg::kWParam | ExpectedMsg::kLParam;
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    // Every row starts from red. A report that ends the popup is relayed as 1003 and then as
    // itself; a choice adds 1001 only if the colour changed. A preview is relayed as 1001 alone
    // and is stored only with live update on. The report goes in with lParam 0 and must come out
    // with the button's id, 143.
    struct Case {
        const char* what;
        bool live;
        UINT report;
        COLORREF colour;
        std::vector<ExpectedMsg> expected;
        COLORREF after;
    } const cases[] = {
        {"same colour chosen", false, WM_USER + 1004, red,
         {{WM_USER + 1003, red, 143, all}, {WM_USER + 1004, red, 143, all}}, red},
        {"another colour chosen", false, WM_USER + 1004, blue,
         {{WM_USER + 1003, blue, 143, all}, {WM_USER + 1004, blue, 143, all}, {WM_USER + 1001, blue, 143, all}},
         blue},
        {"cancelled", false, WM_USER + 1005, red,
         {{WM_USER + 1003, red, 143, all}, {WM_USER + 1005, red, 143, all}}, red},
        {"preview without live update", false, WM_USER + 1001, blue, {{WM_USER + 1001, blue, 143, all}}, red},
        {"preview with live update", true, WM_USER + 1001, blue, {{WM_USER + 1001, blue, 143, all}}, blue},
    };
    for (const Case& c : cases) {
        // The colour is set before the recorder watches the host, so nothing this call might send
        // can enter the comparison. The recorder is new in each pass, so rows do not mix.
        button_.SetColor(red);
        button_.SetLiveUpdate(c.live);
        qvtest::MessageRecorder recorder;
        recorder.Watch(host_.GetSafeHwnd());
        // The button answers 0 to a preview and 1 to the two reports that end the popup.
        EXPECT_EQ(button_.SendMessage(c.report, c.colour, 0), c.report == WM_USER + 1001 ? 0 : 1) << c.what;
        EXPECT_EQ(recorder.Compare(c.expected), "") << c.what;
        EXPECT_EQ(button_.GetColor(), c.after) << c.what;
        EXPECT_FALSE(button_.IsPopupOpen()) << c.what;
    }
}

TEST_F(ColorButton, ClickOpensThePopupAndAChoiceReachesTheParent) {
    button_.SetColor(RGB(255, 0, 0));
    // The popup cancels itself when the program loses activation (as it must): let the host's
    // own activation settle first, so that a late deactivation from the last window cannot land
    // while the popup is open.
    ASSERT_TRUE(qvtest::BringToFront(host_.GetSafeHwnd()));
    qvtest::PumpPending();
    qvtest::MessageRecorder recorder;
    recorder.Watch(host_.GetSafeHwnd());
    // A button reports its click to the parent, so this takes the same path and works only if the
    // parent passes the command back to the button. The call returns with the popup still open,
    // which lets the test go on to drive it.
    host_.SendMessage(WM_COMMAND, MAKEWPARAM(143, BN_CLICKED), reinterpret_cast<LPARAM>(button_.GetSafeHwnd()));
    HWND popup = ::GetCapture();
    ASSERT_NE(popup, nullptr) << "the popup holds the mouse";
    ASSERT_NE(popup, button_.GetSafeHwnd());
    EXPECT_TRUE(button_.IsPopupOpen());
    CRect below;
    button_.GetWindowRect(&below);
    CRect at;
    ::GetWindowRect(popup, &at);
    EXPECT_EQ(at.TopLeft(), CPoint(below.left, below.bottom)) << "opens under the button";
    button_.RedrawWindow();
    qvtest::SaveScreenshot(host_.GetSafeHwnd(), "propgrid_colorbutton_open");

    // The mouse over the first cell (black), then Return.
    auto* popupObject = static_cast<COptionTreeColorPopup*>(CWnd::FromHandlePermanent(popup));
    ASSERT_NE(popupObject, nullptr);
    // The cell centre is sent straight to the popup as client coordinates, so where the real mouse
    // stands has no effect on the choice.
    CRect cell;
    ASSERT_TRUE(popupObject->GetCellRect(0, &cell));
    ::SendMessageA(popup, WM_MOUSEMOVE, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    ::SendMessageA(popup, WM_KEYDOWN, VK_RETURN, 1);
    qvtest::PumpPending();
    EXPECT_FALSE(::IsWindow(popup));
    EXPECT_FALSE(button_.IsPopupOpen());
    std::vector<UINT> sent;
    // The recorder sees all of the host's messages, so only the range 1001 to 1005 above WM_USER
    // is kept, stored as offsets.
    for (const auto& m : recorder.Messages())
        if (m.message >= WM_USER + 1001 && m.message <= WM_USER + 1005) {
            sent.push_back(m.message - WM_USER);
            EXPECT_EQ(m.lParam, 143) << "from the button, message " << m.message - WM_USER;
        }
    // Hovering may add previews in the middle, so the order is checked from both ends: 1002 first,
    // then 1003, 1004, 1001 last. The size assertion also keeps the index size() - 3 valid.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent.front(), 1002u) << "opened";
    EXPECT_EQ(sent[sent.size() - 3], 1003u);
    EXPECT_EQ(sent[sent.size() - 2], 1004u);
    EXPECT_EQ(sent.back(), 1001u) << "a colour other than before";
    EXPECT_EQ(button_.GetColor(), RGB(0, 0, 0));
}

// A dialog that binds the font dialog's colour button by data exchange.
class ColorExchangeDialog : public CDialog {
public:
    ColorExchangeDialog() : CDialog(IDD_OT_FONTSEL) {}
    COptionTreeFontSelColorButton button;
    // A value other than the button's automatic colour, so the first exchange can be seen to have
    // happened.
    COLORREF colour = RGB(1, 2, 3);

protected:
    // One call does both jobs: it attaches the button object to the template's control and moves
    // the colour. MFC runs it first while the dialog is initialised, which is why the button
    // already has its colour when Create returns.
    void DoDataExchange(CDataExchange* pDX) override { DDX_ColorButton(pDX, IDC_OT_FONT_COLOR, button, colour); }
};

TEST(ColorButtonExchange, BindsAndExchangesBothWays) {
    Host host;
    ColorExchangeDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_OT_FONTSEL, &host));
    EXPECT_EQ(dlg.button.GetSafeHwnd(), ::GetDlgItem(dlg.GetSafeHwnd(), IDC_OT_FONT_COLOR));
    EXPECT_EQ(dlg.button.GetColor(), RGB(1, 2, 3)) << "member to control";
    EXPECT_EQ(dlg.button.GetButtonStyle() & 0x0F, static_cast<UINT>(BS_OWNERDRAW));
    dlg.button.SetColor(RGB(9, 8, 7));
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.colour, RGB(9, 8, 7)) << "control to member";
    dlg.DestroyWindow();
}

TEST(ColorButtonClass, CreatesByName) {
    // The lookup by name works only for classes registered with MFC's runtime class list, and
    // CreateObject also needs a default constructor. The object is made and deleted without ever
    // having a window.
    CRuntimeClass* rc = CRuntimeClass::FromName("COptionTreeFontSelColorButton");
    ASSERT_NE(rc, nullptr);
    CObject* made = rc->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CButton)));
    delete made;
}

// ---- conversions -------------------------------------------------------------

TEST(FontConversions, CharFormatAndLogFontAtTheDisplayResolution) {
    ASSERT_EQ(AfxGetPixelsPerInchY(), 96) << "the table assumes 96 pixels per inch";
    CHARFORMATA cf = {};
    cf.yHeight = 200;
    cf.dwEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;
    cf.bPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    cf.bCharSet = SYMBOL_CHARSET;
    lstrcpyA(cf.szFaceName, "DejaVu Sans");
    LOGFONT lf = {};
    COptionTreeFontSelDialog::CharFormatToLogFont(cf, &lf);
    // yHeight is in twips, 1440 to the inch: 200 * 96 / 1440 is 13.33, so 13. The result is
    // positive, unlike the negative heights the size combo gives.
    EXPECT_EQ(lf.lfHeight, 13);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfCharSet, 0) << "the character set is not taken";
    EXPECT_EQ(lf.lfPitchAndFamily, FF_SWISS | VARIABLE_PITCH);
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");

    // Weight 700 is the lowest that counts as bold; 699 does not.
    struct Case {
        LONG weight;
        BYTE italic, underline, strike;
        DWORD effects;
    } const cases[] = {
        {700, 0, 0, 0, CFE_BOLD}, {699, 1, 0, 0, CFE_ITALIC}, {400, 0, 1, 1, CFE_UNDERLINE | CFE_STRIKEOUT},
        {400, 2, 2, 2, 0},  // only a byte of 1 counts
    };
    for (const Case& c : cases) {
        LOGFONT in = {};
        in.lfHeight = -13;
        in.lfWeight = c.weight;
        in.lfItalic = c.italic;
        in.lfUnderline = c.underline;
        in.lfStrikeOut = c.strike;
        in.lfCharSet = 2;
        in.lfPitchAndFamily = FIXED_PITCH;
        lstrcpyA(in.lfFaceName, "DejaVu Sans Mono");
        CHARFORMATA out = {};
        COptionTreeFontSelDialog::LogFontToCharFormat(in, RGB(1, 2, 3), &out);
        // 13 * 1440 / 96 is 195, and the sign of lfHeight is dropped. The two conversions are not
        // exact inverses: 200 twips became 13 pixels above, and 13 pixels come back as 195.
        EXPECT_EQ(out.yHeight, 195);
        EXPECT_EQ(out.dwEffects, c.effects) << "weight " << c.weight << " italic " << int(c.italic);
        EXPECT_EQ(out.dwMask, static_cast<DWORD>(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE |
                                                 CFM_COLOR | CFM_FACE | CFM_CHARSET));
        // The character set is carried in this direction, though the opposite conversion leaves it
        // out.
        EXPECT_EQ(out.bCharSet, 2);
        EXPECT_EQ(out.bPitchAndFamily, FIXED_PITCH);
        EXPECT_EQ(out.crTextColor, RGB(1, 2, 3));
        // A caller that passes the structure on has to fill in cbSize itself.
        EXPECT_EQ(out.cbSize, 0u) << "left to the receiver";
        EXPECT_STREQ(out.szFaceName, "DejaVu Sans Mono");
    }
}

// ---- resources ---------------------------------------------------------------

TEST(FontResources, TemplateBitmapAndStrings) {
    Host host;
    // A plain CDialog adds no code of its own to the controls, so the styles read below are those
    // of the template.
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_OT_FONTSEL, &host));
    for (int id : {139, 140, 141, 142, 143, 145, 146, 152, 154, 155, 156, 157})
        EXPECT_NE(::GetDlgItem(dlg.GetSafeHwnd(), id), nullptr) << "control " << id;
    auto style = [&](int id) { return static_cast<DWORD>(::GetWindowLongA(::GetDlgItem(dlg.GetSafeHwnd(), id), GWL_STYLE)); };
    const DWORD face = CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT;
    // CBS_DROPDOWNLIST is 3 and includes the bit of CBS_DROPDOWN, which is 2. Masking with 3 and
    // expecting 2 is what tells an editable combo from a fixed list.
    EXPECT_EQ(style(154) & (face | CBS_DROPDOWNLIST), face);
    EXPECT_EQ(style(155) & CBS_DROPDOWNLIST, static_cast<DWORD>(CBS_DROPDOWN));
    // The size combo must not have CBS_SORT: sorting as text would put "10" before "8", while
    // AddSize places entries by height.
    EXPECT_EQ(style(156) & (CBS_DROPDOWNLIST | CBS_SORT), static_cast<DWORD>(CBS_DROPDOWN));
    EXPECT_EQ(style(157) & CBS_DROPDOWNLIST, static_cast<DWORD>(CBS_DROPDOWNLIST));
    EXPECT_FALSE(style(141) & WS_VISIBLE) << "Apply starts hidden";
    EXPECT_FALSE(style(142) & WS_VISIBLE) << "Reset starts hidden";
    EXPECT_EQ(style(145) & 0x0F, static_cast<DWORD>(BS_AUTOCHECKBOX));
    EXPECT_EQ(style(146) & 0x0F, static_cast<DWORD>(BS_AUTOCHECKBOX));
    EXPECT_EQ(style(143) & 0x0F, static_cast<DWORD>(BS_PUSHBUTTON));
    // The mask leaves out the lowest bit, so a default push button passes as well as a plain one.
    for (int id : {139, 140}) EXPECT_EQ(style(id) & 0x0E, 0u) << "push button " << id;
    dlg.DestroyWindow();

    CBitmap glyph;
    ASSERT_TRUE(glyph.LoadBitmap(IDB_OT_TRUETYPE));
    BITMAP bm = {};
    glyph.GetBitmap(&bm);
    // The face combo's drawing test counts on this size: names start 20 pixels plus two units in,
    // and a 12 pixel glyph is centred in the 20 pixel row at y 4.
    EXPECT_EQ(bm.bmWidth, 20);
    EXPECT_EQ(bm.bmHeight, 12);
    for (UINT id = 65049; id <= 65053; ++id) {
        CString text;
        EXPECT_TRUE(text.LoadString(id) && !text.IsEmpty()) << "string " << id;
    }
}

}  // namespace
