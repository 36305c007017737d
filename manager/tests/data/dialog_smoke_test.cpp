// Each skinned dialog comes up from the shipped skin and English.ini without
// a single message box: shaped by its background, every control where its
// entry puts it and on the opaque art, titles and buttons in English.
#include <gtest/gtest.h>

#include "FakeSkinApp.h"
#include "SkinTestDialog.h"
#include "afxcmn.h"
#include "qvtest/afxmsgbox.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"
#include "shipped_data.h"
#include "skin_dialog_res.h"

using namespace shipped;

namespace {

struct SmokeCase {
    DialogSection section;
    UINT templateId;
};

std::string TextOf(const CWnd* wnd) {
    char text[256] = "";
    ::GetWindowTextA(wnd->m_hWnd, text, sizeof(text));
    return text;
}

std::string Str(const CRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.Width()) +
           " x " + std::to_string(r.Height()) + ")";
}

class ShippedDialog : public ::testing::TestWithParam<SmokeCase> {
protected:
    void SetUp() override {
        ::SetCursorPos(1010, 750);  // away from the dialogs, so that no button is hovered
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&init);
        const std::string language = LanguageFile();
        app_.skinPath = SkinFile().c_str();
        app_.languageDir = language.substr(0, language.rfind('\\') + 1).c_str();
        app_.languageCode = 1033;
        app_.AddLanguage(1033, "English", "English.ini");
    }
    void TearDown() override { AfxDeleteTempMaps(); }

    FakeSkinApp app_;
    qvtest::AfxRecordedBoxes boxes_;
};

// Where the loader puts a control: its rectangle; x, y with a strip frame
// (and, for a C or R layout, the text as the dialog's own DC measures it);
// the progress bar's picture size. Only x, y and width for a combo box.
CRect ExpectedPlace(CWnd& dlg, int type, const Fields& f, const std::string& text) {
    auto n = [&](size_t i) { return std::stoi(f.list.at(i)); };
    if (type == SKIN_BUTTON) {
        int width = n(3) / 4;
        const std::string layout = f.list.at(14);
        if (layout == "C" || layout == "R") {
            CClientDC dc(&dlg);
            dc.SetBkMode(TRANSPARENT);
            width += dc.GetTextExtent(f.list.at(12) == "1" ? text.c_str() : "").cx;
        }
        return CRect(CPoint(n(5), n(6)), CSize(width, n(4)));
    }
    if (type == SKIN_PROGRESS) return CRect(CPoint(n(5), n(6)), CSize(n(3), n(4)));
    return CRect(CPoint(n(0), n(1)), CSize(n(2), n(3)));
}

TEST_P(ShippedDialog, ComesUpShapedPlacedAndInEnglishWithoutABox) {
    const DialogSection& s = GetParam().section;
    CSkinTestDialog dlg(GetParam().templateId, FindManagerSkinTable(s.sectionId));
    ASSERT_TRUE(dlg.CreateModeless());
    qvtest::PumpPending();
    ::RedrawWindow(dlg.m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    qvtest::PumpPending();

    for (const qvtest::RecordedBox& box : boxes_.Boxes())
        ADD_FAILURE() << "message box: " << box.text;
    ASSERT_TRUE(dlg.IsSkinned());
    ASSERT_EQ(SKIN_BACKGROUND_LOADED, dlg.background);
    EXPECT_TRUE(dlg.bLanguageApplied);

    CString mainValue = ReadIniString(s.name, "main", "", SkinFile().c_str());
    const Pixels back = LoadPixels(SkinDir() + static_cast<const char*>(NextToken(mainValue)));
    CRect window, client;
    dlg.GetWindowRect(&window);
    dlg.GetClientRect(&client);
    EXPECT_EQ(CSize(back.width, back.height), window.Size()) << "the window is the size of its background";
    EXPECT_EQ(window.Size(), client.Size()) << "no caption or frame is left";
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, dlg.GetWindowRgn(region));

    const std::vector<SkinControlEntry> table = ControlTable(s.sectionId);
    ASSERT_FALSE(table.empty());
    for (const SkinControlEntry& row : table) {
        if (row.nSkinType == SKIN_TEXT_ONLY) continue;
        const std::string what = std::string(s.name) + " " + std::to_string(row.nLanguageKeyId) +
                                 " (control " + std::to_string(row.nControlId) + ")";
        CWnd* control = dlg.Control(row.nControlId);
        ASSERT_NE(nullptr, control) << what;
        const std::string english = Read(LanguageFile(), s.name, std::to_string(row.nLanguageKeyId));
        const Fields f = Split(Read(SkinFile(), s.name, std::to_string(row.nLanguageKeyId)));
        CRect actual;
        control->GetWindowRect(&actual);
        dlg.ScreenToClient(&actual);
        const CRect expected = ExpectedPlace(dlg, row.nSkinType, f, english);
        if (row.nSkinType == SKIN_COMBO) {
            EXPECT_EQ(expected.TopLeft(), actual.TopLeft()) << what;
            EXPECT_EQ(expected.Width(), actual.Width()) << what;
        } else if (row.nSkinType == SKIN_LISTBOX) {
            // A list box keeps to whole items: it may end up to one item shorter.
            const int item = static_cast<int>(control->SendMessage(LB_GETITEMHEIGHT, 0, 0));
            EXPECT_EQ(expected.TopLeft(), actual.TopLeft()) << what;
            EXPECT_EQ(expected.Width(), actual.Width()) << what;
            EXPECT_TRUE(actual.Height() <= expected.Height() && actual.Height() > expected.Height() - item)
                << what << ": " << actual.Height() << " high for " << expected.Height() << ", items of "
                << item;
        } else {
            EXPECT_EQ(Str(expected), Str(actual)) << what;
        }
        EXPECT_TRUE(region.PtInRegion(actual.CenterPoint())) << what << " stands off the dialog's shape";
        if (row.nSkinType == SKIN_TITLE || row.nSkinType == SKIN_BUTTON) {
            // The lock button's text holds its two labels; unchecked, it shows the one after the comma.
            const bool lock = row.nControlId == 207;
            EXPECT_EQ(lock ? english.substr(english.find(',') + 1) : english, TextOf(control)) << what;
        }
    }
    qvtest::SaveScreenshot(dlg.m_hWnd, ScreenshotName(s.name));
}

const SmokeCase kCases[] = {
    {kDialogSections[0], IDD_SKIN_TOLLVANE}, {kDialogSections[1], IDD_SKIN_LOGINOUT},
    {kDialogSections[2], IDD_SKIN_CHANGEPW}, {kDialogSections[3], IDD_SKIN_FORMAT},
    {kDialogSections[4], IDD_SKIN_SKIN},     {kDialogSections[5], IDD_SKIN_PREFERENCE},
};

std::string CaseName(const ::testing::TestParamInfo<SmokeCase>& info) {
    return info.param.section.name;
}
void PrintTo(const SmokeCase& c, std::ostream* os) {
    *os << c.section.name;
}

INSTANTIATE_TEST_SUITE_P(Default, ShippedDialog, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
