// The font selection dialog, run modally and driven as a user would.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "propgrid/OptionTreeFontSelDialog.h"
#include "host.h"
#include "propgrid/propgrid_fontres.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"

namespace {

using pgtest::Host;

// Builds a font record from a size in points at 96 dpi: 12 points become -16. The minus sign makes
// it the character height, without the internal leading.
LOGFONT Font(const char* face, int points, LONG weight = FW_NORMAL, BYTE italic = 0, BYTE underline = 0,
             BYTE strike = 0) {
    // Zeroes the whole record, including the bytes behind the face name, so that two records can
    // be compared byte by byte.
    LOGFONT lf = {};
    lstrcpyA(lf.lfFaceName, face);
    lf.lfHeight = -::MulDiv(points, 96, 72);
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strike;
    return lf;
}

// SendMessage returns only after the dialog has handled the click, so the next line of an action
// already sees its effect.
void Click(CWnd& dlg, int id) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(dlg.GetSafeHwnd(), id)));
}

// Selects an entry of a combo and tells the dialog, as a user's choice does.
void Choose(CWnd& dlg, int id, int index) {
    // CB_SETCURSEL does not notify the parent, so the change message is sent by hand.
    HWND combo = ::GetDlgItem(dlg.GetSafeHwnd(), id);
    ::SendMessageA(combo, CB_SETCURSEL, index, 0);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// The search starts at the top and matches whole entries, so "Bold" does not find "Bold Italic".
// Without a match it gives CB_ERR, which Choose would turn into an empty selection.
int FindEntry(CWnd& dlg, int id, const char* text) {
    return static_cast<int>(::SendDlgItemMessageA(dlg.GetSafeHwnd(), id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(text)));
}

std::string Text(HWND hwnd) {
    // Longer texts are cut to 127 characters. For a combo this reads its edit part, which may hold
    // text that is not in the list.
    char buffer[128] = {};
    ::GetWindowTextA(hwnd, buffer, sizeof(buffer));
    return buffer;
}

// Runs the dialog; the action runs once it shows, and whatever it leaves
// open is cancelled so that no test waits on a dialog.
INT_PTR RunDialog(COptionTreeFontSelDialog& dlg, std::function<void()> action) {
    // The window exists only once DoModal has created it, so the handle is tested before
    // visibility. Capturing by reference works because this function stays in DoModal while the
    // condition is polled.
    qvtest::RunWhen([&] { return dlg.GetSafeHwnd() && dlg.IsWindowVisible(); },
                    [&dlg, action] {
                        // The handle is kept from before the action, as the action may end the
                        // dialog and the object may then no longer hold it.
                        HWND hwnd = dlg.GetSafeHwnd();
                        if (hwnd) action();
                        if (::IsWindow(hwnd)) ::PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
                    });
    // Gives the id of the button that closed the dialog, or IDCANCEL when the action left it open.
    return dlg.DoModal();
}

// Reads the value attached to the selected entry, not its position; -1 means that nothing is
// selected.
int SelectedData(CWnd& dlg, int id) {
    HWND combo = ::GetDlgItem(dlg.GetSafeHwnd(), id);
    const LRESULT sel = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
    return sel == CB_ERR ? -1 : static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, sel, 0));
}

// A round trip: the font goes in, the controls show it, and OK with no change gives every checked
// field back as it was.
TEST(FontDialog, OpensOnTheFontAndReturnsItWith139) {
    Host host;
    const LOGFONT start = Font("DejaVu Sans", 12, FW_BOLD, 1, 1, 1);
    COptionTreeFontSelDialog dlg(0, start, &host);
    int style = 0;
    std::string face, size;
    const INT_PTR result = RunDialog(dlg, [&] {
        // The controls are read inside the action because their windows are gone when DoModal
        // returns.
        style = SelectedData(dlg, IDC_OT_FONT_STYLE);
        face = Text(::GetDlgItem(dlg.GetSafeHwnd(), IDC_OT_FONT_FACE));
        size = Text(::GetDlgItem(dlg.GetSafeHwnd(), IDC_OT_FONT_SIZE));
        // Paints the dialog and all its controls at once, so that the screenshot does not catch an
        // unfinished window.
        dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_ALLCHILDREN);
        qvtest::SaveScreenshot(dlg.GetSafeHwnd(), "propgrid_fontdialog");
        Click(dlg, IDC_OT_FONT_OK);
    });
    EXPECT_EQ(result, 139);
    EXPECT_EQ(style, OTFD_STYLE_BOLDITALIC) << "700 weight and italic";
    EXPECT_EQ(face, "DejaVu Sans");
    EXPECT_EQ(size, "12");
    LOGFONT got = {};
    dlg.GetCurrentFont(&got);
    EXPECT_STREQ(got.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(got.lfHeight, start.lfHeight);
    EXPECT_EQ(got.lfWidth, 0);
    EXPECT_EQ(got.lfWeight, FW_BOLD);
    EXPECT_EQ(got.lfItalic, 1);
    EXPECT_EQ(got.lfUnderline, 1);
    EXPECT_EQ(got.lfStrikeOut, 1);
}

