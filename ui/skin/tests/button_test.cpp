// Skinned buttons: the state image shown, the text, hover and the click report,
// and the font family.
#include <skin/SkinButton.h>
#include <skin/SkinStatic.h>
#include "qvtest/drive.h"
#include "skin_fixture.h"

namespace {

using namespace skintest;

const COLORREF kNormal = RGB(200, 0, 0), kPressed = RGB(0, 200, 0), kHover = RGB(0, 0, 200),
               kDisabled = RGB(200, 200, 0);

// Opens the protected hover state to the state table.
class ProbeButton : public CSkinCommandButton {
public:
    // Sets the hover flag directly, with no mouse message and no capture, so a test can combine it
    // freely with the other states.
    void SetHighlighted(BOOL b) { m_bHighlighted = b; }
};

class SkinButtonTest : public HostTest {
protected:
    // The button at (4, 4), 10 x 10, and a strip of its four frames:
    // normal, pressed, hover, disabled.
    void BindWithFourFrames(ProbeButton& button, CBitmap& strip) {
        // The button is bound and sized before any strip is set; its 10 x 10 size equals one
        // frame, so a frame covers the whole canvas.
        Bind(button, IDC_BUTTON1);
        Size(button, 4, 4, 10, 10);
        MakeStrip(strip, {kNormal, kPressed, kHover, kDisabled}, 10, 10);
    }
};

// Draws the button into a fresh canvas as the owner-draw request would.
void Draw(CSkinButton& button, DibCanvas& canvas, UINT state) {
    // The state comes from the test, not from the window, so a pressed or disabled look can be
    // drawn without pressing or disabling the real button.
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(button.GetDlgCtrlID());
    dis.itemState = state;
    dis.hwndItem = button.m_hWnd;
    dis.hDC = canvas.dc()->m_hDC;
    dis.rcItem = {0, 0, canvas.width(), canvas.height()};
    button.DrawItem(&dis);
}

std::string Name(COLORREF c) {
    // Failures then read "hover" against "normal" instead of two colour numbers. A colour that
    // belongs to no frame, such as an unpainted canvas, is shown in hex.
    return c == kNormal     ? "normal"
           : c == kPressed  ? "pressed"
           : c == kHover    ? "hover"
           : c == kDisabled ? "disabled"
                            : Hex(c);
}

TEST_F(SkinButtonTest, StateTableChoosesTheFrame) {
    ProbeButton button;
    CBitmap strip;
    BindWithFourFrames(button, strip);
    // A 40 pixel strip holds four frames of 10.
    button.SetBitmapStrip(CRect(0, 0, 40, 10), &strip);
    button.SetSkinned(TRUE);
    // Without toggle mode, hover wins over everything, even over ODS_DISABLED. In toggle mode
    // hover is ignored: disabled comes first, then checked, and an unchecked toggle stays normal
    // even while selected.
    const struct {
        BOOL toggle, checked, highlighted;
        UINT state;
        COLORREF shown;
    } cases[] = {
        {FALSE, FALSE, FALSE, 0, kNormal},
        {FALSE, FALSE, FALSE, ODS_SELECTED, kPressed},
        {FALSE, FALSE, TRUE, 0, kHover},
        {FALSE, FALSE, FALSE, ODS_DISABLED, kDisabled},
        {FALSE, FALSE, TRUE, ODS_DISABLED, kHover},
        {FALSE, TRUE, FALSE, 0, kPressed},  // checked shows pressed until hovered
        {FALSE, TRUE, TRUE, 0, kHover},
        {TRUE, TRUE, TRUE, 0, kPressed},               // toggle: checked is pressed, hovered or not
        {TRUE, TRUE, FALSE, ODS_DISABLED, kDisabled},  // a disabled toggle looks disabled, as the others
        {TRUE, FALSE, FALSE, ODS_DISABLED, kDisabled},
        {TRUE, FALSE, TRUE, ODS_SELECTED, kNormal},
    };
    for (const auto& c : cases) {
        // One button serves all the cases, so all three settings are written each time and nothing
        // carries over from the case before.
        button.SetToggleMode(c.toggle);
        button.SetCheck(c.checked);
        button.SetHighlighted(c.highlighted);
        // The canvas starts in a colour that no frame has, so a button that paints nothing cannot
        // pass.
        DibCanvas canvas(10, 10, RGB(1, 2, 3));
        Draw(button, canvas, c.state);
        EXPECT_EQ(Name(canvas.At(5, 5)), Name(c.shown))
            << "toggle " << c.toggle << " checked " << c.checked << " highlighted " << c.highlighted
            << " state 0x" << std::hex << c.state;
        // Drawing must leave the check state alone.
        EXPECT_EQ(button.GetCheck(), c.checked);
    }
}

// The button just clicked is under the mouse when its command disables it: it shows
// its disabled frame at once, not its hover frame until something repaints it.
TEST_F(SkinButtonTest, AHoveredButtonThatIsDisabledShowsItAtOnce) {
    ProbeButton button;
    CBitmap strip;
    BindWithFourFrames(button, strip);
    button.SetBitmapStrip(CRect(0, 0, 40, 10), &strip);
    button.SetSkinned(TRUE);
    button.SetHighlighted(TRUE);
    // The state table above shows hover winning over ODS_DISABLED while the flag is set. Disabling
    // the window therefore has to end the hover itself, or the frame drawn below would still be
    // the hover one.
    button.EnableWindow(FALSE);
    // An empty update region means no paint is still waiting.
    EXPECT_FALSE(::GetUpdateRect(button.m_hWnd, nullptr, FALSE)) << "painted before EnableWindow returned";
    DibCanvas canvas(10, 10, RGB(1, 2, 3));
    Draw(button, canvas, ODS_DISABLED);
    EXPECT_EQ("disabled", Name(canvas.At(5, 5)));
}

TEST_F(SkinButtonTest, StripOf161PixelsGives40PixelFrames) {
    ProbeButton button;
    Bind(button, IDC_BUTTON1);
    Size(button, 4, 4, 40, 10);
    CBitmap strip;
    // The strip has four 40 pixel frames and one extra black column, 161 in all. Whole-number
    // division gives 161 / 4 = 40, so the disabled frame covers columns 120 to 159 and the black
    // column 160 is left over.
    MakeStrip(strip, {kNormal, kPressed, kHover, kDisabled}, 40, 10, 1, RGB(0, 0, 0));
    button.SetBitmapStrip(CRect(0, 0, 161, 10), &strip);
    button.SetSkinned(TRUE);
    DibCanvas normal(40, 10, RGB(1, 2, 3)), disabled(40, 10, RGB(1, 2, 3));
    Draw(button, normal, 0);
    Draw(button, disabled, ODS_DISABLED);
    EXPECT_EQ(Name(normal.At(39, 5)), "normal");
    EXPECT_EQ(Name(disabled.At(0, 5)), "disabled");
    // Column 39 of the last frame is column 159 of the strip; black here would mean the frames had
    // shifted or stretched.
    EXPECT_EQ(Name(disabled.At(39, 5)), "disabled") << "the last column of the strip is not used";
}

// The skin loader hands its strip over and lets go of it: the button holds
// it until its first paint cuts the frames, and later images replace it.
TEST_F(SkinButtonTest, AHandedOverStripIsCutAtTheFirstPaint) {
    ProbeButton button;
    CBitmap strip;
    BindWithFourFrames(button, strip);
    // Detach gives the handle to the shared pointer, so strip no longer deletes it.
    SharedBitmap shared = ShareBitmap(static_cast<HBITMAP>(strip.Detach()));
    // A weak pointer watches the bitmap without keeping it alive. Once shared is moved into the
    // button, expiry shows that the button has let go.
    const std::weak_ptr<SharedBitmap::element_type> watch = shared;
    button.SetBitmapStrip(CRect(0, 0, 40, 10), std::move(shared));
    button.SetSkinned(TRUE);
    EXPECT_FALSE(watch.expired()) << "the strip went before the frames were cut";
    DibCanvas disabled(10, 10, RGB(1, 2, 3)), normal(10, 10, RGB(1, 2, 3));
    // The disabled frame, last in the strip, is drawn first. The normal one must then come from
    // frames already cut.
    Draw(button, disabled, ODS_DISABLED);
    Draw(button, normal, 0);
    EXPECT_EQ(Name(disabled.At(5, 5)), "disabled");
    EXPECT_EQ(Name(normal.At(5, 5)), "normal");
    EXPECT_TRUE(watch.expired()) << "the button kept the strip after cutting it";

    // A strip still waiting for its paint gives way to images set after it.
    CBitmap again;
    MakeStrip(again, {kNormal, kPressed, kHover, kDisabled}, 10, 10);
    // No draw follows this call, so the strip is still uncut when SetBitmaps replaces it.
    button.SetBitmapStrip(CRect(0, 0, 40, 10), ShareBitmap(static_cast<HBITMAP>(again.Detach())));
    CBitmap images[4];
    // The colours are shifted against the strip's order. A normal image in the hover colour can
    // only come from SetBitmaps; the waiting strip would have shown kNormal.
    const COLORREF colours[] = {kHover, kDisabled, kNormal, kPressed};
    for (int i = 0; i < 4; ++i)
        MakeStrip(images[i], {colours[i]}, 10, 10);
    button.SetBitmaps(&images[0], &images[1], &images[2], &images[3]);
    DibCanvas shown(10, 10, RGB(1, 2, 3));
    Draw(button, shown, 0);
    EXPECT_EQ(Name(shown.At(5, 5)), "hover") << "the normal image set last";
}

// The leftmost column holding a pixel of the colour, -1 when none.
int LeftmostOf(DibCanvas& canvas, COLORREF colour) {
    // Columns form the outer loop, so the first match is the leftmost one; with rows outside it
    // would be the topmost.
    for (int x = 0; x < canvas.width(); ++x)
        for (int y = 0; y < canvas.height(); ++y)
            if (canvas.At(x, y) == colour) return x;
    return -1;
}

TEST_F(SkinButtonTest, LayoutTwoShiftsTheTextPastTheImageAndDisabledTextIsEmbossed) {
    // Known, distinct system colours let the two copies of the embossed text be found by exact
    // pixel value.
    SysColors colours({{COLOR_BTNHIGHLIGHT, RGB(250, 250, 250)}, {COLOR_BTNSHADOW, RGB(90, 90, 90)}});
    ProbeButton button;
    Bind(button, IDC_BUTTON1);
    Size(button, 4, 4, 120, 24);
    CBitmap strip;
    MakeStrip(strip, {kNormal, kPressed, kHover, kDisabled}, 16, 24);
    // The strip is 64 wide, so each frame is 16; the text position below follows from that width.
    button.SetBitmapStrip(CRect(0, 0, 64, 24), &strip);
    button.SetWindowText("WWW");
    button.SetShowText(TRUE);
    button.SetTextAlign(0);
    EXPECT_EQ(button.GetTextFormat(), static_cast<UINT>(DT_LEFT | DT_VCENTER | DT_SINGLELINE));
    button.SetTextColor(RGB(0, 0, 0));
    button.SetLayout(2);
    button.SetSkinned(TRUE);

    // No skin background in the host: the state image at (0, 0), the text at 16 + 3.
    DibCanvas drawn(120, 24, RGB(255, 255, 255));
    Draw(button, drawn, 0);
    EXPECT_EQ(Name(drawn.At(8, 12)), "normal");
    // The reference draws the same text with plain DrawText from column 19. Comparing first black
    // columns takes in the blank space before the letter, which a fixed number would not.
    DibCanvas reference(120, 24, RGB(255, 255, 255));
    CRect rc(19, 0, 120, 24);
    reference.dc()->SetBkMode(TRANSPARENT);
    reference.dc()->DrawText("WWW", -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    const int expected = LeftmostOf(reference, RGB(0, 0, 0));
    // Guards against -1: if no black pixel were found in either canvas, the comparison below would
    // pass without proving anything.
    ASSERT_GE(expected, 19);
    EXPECT_EQ(LeftmostOf(drawn, RGB(0, 0, 0)), expected);

    button.EnableWindow(FALSE);
    DibCanvas embossed(120, 24, RGB(255, 255, 255));
    Draw(button, embossed, ODS_DISABLED);
    EXPECT_GE(LeftmostOf(embossed, RGB(90, 90, 90)), 0) << "the text in the shadow colour";
    EXPECT_GE(LeftmostOf(embossed, RGB(250, 250, 250)), 0) << "and its light copy";
    EXPECT_EQ(LeftmostOf(embossed, RGB(0, 0, 0)), -1) << "never in the text colour";
}

TEST_F(SkinButtonTest, DefaultPushButtonStartsHighlighted) {
    CSkinCommandButton plain, def;
    Bind(plain, IDC_PUSH);
    Bind(def, IDC_DEFAULT);
    // No mouse message is sent before these checks, so the highlight comes from binding the button
    // alone.
    EXPECT_FALSE(plain.IsHighlighted());
    EXPECT_TRUE(def.IsHighlighted());
}

LPARAM At(int x, int y) {
    // Each coordinate is packed into 16 bits. A negative one such as -20 becomes 0xFFEC and is
    // read back as signed.
    return MAKELPARAM(x, y);
}

TEST_F(SkinButtonTest, HoverTakesTheCaptureAndAClickReportsOnceBeforeItsNotification) {
    CSkinCommandButton button;
    Bind(button, IDC_BUTTON1);
    button.SetSkinIdentity(IDC_BUTTON1, 16031, 1);
    CWnd* sibling = dlg_.GetDlgItem(IDC_BUTTON2);
    ASSERT_TRUE(qvtest::BringToFront(dlg_.m_hWnd));

    button.SendMessage(WM_MOUSEMOVE, 0, At(5, 5));
    EXPECT_EQ(::GetCapture(), button.m_hWnd) << "moving in takes the capture";
    EXPECT_TRUE(button.IsHighlighted());
    // Over the sibling, in the button's client coordinates.
    CRect rcSibling;
    sibling->GetWindowRect(&rcSibling);
    // Captured mouse messages arrive at the button even when the pointer is over another window,
    // with coordinates relative to the button. The sibling's centre is converted for that reason.
    CPoint over = rcSibling.CenterPoint();
    button.ScreenToClient(&over);
    button.SendMessage(WM_MOUSEMOVE, 0, At(over.x, over.y));
    EXPECT_EQ(::GetCapture(), nullptr) << "moving over a sibling releases it";
    EXPECT_FALSE(button.IsHighlighted());

    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    qvtest::PumpPending();
    // The order matters: the skin's report must reach the dialog before the ordinary click
    // notification.
    EXPECT_EQ(dlg_.events, (std::vector<std::string>{"notify 14711", "clicked 14711"}));

    dlg_.events.clear();
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    // The release lies outside the client area, which cancels a button press in Windows.
    button.SendMessage(WM_LBUTTONUP, 0, At(-20, -20));
    qvtest::PumpPending();
    EXPECT_TRUE(dlg_.events.empty()) << "a release outside reports nothing, got " << dlg_.events.size();
    ::ReleaseCapture();
}

// The button takes the capture over from its own hover when it is pressed
// (the space key or the mouse, as the user presses it with the pointer on it):
// the press goes on to its click.
TEST_F(SkinButtonTest, APressWhileHoveredClicks) {
    CSkinCommandButton button;
    Bind(button, IDC_BUTTON1);
    button.SetSkinIdentity(IDC_BUTTON1, 16031, 1);
    ASSERT_TRUE(qvtest::BringToFront(dlg_.m_hWnd));
    const struct {
        const char* name;
        UINT down, up;
        WPARAM downParam, upParam;
        std::vector<std::string> events;  // the skin's report comes for the mouse alone
    } presses[] = {{"space key", WM_KEYDOWN, WM_KEYUP, VK_SPACE, VK_SPACE, {"clicked 14711"}},
                   {"mouse", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0, {"notify 14711", "clicked 14711"}}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        dlg_.events.clear();
        // Key messages act on the focused button, so the focus is set before each press.
        button.SetFocus();
        button.SendMessage(WM_MOUSEMOVE, 0, At(5, 5));
        // Without the hover's capture first, the press would have nothing to take over and the
        // case would prove nothing.
        ASSERT_EQ(::GetCapture(), button.m_hWnd) << "hovered";
        button.SendMessage(p.down, p.downParam, p.down == WM_KEYDOWN ? 1 : At(5, 5));
        EXPECT_EQ(::GetCapture(), button.m_hWnd) << "the press holds the capture";
        // A real key release carries a repeat count of 1 with bits 30 and 31 set, for "was down"
        // and "now released": 0xC0000001. The key press above carries only the count.
        button.SendMessage(p.up, p.upParam, p.up == WM_KEYUP ? 0xC0000001 : At(5, 5));
        qvtest::PumpPending();
        EXPECT_EQ(dlg_.events, p.events);
        ::ReleaseCapture();
    }
}

TEST_F(SkinButtonTest, ASiblingThatTakesTheCaptureKeepsIt) {
    CSkinCommandButton button;
    Bind(button, IDC_BUTTON1);
    ASSERT_TRUE(qvtest::BringToFront(dlg_.m_hWnd));
    button.SendMessage(WM_MOUSEMOVE, 0, At(5, 5));
    ASSERT_EQ(::GetCapture(), button.m_hWnd);
    CWnd* sibling = dlg_.GetDlgItem(IDC_BUTTON2);
    ::SetCapture(sibling->m_hWnd);
    // Gives the button the chance to act on the lost capture; it must not take it back.
    qvtest::PumpPending();
    EXPECT_EQ(::GetCapture(), sibling->m_hWnd);
    ::ReleaseCapture();
}

using PlainHostTest = DialogTest<PlainDialog>;

TEST_F(PlainHostTest, ButtonWithoutSkinHostStillClicks) {
    CSkinCommandButton button;
    Bind(button, IDC_BUTTON1);
    // Skinned drawing and layout 2 are switched on although the dialog is plain, and RedrawWindow
    // forces a paint, so drawing is exercised as well as clicking.
    button.SetSkinned(TRUE);
    button.SetLayout(2);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    button.RedrawWindow();
    qvtest::PumpPending();
    // Just the ordinary click is recorded, without the "notify" event of the skinned dialog.
    EXPECT_EQ(dlg_.events, std::vector<std::string>{"clicked 14711"});
}

LOGFONT LogFontOf(CWnd& wnd) {
    LOGFONT lf = {};
    ::GetObjectA(reinterpret_cast<HFONT>(wnd.SendMessage(WM_GETFONT)), sizeof(lf), &lf);
    // The font is read back through WM_GETFONT, so the tests see what the control reports. If
    // there is no font, the record stays all zero.
    return lf;
}

TEST_F(SkinButtonTest, FontFamily) {
    CSkinCommandButton button;
    Bind(button, IDC_BUTTON1);
    ASSERT_TRUE(button.SetFont(9, "Arial", DEFAULT_CHARSET));
    // The handle is kept as a number: an equal handle later means that no new font was made.
    const LRESULT first = button.SendMessage(WM_GETFONT);
    button.SetBold(FALSE);
    EXPECT_EQ(button.SendMessage(WM_GETFONT), first) << "SetBold with the same value keeps the font";
    // 0 and 1001 lie just outside the accepted range on either side.
    button.SetWeight(0);
    button.SetWeight(1001);
    EXPECT_EQ(button.SendMessage(WM_GETFONT), first) << "weights outside 1..1000 are ignored";
    button.SetBold(TRUE);
    EXPECT_EQ(LogFontOf(button).lfWeight, FW_BOLD);
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(::GetObjectType(reinterpret_cast<HGDIOBJ>(first)), 0u) << "the old font is deleted";
    button.SetCharSet(SHIFTJIS_CHARSET);
    EXPECT_EQ(LogFontOf(button).lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(LogFontOf(button).lfWeight, FW_BOLD) << "one field changes at a time";
    ASSERT_TRUE(button.SetFont(10, "Arial", SHIFTJIS_CHARSET));
    EXPECT_EQ(LogFontOf(button).lfCharSet, SHIFTJIS_CHARSET);

    CSkinStatic text;
    Bind(text, IDC_STATIC_TEXT);
    // The name has 40 characters. A LOGFONT face holds 32 including the terminator, so 31 remain.
    text.SetFaceName(CString("ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ"));
    CString face;
    text.GetFaceName(face);
    EXPECT_EQ(face.GetLength(), 31);
    text.SetFontHeight(20);
    // A negative lfHeight asks for character height rather than cell height, so 20 is stored as
    // -20.
    EXPECT_EQ(text.GetFontRecord().lfHeight, -20);
}

}  // namespace