// This button closes the dialog with its own result, 140, and keeps only the face and the height
// of a font that starts with everything set.
TEST(FontDialog, FaceAndSizeDropsStyleAndEffects) {
    Host host;
    COptionTreeFontSelDialog dlg(0, Font("DejaVu Sans Mono", 16, FW_BOLD, 1, 1, 1), &host);
    EXPECT_EQ(RunDialog(dlg, [&] { Click(dlg, IDC_OT_FONT_FACESIZE); }), 140);
    LOGFONT got = {};
    dlg.GetCurrentFont(&got);
    EXPECT_STREQ(got.lfFaceName, "DejaVu Sans Mono");
    EXPECT_EQ(got.lfHeight, -::MulDiv(16, 96, 72));
    // Any weight below bold will do; the exact value is left open.
    EXPECT_LT(got.lfWeight, FW_BOLD);
    EXPECT_EQ(got.lfItalic, 0);
    EXPECT_EQ(got.lfUnderline, 0);
    EXPECT_EQ(got.lfStrikeOut, 0);
}

TEST(FontDialog, EscapeCancelsAndChangesNothing) {
    Host host;
    const LOGFONT start = Font("DejaVu Sans", 10);
    COptionTreeFontSelDialog dlg(0, start, &host);
    const INT_PTR result = RunDialog(dlg, [&] {
        // The style is changed first, because a cancel with nothing changed would prove nothing.
        Choose(dlg, IDC_OT_FONT_STYLE, FindEntry(dlg, IDC_OT_FONT_STYLE, "Bold"));
        // The dialog's own loop takes the key, as it takes a user's (a pump here would hand it
        // to the control past the dialog).
        ::PostMessageA(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    LOGFONT got = {};
    dlg.GetCurrentFont(&got);
    EXPECT_EQ(got.lfWeight, FW_NORMAL);
}

// Both choices are made through the combos, and OK must put them into the returned font together.
TEST(FontDialog, StyleAndSizeChoicesReachTheFont) {
    Host host;
    COptionTreeFontSelDialog dlg(0, Font("DejaVu Sans", 10), &host);
    const INT_PTR result = RunDialog(dlg, [&] {
        Choose(dlg, IDC_OT_FONT_STYLE, FindEntry(dlg, IDC_OT_FONT_STYLE, "Bold"));
        Choose(dlg, IDC_OT_FONT_SIZE, FindEntry(dlg, IDC_OT_FONT_SIZE, "24"));
        Click(dlg, IDC_OT_FONT_OK);
    });
    EXPECT_EQ(result, 139);
    LOGFONT got = {};
    dlg.GetCurrentFont(&got);
    EXPECT_EQ(got.lfWeight, FW_BOLD);
    // 24 points at 96 dpi are 24 * 96 / 72 = 32 pixels.
    EXPECT_EQ(got.lfHeight, -32);
}

// 7 is not among the listed sizes, so the dialog must show it as plain text and still return the
// original height.
TEST(FontDialog, ASizeOffTheListStaysAsItIs) {
    Host host;
    const LOGFONT start = Font("DejaVu Sans", 7);
    COptionTreeFontSelDialog dlg(0, start, &host);
    std::string size;
    int selected = 0;
    EXPECT_EQ(RunDialog(dlg,
                  [&] {
                      size = Text(::GetDlgItem(dlg.GetSafeHwnd(), IDC_OT_FONT_SIZE));
                      selected = static_cast<int>(dlg.SizeCombo().GetCurSel());
                      Click(dlg, IDC_OT_FONT_OK);
                  }),
              139);
    // A search by prefix would take "7" for "72"; the text and the missing selection together show
    // that no entry was taken.
    EXPECT_EQ(size, "7") << "not 72";
    EXPECT_EQ(selected, CB_ERR);
    LOGFONT got = {};
    dlg.GetCurrentFont(&got);
    EXPECT_EQ(got.lfHeight, start.lfHeight);
}

// Each row gives an option value and the controls it affects. 0x200 shows Apply and 0x400 shows
// Reset; Reset moves into the place of Apply only when Apply is hidden, so with 0x600 both keep
// their own. The other values disable one or two controls.
TEST(FontDialog, OptionsShowMoveAndDisableControls) {
    struct Case {
        DWORD options;
        bool apply, reset, resetInApplyPlace;
        // Control ids that must be disabled; 0 marks a free slot.
        int disabled[2];
    } const cases[] = {
        {0x200, true, false, false, {0, 0}},
        {0x400, false, true, true, {0, 0}},
        {0x600, true, true, false, {0, 0}},
        {0x8000, false, false, false, {IDC_OT_FONT_UNDERLINE, IDC_OT_FONT_STRIKEOUT}},
        {0x20000, false, false, false, {IDC_OT_FONT_COLOR, 0}},
        {0x80000, false, false, false, {IDC_OT_FONT_FACE, 0}},
        {0x800000, false, false, false, {IDC_OT_FONT_STYLE, 0}},
    };
    Host host;
    for (const Case& c : cases) {
        COptionTreeFontSelDialog dlg(c.options, Font("DejaVu Sans", 10), &host);
        bool apply = false, reset = false;
        CRect applyRect, resetRect, resetTemplate;
        bool disabled[2] = {false, false};
        int enabledOthers = 0;
        // The action presses no button, so the cancel in RunDialog ends each round.
        RunDialog(dlg, [&] {
            HWND h = dlg.GetSafeHwnd();
            // IsWindowVisible also needs a visible parent, which holds because the action runs
            // after the dialog shows.
            apply = ::IsWindowVisible(::GetDlgItem(h, IDC_OT_FONT_APPLY)) != 0;
            reset = ::IsWindowVisible(::GetDlgItem(h, IDC_OT_FONT_RESET)) != 0;
            ::GetWindowRect(::GetDlgItem(h, IDC_OT_FONT_APPLY), &applyRect);
            ::GetWindowRect(::GetDlgItem(h, IDC_OT_FONT_RESET), &resetRect);
            for (int i = 0; i < 2; ++i)
                if (c.disabled[i]) disabled[i] = !::IsWindowEnabled(::GetDlgItem(h, c.disabled[i]));
            // Counts the enabled ones among the six controls, skipping those this case disables,
            // to catch an option that reaches too far.
            for (int id : {IDC_OT_FONT_UNDERLINE, IDC_OT_FONT_STRIKEOUT, IDC_OT_FONT_COLOR, IDC_OT_FONT_FACE,
                           IDC_OT_FONT_STYLE, IDC_OT_FONT_SIZE})
                if (id != c.disabled[0] && id != c.disabled[1]) enabledOthers += ::IsWindowEnabled(::GetDlgItem(h, id)) ? 1 : 0;
        });
        EXPECT_EQ(apply, c.apply) << std::hex << c.options;
        EXPECT_EQ(reset, c.reset) << std::hex << c.options;
        EXPECT_EQ(resetRect == applyRect, c.resetInApplyPlace) << std::hex << c.options;
        int disabledCount = 0;
        for (int i = 0; i < 2; ++i) {
            if (!c.disabled[i]) continue;
            ++disabledCount;
            EXPECT_TRUE(disabled[i]) << std::hex << c.options << " control " << std::dec << c.disabled[i];
        }
        // For 0x8000, which disables two, 6 - 2 = 4 must remain enabled.
        EXPECT_EQ(enabledOthers, 6 - disabledCount) << "the other controls stay enabled, options " << std::hex
                                                    << c.options;
    }
}

// Apply reports the font to the parent and leaves the dialog open, so two clicks give two reports.
// The option 0x100 makes the report carry a CHARFORMAT instead of a LOGFONT.
TEST(FontDialog, ApplySendsTheFontToTheParent) {
    for (bool charFormat : {false, true}) {
        Host host;
        // The host has to expect the same kind of record as the option below selects, so both
        // follow the one variable.
        host.applyCarriesCharFormat = charFormat;
        COptionTreeFontSelDialog dlg(0x200 | (charFormat ? 0x100 : 0), Font("DejaVu Sans", 12, FW_BOLD), &host);
        // An arbitrary value of the caller's, which comes back as wParam in the report.
        dlg.SetApplyValue(4711);
        dlg.SetColor(RGB(0, 128, 0));
        LRESULT reply = 0;
        RunDialog(dlg, [&] {
            // This click carries no control handle, while the second one does; both have to be
            // reported.
            reply = dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OT_FONT_APPLY, BN_CLICKED), 0);
            (void)reply;
            Click(dlg, IDC_OT_FONT_APPLY);
        });
        // Fatal, because the lines below index into the reports.
        ASSERT_EQ(host.reports.size(), 2u) << "two clicks, charformat " << charFormat;
        EXPECT_EQ(host.reports[0].message, static_cast<UINT>(WM_USER + 1000));
        EXPECT_EQ(host.reports[0].wParam, 4711u);
        if (charFormat) {
            ASSERT_EQ(host.appliedFormats.size(), 2u);
            const CHARFORMATA& cf = host.appliedFormats[0];
            // The record arrives with its size field at zero, so a receiver cannot rely on it.
            EXPECT_EQ(cf.cbSize, 0u);
            // Twips: 16 pixels of 15 twips each at 96 dpi make 240, the same as 12 points of 20
            // twips.
            EXPECT_EQ(cf.yHeight, 15 * 16);
            // Equality, not a bit test: no effect other than bold may be set.
            EXPECT_EQ(cf.dwEffects, static_cast<DWORD>(CFE_BOLD));
            EXPECT_EQ(cf.crTextColor, RGB(0, 128, 0));
            EXPECT_STREQ(cf.szFaceName, "DejaVu Sans");
        } else {
            ASSERT_EQ(host.appliedFonts.size(), 2u);
            EXPECT_EQ(host.appliedFonts[0].lfHeight, -16);
            EXPECT_EQ(host.appliedFonts[0].lfWeight, FW_BOLD);
            EXPECT_STREQ(host.appliedFonts[0].lfFaceName, "DejaVu Sans");
        }
    }
}

// The font passed third is what Reset goes back to, not the one the dialog opened with. The colour
// likewise goes from the current red to the default blue.
TEST(FontDialog, ResetReturnsToTheInitialFontAndDefaultColour) {
    Host host;
    COptionTreeFontSelDialog dlg(0x400, Font("DejaVu Sans", 20, FW_BOLD), Font("DejaVu Sans Mono", 9), &host);
    dlg.SetColor(RGB(255, 0, 0));
    dlg.SetDefaultColor(RGB(0, 0, 255));
    std::string face;
    EXPECT_EQ(RunDialog(dlg,
                  [&] {
                      Click(dlg, IDC_OT_FONT_RESET);
                      // Read between Reset and OK, to show that the controls follow the reset and
                      // not just the stored font.
                      face = Text(::GetDlgItem(dlg.GetSafeHwnd(), IDC_OT_FONT_FACE));
                      Click(dlg, IDC_OT_FONT_OK);
                  }),
              139);
    EXPECT_EQ(face, "DejaVu Sans Mono");
    LOGFONT got = {};
    dlg.GetCurrentFont(&got);
    // 9 points at 96 dpi are 12 pixels.
    EXPECT_EQ(got.lfHeight, -12);
    EXPECT_EQ(got.lfWeight, FW_NORMAL);
    EXPECT_EQ(dlg.GetColor(), RGB(0, 0, 255));
}

// With no face to select, each handler that looks one up finds nothing. The font must then stay
// exactly as it was, even for the button that otherwise drops style and effects.
TEST(FontDialog, AnEmptiedFaceListIsHarmless) {
    Host host;
    const LOGFONT start = Font("DejaVu Sans", 11, FW_BOLD);
    for (int button : {IDC_OT_FONT_OK, IDC_OT_FONT_FACESIZE}) {
        COptionTreeFontSelDialog dlg(0x400, start, &host);
        const INT_PTR result = RunDialog(dlg, [&] {
            // Emptied after the dialog has filled it, so that all the steps below run against an
            // empty list.
            dlg.FaceCombo().ResetContent();
            Click(dlg, IDC_OT_FONT_RESET);
            Choose(dlg, IDC_OT_FONT_STYLE, 0);
            // Reports a change of face although nothing is selected.
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_OT_FONT_FACE, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(dlg.FaceCombo().GetSafeHwnd()));
            // Makes any pending paint happen now, with the list empty, before the click closes the
            // dialog.
            dlg.UpdateWindow();
            Click(dlg, button);
        });
        EXPECT_EQ(result, button);
        LOGFONT got = {};
        dlg.GetCurrentFont(&got);
        // A comparison of all bytes works because both records were zeroed before they were
        // filled.
        EXPECT_EQ(memcmp(&got, &start, sizeof(got)), 0) << "button " << button;
    }
}

// Feeds the style callback invented font records, so the outcome does not depend on how the
// installed fonts enumerate. It runs inside the dialog because the callback fills the dialog's
// combos.
TEST(FontDialog, StylesOfTheFace) {
    Host host;
    COptionTreeFontSelDialog dlg(0, Font("DejaVu Sans", 10), &host);
    struct Probe {
        int count = 0;
        int styles = 0;
        std::string sizes;
    } regularOnly, raster;
    RunDialog(dlg, [&] {
        // A TrueType face that enumerates only its regular style.
        NEWTEXTMETRICA ntm = {};
        ntm.ntmFlags = NTM_REGULAR;
        ENUMLOGFONTA elf = {};
        // Drops the sizes of the real font, so that only those added by the calls below are left.
        dlg.SizeCombo().ResetContent();
        // The last argument is how the callback gets at the dialog, as when the system enumerates.
        COptionTreeFontSelDialog::EnumStyleProc(&elf.elfLogFont, reinterpret_cast<TEXTMETRIC*>(&ntm),
                                                TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&dlg));
        regularOnly.styles = dlg.GetAvailableStyles();

        // A raster face adds its own cell heights as sizes.
        for (int height : {16, 13}) {
            // The size is the cell height less the internal leading: 16 - 3 = 13 pixels are 9.75
            // points, rounded to 10, and 13 - 3 = 10 pixels are 7.5, rounded to 8. The larger cell
            // comes first, so ascending order in the list is the dialog's doing.
            TEXTMETRICA tm = {};
            tm.tmHeight = height;
            tm.tmInternalLeading = 3;
            // The weight is what marks the bold style as available for the raster face.
            elf.elfLogFont.lfWeight = FW_BOLD;
            COptionTreeFontSelDialog::EnumStyleProc(&elf.elfLogFont, &tm, RASTER_FONTTYPE,
                                                    reinterpret_cast<LPARAM>(&dlg));
        }
        raster.styles = dlg.GetAvailableStyles();
        for (int i = 0; i < dlg.SizeCombo().GetCount(); ++i) {
            CString t;
            dlg.SizeCombo().GetLBText(i, t);
            raster.sizes += std::string(static_cast<LPCSTR>(t)) + " ";
        }
    });
    // Tests the regular bit alone; other bits may be set as well.
    EXPECT_TRUE(regularOnly.styles & OTFD_STYLE_REGULAR);
    EXPECT_EQ(raster.styles & OTFD_STYLE_BOLD, OTFD_STYLE_BOLD);
    EXPECT_EQ(raster.sizes, "8 10 ") << "cells of 10 and 13 px at 96 dpi, ascending";
}

// Joining the entries into one string checks their number, names and order in a single comparison.
TEST(FontDialog, ARegularFaceOffersAllFourStyles) {
    Host host;
    COptionTreeFontSelDialog dlg(0, Font("DejaVu Sans", 10), &host);
    std::string styles;
    RunDialog(dlg, [&] {
        // Read from the live combo, since its entries go away with the dialog's windows.
        for (int i = 0; i < dlg.StyleCombo().GetCount(); ++i) {
            CString t;
            dlg.StyleCombo().GetLBText(i, t);
            styles += std::string(static_cast<LPCSTR>(t)) + "|";
        }
    });
    EXPECT_EQ(styles, "Regular|Bold|Italic|Bold Italic|");
}

}  // namespace
