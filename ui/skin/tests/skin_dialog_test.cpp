// The skinned dialog base: registration, the skin and its loaders, the
// dialog life, painting and dragging, and the language texts, on dialogs
// made from the test templates with a fixture skin written to a temp folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include <skin/SkinPreload.h>

#include "FakeSkinApp.h"
#include "SkinTestDialog.h"
#include "afxcmn.h"
#include "qvtest/afxmsgbox.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"
#include "skin_dialog_res.h"
#include "skin_fixture.h"
#include "skin_fixture_tables.h"

namespace {

using skintest::Hex;
using skintest::Near;
using skintest::WriteBmp;

// The same colour as the FF00FF in the skin entries. The loader cuts these pixels out of the
// window's shape.
const COLORREF kMagenta = RGB(255, 0, 255);
const int kSkinWidth = 200;
const int kSkinHeight = 120;
const int kCorner = 10;
// Stands apart from the other codes the tests use: 0 for no language, 1041 for the character set
// and 4321 for a code that is not in the catalogue.
const WORD kFixtureCode = 9001;

// The fixture background: a vertical blend with magenta corner squares.
COLORREF BackgroundAt(int x, int y) {
    // True in the four 10 x 10 squares: x below 10 or from 190, together with y below 10 or from
    // 110.
    const bool corner =
        (x < kCorner || x >= kSkinWidth - kCorner) && (y < kCorner || y >= kSkinHeight - kCorner);
    if (corner) return kMagenta;
    // Green rises by one every two rows, so y = 60 gives RGB(40, 100, 130). Red stays at 40, so no
    // pixel of the body can be taken for magenta.
    return RGB(40, 70 + y / 2, 130);
}

// Four state frames side by side, each a flat colour with a darker rim.
bool WriteStrip(const std::string& path, int frameWidth, int height) {
    // The first frame is the normal state; the read-ahead test compares a button's pixel with this
    // colour.
    const COLORREF frames[4] = {RGB(70, 110, 190), RGB(40, 70, 150), RGB(100, 150, 230), RGB(140, 140, 140)};
    return WriteBmp(path, frameWidth * 4, height, [&](int x, int y) {
        // The position within its own frame, so that each of the four frames gets a rim. With
        // frames 60 wide, x = 63 is column 3 of frame 1.
        const int fx = x % frameWidth;
        const bool rim = fx == 0 || fx == frameWidth - 1 || y == 0 || y == height - 1;
        const COLORREF c = frames[x / frameWidth];
        return rim ? RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2) : c;
    });
}

std::string WindowText(HWND hwnd) {
    // Texts longer than 255 characters come back cut, with the terminator in place.
    char text[256] = "";
    ::GetWindowTextA(hwnd, text, sizeof(text));
    return text;
}

// Saves the window as it stands, named after the running test.
void Shot(const CWnd& wnd) {
    // The statics number the pictures within a test. When the running test's name changes the
    // count returns to 0, so its first picture is number 1 again.
    static std::string test;
    static int count = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info && test != info->name()) {
        test = info->name();
        count = 0;
    }
    ::RedrawWindow(wnd.m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    qvtest::SaveScreenshot(
        wnd.m_hWnd, std::string("skin_dialog_") + (info ? info->name() : "") + "_" + std::to_string(++count));
}

// A test dialog that leaves its screenshot when it goes.
struct ShotDialog : CSkinTestDialog {
    ShotDialog(UINT nTemplate, UINT nSection) : CSkinTestDialog(nTemplate, FixtureTable(nSection)) {}
    ~ShotDialog() override {
        // This runs before the base destructor, while the window still exists. A dialog that was
        // never created has no handle and leaves no picture.
        if (m_hWnd) Shot(*this);
    }
};

// A fixture skin and language file in a temp folder, the fake application
// pointing at them, and every message box recorded.
class SkinDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::SetCursorPos(1010, 750);
        // Registers the common control classes, such as the progress bar and the slider, before a
        // template that holds them is created.
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&init);
        // The trailing backslash lets the rest of the fixture append file names directly.
        folder_ = skintest::TempPath("dialog") + "\\";
        ::CreateDirectoryA(folder_.c_str(), nullptr);
        skin_ = folder_ + "skin.ini";
        ASSERT_TRUE(WriteBmp(folder_ + "main.bmp", kSkinWidth, kSkinHeight, BackgroundAt));
        // The larger background, with corner squares of 6 px, for the tests that lay out a whole
        // section and need more room than 200 x 120.
        ASSERT_TRUE(WriteBmp(folder_ + "big.bmp", 320, 200, [](int x, int y) {
            return (x < 6 || x >= 314) && (y < 6 || y >= 194) ? kMagenta : RGB(40, 70 + y / 3, 130);
        }));
        // The width given is that of one frame, so the files are four times as wide: 200, 240, 560
        // and 64 px. The skin entries give these full widths.
        ASSERT_TRUE(WriteStrip(folder_ + "btn.bmp", 50, 30));
        ASSERT_TRUE(WriteStrip(folder_ + "small.bmp", 60, 20));
        ASSERT_TRUE(WriteStrip(folder_ + "wide.bmp", 140, 20));
        ASSERT_TRUE(WriteStrip(folder_ + "close.bmp", 16, 16));
        ASSERT_TRUE(WriteBmp(folder_ + "bar.bmp", 180, 10, [](int x, int) { return RGB(60 + x, 160, 80); }));
        WriteMainSkin();
        // Some keys are left out on purpose, among them 16031, 16039 and 16041, so that tests can
        // see those texts come from the string table instead.
        WriteLanguage("TOLLVANE", {{"16030", "Fixture Main"},
                                   {"16032", "Log in"},
                                   {"16033", "Password"},
                                   {"16034", "Format"},
                                   {"16035", "Tongue"},
                                   {"16036", "Look"},
                                   {"16040", "Total %.2f MB"}});
        app_.skinPath = skin_.c_str();
        app_.languageDir = folder_.c_str();
        app_.languageCode = kFixtureCode;
        app_.AddLanguage(kFixtureCode, "Fixture", "Fixture.ini");
    }

    void TearDown() override {
        // RemoveDirectory succeeds only on an empty folder. A file the fixture newly writes must
        // be added to this list, or the folder stays behind.
        for (const char* name : {"skin.ini", "main.bmp", "btn.bmp", "small.bmp", "close.bmp", "bar.bmp",
                                 "big.bmp", "wide.bmp", "Fixture.ini", "bad.bmp"})
            ::DeleteFileA((folder_ + name).c_str());
        ::RemoveDirectoryA(folder_.c_str());
        AfxDeleteTempMaps();
    }

    // Adds or replaces the given keys and leaves the rest of the section alone, so a test can
    // write a full skin first and then change a single entry.
    void WriteSkin(const char* section, const std::map<std::string, std::string>& values) {
        for (const auto& v : values)
            ::WritePrivateProfileStringA(section, v.first.c_str(), v.second.c_str(), skin_.c_str());
    }
    // A null value makes the profile call delete the key; an empty text would leave the key in
    // place with nothing in it.
    void RemoveSkinKey(const char* section, const char* key) {
        ::WritePrivateProfileStringA(section, key, nullptr, skin_.c_str());
    }
    void WriteLanguage(const char* section, const std::map<std::string, std::string>& values) {
        const std::string file = folder_ + "Fixture.ini";
        for (const auto& v : values)
            ::WritePrivateProfileStringA(section, v.first.c_str(), v.second.c_str(), file.c_str());
    }

    // The main dialog's skin: every control placed clear of (100, 60).
    void WriteMainSkin() {
        // A button's entry gives the image, the strip's rectangle, then the place. The button is
        // one frame wide: 16032 has a strip of 240 x 20 at (8, 26) and ends up at (8, 26)-(68,
        // 46). Statics give x, y, width and height: 16040 covers (8, 48)-(94, 60).
        WriteSkin("TOLLVANE", {{"main", "main.bmp,FF00FF"},
                               {"16030", "12,6,150,16,Arial,9,1,0,FFFFFF,1,L"},
                               {"16031", "close.bmp,0,0,64,16,176,5,Arial,8,0,0,FFFFFF,0,C,N,1"},
                               {"16032", "small.bmp,0,0,240,20,8,26,Arial,8,1,0,FFFFFF,1,C,N,1"},
                               {"16033", "small.bmp,0,0,240,20,70,26,Arial,8,1,0,FFFFFF,1,C,N,1"},
                               {"16034", "small.bmp,0,0,240,20,132,26,Arial,8,1,0,FFFFFF,1,C,N,1"},
                               {"16035", "small.bmp,0,0,240,20,8,96,Arial,8,1,0,FFFFFF,1,C,N,0"},
                               {"16036", "small.bmp,0,0,240,20,70,96,Arial,8,1,0,FFFFFF,1,C,N,0"},
                               {"16037", "small.bmp,0,0,240,20,132,96,Arial,8,1,0,FFFFFF,1,C,N,0"},
                               {"16038", "10,72,180,10,0"},
                               {"16039", "bar.bmp,0,0,180,10,10,84,Arial,8,1,0,FFFFFF,000000,1"},
                               {"16040", "8,48,86,12,Arial,8,0,0,FFFF80,1,L"},
                               {"16041", "110,48,84,12,Arial,8,0,0,FFFF80,1,R"}});
    }

    // The one box of a skin load with a fault.
    std::string SkinBox(const std::string& fault) const {
        // The whole text is compared, so a test using it checks the skin file's path as well as
        // the fault.
        return "Skin file data load error\n" + skin_ + "\n" + fault;
    }

    FakeSkinApp app_;
    qvtest::AfxRecordedBoxes boxes_;
    std::string folder_;
    std::string skin_;
};

// Comparing the list of texts, rather than a count, makes a failing check print the boxes that
// came up.
std::vector<std::string> BoxTexts(const qvtest::MessageBoxRecorder& boxes) {
    std::vector<std::string> texts;
    for (const auto& b : boxes.Boxes())
        texts.push_back(b.text);
    return texts;
}

// Makes the dialog and lets it paint whole; false when it was not made.
bool CreateAndPaint(CSkinTestDialog& dlg) {
    if (!dlg.CreateModeless()) return false;
    // Pending messages from the creation are handled before the full repaint is forced. The second
    // pump takes what that repaint leaves behind.
    qvtest::PumpPending();
    ::RedrawWindow(dlg.m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    qvtest::PumpPending();
    return true;
}

// The rectangle minus four corner squares.
HRGN ExpectedShape() {
    // The caller owns the region and must delete it. The squares start at x = 0 or 190 and y = 0
    // or 110, matching the magenta corners of the background.
    HRGN shape = ::CreateRectRgn(0, 0, kSkinWidth, kSkinHeight);
    const int xs[2] = {0, kSkinWidth - kCorner};
    const int ys[2] = {0, kSkinHeight - kCorner};
    for (int x : xs)
        for (int y : ys) {
            // Each square is subtracted from the shape and deleted at once; CombineRgn allows the
            // target to be one of its sources.
            HRGN square = ::CreateRectRgn(x, y, x + kCorner, y + kCorner);
            ::CombineRgn(shape, shape, square, RGN_DIFF);
            ::DeleteObject(square);
        }
    return shape;
}

TEST_F(SkinDialogTest, SkinnedLifeShapesSizesAndPaintsTheDialog) {
    ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    ASSERT_TRUE(CreateAndPaint(dlg));

    EXPECT_TRUE(dlg.IsSkinned());
    EXPECT_EQ(dlg.background, SKIN_BACKGROUND_LOADED);
    EXPECT_TRUE(dlg.bLanguageApplied);
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{}) << "the good path shows no box";

    CRect rcWindow, rcClient;
    dlg.GetWindowRect(&rcWindow);
    dlg.GetClientRect(&rcClient);
    // The window and its client area both measure 200 x 120, which is possible only when caption
    // and borders take no space.
    EXPECT_EQ(rcWindow.Size(), CSize(kSkinWidth, kSkinHeight));
    EXPECT_EQ(rcClient.Size(), CSize(kSkinWidth, kSkinHeight)) << "no caption or frame is left";
    EXPECT_EQ(::GetWindowLongA(dlg.m_hWnd, GWL_STYLE) & WS_CAPTION, 0);

    // GetWindowRgn copies into a region that must already exist, so an empty one is made for it
    // first.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(dlg.m_hWnd, region), ERROR);
    HRGN expected = ExpectedShape();
    EXPECT_TRUE(::EqualRgn(region, expected)) << "the window takes the shape of the background";
    ::DeleteObject(region);
    ::DeleteObject(expected);

    // WindowFromPoint respects the window region. (1, 1) lies in a cut-out corner and finds
    // something else, while (100, 60) lies in the body, clear of the controls, and finds the
    // dialog itself.
    const POINT corner = {rcWindow.left + 1, rcWindow.top + 1};
    EXPECT_NE(::WindowFromPoint(corner), dlg.m_hWnd) << "(1, 1) lies outside the shape";
    const POINT body = {rcWindow.left + 100, rcWindow.top + 60};
    EXPECT_EQ(::WindowFromPoint(body), dlg.m_hWnd);

    const qvtest::Capture shot = qvtest::CaptureWindow(dlg.m_hWnd);
    // The background there is RGB(40, 100, 130); the tolerance of 8 allows for colour rounding by
    // the display.
    EXPECT_TRUE(Near(shot.At(100, 60), BackgroundAt(100, 60), 8))
        << "expected " << Hex(BackgroundAt(100, 60)) << ", got " << Hex(shot.At(100, 60));
    EXPECT_EQ(WindowText(dlg.Control(200)->m_hWnd), "Fixture Main");
    EXPECT_EQ(WindowText(dlg.Control(202)->m_hWnd), "Log in");
    qvtest::SaveScreenshot(dlg.m_hWnd, "skin_dialog_skinned");

    // A second background (another skin) replaces the first one, which goes.
    HGDIOBJ first = ::GetCurrentObject(dlg.GetSkinBackgroundDC()->m_hDC, OBJ_BITMAP);
    EXPECT_EQ(dlg.LoadSkinBackground(), SKIN_BACKGROUND_LOADED);
    ASSERT_NE(dlg.GetSkinBackgroundDC(), nullptr);
    EXPECT_NE(::GetCurrentObject(dlg.GetSkinBackgroundDC()->m_hDC, OBJ_BITMAP), first);
    // GetObjectType returns 0 for a handle that no longer names a GDI object, which shows the old
    // bitmap was deleted and not just deselected.
    EXPECT_EQ(::GetObjectType(first), 0u) << "the first background bitmap is freed";
}

// The start reads a dialog's skin images ahead: the dialog's load takes them
// (the files change here once read, and the window shows what was read),
// for the same files and transparent colour only, and lets the rest go.
TEST_F(SkinDialogTest, TheLoadTakesTheEntriesAndImagesReadAheadForItsFiles) {
    // Reads the section's entries and the images they name before any dialog exists. The checks
    // that follow ask for things that do not match and must get nothing.
    PreloadPictures("", skin_.c_str(), FixtureTable(FIXTURE_MAIN));
    // These wait for the read: no entry names big.bmp, and main.bmp was read for magenta.
    EXPECT_EQ(TakePreloadedSkinImage((folder_ + "big.bmp").c_str()), nullptr);
    SkinPreloadedBackground other;
    // The same file with black as the transparent colour is refused. The refusal must not use up
    // the stored background, since the dialog below still has to receive it.
    EXPECT_FALSE(TakePreloadedSkinBackground((folder_ + "main.bmp").c_str(), RGB(0, 0, 0), other));
    CString value;
    // A stored value is found only by file, section and key together. Here the section differs,
    // and in the next check the file.
    EXPECT_FALSE(TakePreloadedSkinValue(skin_.c_str(), "LOGINOUT", "16036", value)) << "another section";
    EXPECT_FALSE(TakePreloadedSkinValue((folder_ + "other.ini").c_str(), "TOLLVANE", "16036", value));
    // From here on the files differ from what was read: a red background, green buttons and the
    // "Look" button at y = 100 instead of 96. What the window shows tells which of the two was
    // used.
    ASSERT_TRUE(
        WriteBmp(folder_ + "main.bmp", kSkinWidth, kSkinHeight, [](int, int) { return RGB(200, 30, 30); }));
    ASSERT_TRUE(WriteBmp(folder_ + "small.bmp", 240, 20, [](int, int) { return RGB(30, 200, 30); }));
    WriteSkin("TOLLVANE", {{"16036", "small.bmp,0,0,240,20,70,100,Arial,8,1,0,FFFFFF,1,C,N,0"}});
    // The body at (100, 60), the first text button's normal frame inside its
    // rim, and where the "Look" button is.
    const auto shown = [](COLORREF& body, COLORREF& button, int& lookTop) {
        // The dialog lives only inside the lambda, so the second call loads its skin afresh.
        // Results go out through references because ASSERT needs a function that returns void.
        ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
        ASSERT_TRUE(CreateAndPaint(dlg));
        const qvtest::Capture shot = qvtest::CaptureWindow(dlg.m_hWnd);
        body = shot.At(100, 60);
        // The first text button starts at (8, 26), so (11, 29) is 3 px inside it and past the
        // one-pixel rim.
        button = shot.At(11, 29);
        CRect look;
        // The rectangle comes in screen coordinates and is turned into the dialog's own, so that
        // its top compares directly with the y in the entry.
        dlg.Control(206)->GetWindowRect(&look);
        dlg.ScreenToClient(&look);
        lookTop = look.top;
    };
    COLORREF body = 0, button = 0;
    int lookTop = 0;
    shown(body, button, lookTop);
    EXPECT_TRUE(Near(body, BackgroundAt(100, 60), 8)) << "the background read ahead: " << Hex(body);
    EXPECT_TRUE(Near(button, RGB(70, 110, 190), 8)) << "the strip read ahead: " << Hex(button);
    EXPECT_EQ(lookTop, 96) << "the entry read ahead";
    // Taking an image removes it from the store, so a second request for the same file gets
    // nothing.
    EXPECT_EQ(TakePreloadedSkinImage((folder_ + "small.bmp").c_str()), nullptr) << "the load took it";
    // Drops whatever is still stored. The next dialog must therefore read the changed files, and
    // all three results switch.
    EndPreloadedPictures();
    shown(body, button, lookTop);
    EXPECT_TRUE(Near(body, RGB(200, 30, 30), 8)) << "the file as it is now: " << Hex(body);
    EXPECT_TRUE(Near(button, RGB(30, 200, 30), 8)) << "the file as it is now: " << Hex(button);
    EXPECT_EQ(lookTop, 100) << "the entry as it is now";
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
}

TEST_F(SkinDialogTest, WithoutSkinFileTheDialogKeepsItsFrameAndTakesItsTexts) {
    app_.skinPath = (folder_ + "missing.ini").c_str();
    ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    ASSERT_TRUE(dlg.CreateModeless());
    qvtest::PumpPending();

    // A skin path without a file is no fault: no box appears, the background step is not run, and
    // the texts are still applied.
    EXPECT_FALSE(dlg.IsSkinned());
    EXPECT_FALSE(dlg.bBackgroundRun);
    EXPECT_TRUE(dlg.bLanguageApplied);
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
    EXPECT_NE(::GetWindowLongA(dlg.m_hWnd, GWL_STYLE) & WS_CAPTION, 0);
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    // ERROR is how GetWindowRgn reports a window that has no region at all.
    EXPECT_EQ(::GetWindowRgn(dlg.m_hWnd, region), ERROR) << "no window region";
    ::DeleteObject(region);
    EXPECT_EQ(WindowText(dlg.m_hWnd), "Fixture Main") << "the caption comes from the title row";
    EXPECT_EQ(WindowText(dlg.Control(203)->m_hWnd), "Password");
    qvtest::SaveScreenshot(dlg.m_hWnd, "skin_dialog_unskinned");
}

// A dialog of the section on its template, run unskinned (no skin file),
// for tests that drive registration and the skin by hand.
struct UnskinnedDialog {
    UnskinnedDialog(FakeSkinApp& app, UINT nTemplate, UINT nSection)
        : dlg(nTemplate, FixtureTable(nSection)) {
        // The path is swapped only while the dialog is created, then put back, so the
        // application's setting is untouched when the test goes on.
        const CString saved = app.skinPath;
        app.skinPath = "Z:\\no\\such\\skin.ini";
        // Kept in a member because ASSERT cannot be used in a constructor. The tests check it
        // themselves where it matters.
        created = dlg.CreateModeless() != FALSE;
        app.skinPath = saved;
        qvtest::PumpPending();
    }
    ~UnskinnedDialog() {
        // The member dialog is destroyed only after this body has run, so its window can still be
        // pictured.
        if (dlg.m_hWnd) Shot(dlg);
    }
    CSkinTestDialog dlg;
    bool created;
};

TEST_F(SkinDialogTest, RegistrationTakesOnlyRowsOfTheTableAndControlsOfTheTypesClass) {
    UnskinnedDialog u(app_, IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    ASSERT_TRUE(u.created);
    CSkinTestDialog& dlg = u.dlg;
    ASSERT_EQ(dlg.ListedCount(SKIN_BUTTON), 0) << "unskinned, the life registers nothing";

    CSkinStatic outside;
    // Id 500 is no row of the table, whose ids here run from 200. The control itself is of the
    // right class, so only its id can be the reason for the refusal.
    ASSERT_TRUE(outside.Create("", WS_CHILD, CRect(0, 0, 10, 10), &dlg, 500));
    CSkinButton plainButton;
    // The opposite case: id 206 is a button row of the table, but the object is a CSkinButton and
    // not a CSkinCommandButton.
    ASSERT_TRUE(plainButton.Create("", WS_CHILD, CRect(0, 0, 10, 10), &dlg, 206));
    CSkinStatic* total = dlg.ControlAs<CSkinStatic>(210);
    ASSERT_NE(total, nullptr);
    const struct {
        const char* what;
        int type;
        CWnd* control;
        // The list whose count must stay 0. It differs from the type in the last two rows, which
        // offer a static under a type number that is not a list of its own.
        int listType;
    } nothing[] = {
        {"an id outside the range", SKIN_STATIC, &outside, SKIN_STATIC},
        {"a static as a button", SKIN_BUTTON, total, SKIN_BUTTON},
        {"a static as a progress bar", SKIN_PROGRESS, total, SKIN_PROGRESS},
        {"a skinned button that is no command button", SKIN_BUTTON, &plainButton, SKIN_BUTTON},
        {"type 0", SKIN_TEXT_ONLY, total, SKIN_STATIC},
        {"type 12", 12, total, SKIN_STATIC},
    };
    for (const auto& c : nothing) {
        dlg.AddSkinControl(c.type, c.control);
        EXPECT_EQ(dlg.ListedCount(c.listType), 0) << c.what;
    }
    EXPECT_EQ(total->m_nTableIndex, -1) << "a refused control keeps no identity";

    dlg.AddSkinControl(SKIN_STATIC, total);
    EXPECT_EQ(dlg.ListedCount(SKIN_STATIC), 1);
    // The identity comes from the table row: id 210 is row 10, and its language key is 16040, just
    // as row 0 has 200 and 16030.
    EXPECT_EQ(total->m_nControlId, 210);
    EXPECT_EQ(total->m_nLangKeyId, 16040);
    EXPECT_EQ(total->m_nTableIndex, 10);
    EXPECT_EQ(dlg.FindSkinStatic(210), total);
    EXPECT_EQ(dlg.FindSkinStatic(211), nullptr);

    CSkinCommandButton title;
    ASSERT_TRUE(title.Create("", WS_CHILD, CRect(0, 0, 10, 10), &dlg, 200));
    dlg.AddSkinButton(&title);
    EXPECT_EQ(dlg.ListedCount(SKIN_BUTTON), 0) << "row 0 is the title, never a button";
    // The title's row is recorded in the control even though the control is not put in the list.
    EXPECT_EQ(title.m_nTableIndex, 0);

    // Two buttons with one id: a click on either reaches OnSkinButton twice.
    CSkinCommandButton* login = dlg.ControlAs<CSkinCommandButton>(202);
    ASSERT_NE(login, nullptr);
    CSkinCommandButton twin;
    ASSERT_TRUE(twin.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &dlg, 202));
    dlg.AddSkinButton(login);
    // Registers through the general call, while the first button used AddSkinButton. Both must end
    // up in the same list.
    dlg.AddSkinControl(SKIN_BUTTON, &twin);
    EXPECT_EQ(dlg.ListedCount(SKIN_BUTTON), 2);
    EXPECT_EQ(dlg.FindSkinButton(202), login) << "Find gives the first";
    ::SendMessageA(twin.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageA(twin.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Only the twin is clicked, and only once. Both listed buttons carry id 202, so the single
    // click is reported for each of them.
    EXPECT_EQ(dlg.skinButtonCalls, (std::vector<UINT>{202, 202}));

    // A grid host is any window; the list keeps its identity.
    UnskinnedDialog f(app_, IDD_SKIN_FORMAT, FIXTURE_FORM);
    ASSERT_TRUE(f.created);
    // Control 258 is taken as it comes from the template; the grid host row asks for no special
    // window class, unlike the button, static and progress rows above.
    f.dlg.AddSkinControl(SKIN_GRIDHOST, f.dlg.Control(258));
    EXPECT_EQ(f.dlg.ListedCount(SKIN_GRIDHOST), 1);
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
}

TEST_F(SkinDialogTest, ApplySkinSwitchesCaptionAndFrameStyles) {
    const struct {
        UINT templ;
        UINT section;
        // The style bits that skinning takes away. The test needs them all clear when the skin is
        // on and all set again when it is off, so a bit that comes back only in part would fail.
        DWORD mask;
    } dialogs[] = {{IDD_SKIN_TOLLVANE, FIXTURE_MAIN, 0x00CA0080},
                   {IDD_SKIN_FORMAT, FIXTURE_FORM, 0x00C80088}};
    for (const auto& d : dialogs) {
        UnskinnedDialog u(app_, d.templ, d.section);
        ASSERT_TRUE(u.created);
        HWND hwnd = u.dlg.m_hWnd;
        // Reads the style anew at each call, since ApplySkin changes it between the checks.
        auto style = [hwnd] { return static_cast<DWORD>(::GetWindowLongA(hwnd, GWL_STYLE)); };

        EXPECT_TRUE(u.dlg.ApplySkin(d.section, TRUE, skin_.c_str()));
        EXPECT_TRUE(u.dlg.IsSkinned()) << d.section;
        EXPECT_EQ(style() & d.mask, 0u) << d.section << " on";

        EXPECT_TRUE(u.dlg.ApplySkin(d.section, FALSE, skin_.c_str()));
        EXPECT_FALSE(u.dlg.IsSkinned());
        EXPECT_EQ(style() & d.mask, d.mask) << d.section << " off";

        // Skins the dialog again first, so that the next call has something to undo.
        u.dlg.ApplySkin(d.section, TRUE, skin_.c_str());
        EXPECT_TRUE(u.dlg.ApplySkin(d.section, TRUE, "")) << "on with an empty path unskins";
        EXPECT_FALSE(u.dlg.IsSkinned());
        EXPECT_EQ(style() & d.mask, d.mask) << d.section << " on with an empty path";
    }
    // ApplySkin must refuse a section without a table before it touches the window; the style is
    // compared with the value read beforehand, and no box may appear.
    UnskinnedDialog u(app_, IDD_SKIN_TOLLVANE, 16010);  // no table
    const DWORD before = static_cast<DWORD>(::GetWindowLongA(u.dlg.m_hWnd, GWL_STYLE));
    EXPECT_FALSE(u.dlg.ApplySkin(16010, TRUE, skin_.c_str()));
    EXPECT_FALSE(u.dlg.IsSkinned());
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongA(u.dlg.m_hWnd, GWL_STYLE)), before);
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
}

TEST_F(SkinDialogTest, AModalFrameDialogSkinnedLosesItsWholeFrameAndGetsItBack) {
    // The section gets a background and nothing else. The two flags below keep the title, the
    // close button and the other controls out of the load, as none of them has an entry here.
    WriteSkin("LOGINOUT", {{"main", "main.bmp,FF00FF"}});
    ShotDialog dlg(IDD_SKIN_MODALFRAME, FIXTURE_LOGIN);
    dlg.bMakeTitleAndClose = false;
    dlg.bRegisterControls = false;
    ASSERT_TRUE(dlg.CreateModeless());
    qvtest::PumpPending();
    ASSERT_EQ(dlg.background, SKIN_BACKGROUND_LOADED);

    CRect rcWindow, rcClient;
    dlg.GetWindowRect(&rcWindow);
    dlg.GetClientRect(&rcClient);
    // Equal sizes mean that the modal frame's border is gone too. Removing only the caption would
    // leave the client area smaller than the window.
    EXPECT_EQ(rcClient.Size(), rcWindow.Size()) << "no border is left around the skin";
    EXPECT_EQ(::GetWindowLongA(dlg.m_hWnd, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
    const qvtest::Capture shot = qvtest::CaptureWindow(dlg.m_hWnd);
    // Just inside the lower left corner, clear of the template's controls.
    const int x = kCorner + 2, y = kSkinHeight - kCorner - 2;
    EXPECT_TRUE(Near(shot.At(x, y), BackgroundAt(x, y), 8))
        << "the picture lies where the shape is: expected " << Hex(BackgroundAt(x, y)) << ", got "
        << Hex(shot.At(x, y));

    CDC* background = dlg.GetSkinBackgroundDC();
    ASSERT_NE(background, nullptr);
    // The handle is fetched while the DC still exists. It is checked to be a live bitmap now, so
    // the 0 found after unskinning can only mean that it was freed.
    HGDIOBJ bitmap = ::GetCurrentObject(background->m_hDC, OBJ_BITMAP);
    ASSERT_EQ(::GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));

    ASSERT_TRUE(dlg.ApplySkin(FIXTURE_LOGIN, FALSE, skin_.c_str()));
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(dlg.m_hWnd, region), ERROR) << "unskinned, the window is whole again";
    ::DeleteObject(region);
    EXPECT_NE(::GetWindowLongA(dlg.m_hWnd, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0) << "the frame is back";
    EXPECT_EQ(dlg.GetSkinBackgroundDC(), nullptr);
    EXPECT_EQ(::GetObjectType(bitmap), 0u) << "the background bitmap is freed with its DC";
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
}

TEST_F(SkinDialogTest, BackgroundFailuresEndTheLifeBeforeTheLanguageTexts) {
    {
        // With the key gone the background step reports NO_VALUE. The dialog is created all the
        // same; what ends is the rest of its start, so the language texts are not applied.
        RemoveSkinKey("TOLLVANE", "main");
        ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
        ASSERT_TRUE(dlg.CreateModeless());
        EXPECT_EQ(dlg.background, SKIN_BACKGROUND_NO_VALUE);
        EXPECT_FALSE(dlg.bLanguageApplied);
        EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{SkinBox("Skin data load error ( id = main)")});
        // The mask leaves only the icon bits of the box type, so the buttons it has do not matter.
        EXPECT_EQ(boxes_.Boxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));
    }
    // The next block compares the full list of boxes, so the one from the first block must go.
    boxes_.Clear();
    {
        FILE* f = std::fopen((folder_ + "bad.bmp").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a bitmap", f);
        std::fclose(f);
        // The entry is there and so is the file, but its content is plain text. The result is
        // FAILED instead of NO_VALUE, and the box names the image as the entry writes it, without
        // the folder.
        WriteSkin("TOLLVANE", {{"main", "bad.bmp,FF00FF"}});
        ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
        ASSERT_TRUE(dlg.CreateModeless());
        EXPECT_EQ(dlg.background, SKIN_BACKGROUND_FAILED);
        EXPECT_FALSE(dlg.bLanguageApplied);
        EXPECT_EQ(dlg.GetSkinBackgroundDC(), nullptr);
        EXPECT_EQ(BoxTexts(boxes_),
                  std::vector<std::string>{SkinBox("Skin image file path error ( id = main: bad.bmp)")});
    }
}

TEST_F(SkinDialogTest, TheBodyDragsOnlyASkinnedDialog) {
    for (const bool skinned : {true, false}) {
        if (!skinned) app_.skinPath = (folder_ + "missing.ini").c_str();
        ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
        ASSERT_TRUE(dlg.CreateModeless());
        qvtest::PumpPending();
        // Messages recorded while the dialog was created and first pumped would spoil the exact
        // count below.
        dlg.ncMessages.clear();
        ::SendMessageA(dlg.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 62));
        ::SendMessageA(dlg.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(104, 65));
        ::SendMessageA(dlg.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(104, 65));
        qvtest::PumpPending();
        if (!skinned) {
            EXPECT_TRUE(dlg.ncMessages.empty());
            continue;
        }
        // Exactly two: the press is passed on as a press on the caption, which is how Windows
        // starts moving a window, and the move as a non-client move. The release adds nothing.
        ASSERT_EQ(dlg.ncMessages.size(), 2u);
        EXPECT_EQ(dlg.ncMessages[0].message, static_cast<UINT>(WM_NCLBUTTONDOWN));
        EXPECT_EQ(dlg.ncMessages[0].wParam, static_cast<WPARAM>(HTCAPTION));
        EXPECT_EQ(dlg.ncMessages[0].lParam, MAKELPARAM(100, 62)) << "client coordinates";
        EXPECT_EQ(dlg.ncMessages[1].message, static_cast<UINT>(WM_NCMOUSEMOVE));
        EXPECT_EQ(dlg.ncMessages[1].lParam, MAKELPARAM(104, 65));
    }
}

// A full section for a dialog: every row of the table gets an entry of its
// type, the controls laid out in rows left to right on a larger background.
struct Entry {
    CRect place;  // where the control goes (client coordinates)
    std::string value;
};

// Has to match the width of big.bmp, which the whole-section layout uses as its background.
const int kBigWidth = 320;

// The size an entry of the type takes in the layout.
CSize FlowSize(int type) {
    // Only the combo box takes less room here than its entry says: 22 px for the closed box, while
    // the entry's 80 px include the drop-down. The default covers the list box, icon list and
    // picture.
    switch (type) {
        case SKIN_BUTTON:
            return CSize(140, 20);
        case SKIN_STATIC:
            return CSize(100, 12);
        case SKIN_COMBO:
            return CSize(60, 22);  // its drop-down is longer
        case SKIN_PROGRESS:
            return CSize(180, 10);
        case SKIN_EDIT:
            return CSize(100, 14);
        case SKIN_SLIDER:
            return CSize(200, 24);
        case SKIN_GRIDHOST:
            return CSize(60, 20);
        default:
            return CSize(60, 40);
    }
}

Entry DefaultEntry(int type, int row, int x, int y) {
    auto rect = [&](int w, int h) { return CRect(x, y, x + w, y + h); };
    // For the types that give x, y, width and height. Buttons and progress bars give only x and y
    // after the image, because their size comes from the image's rectangle.
    auto xywh = [&](int w, int h) {
        return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
               std::to_string(h);
    };
    const std::string xy = std::to_string(x) + "," + std::to_string(y);
    switch (type) {
        case SKIN_TITLE:
            // The title ignores x and y and has a fixed place above the rows; the same holds for
            // the close button in row 1.
            return {CRect(12, 6, 162, 22), "12,6,150,16,Arial,9,1,0,FFFFFF,1,L"};
        case SKIN_BUTTON:
            // The strip is 64 px wide, so one frame is 16 and the button covers (296, 5)-(312, 21)
            // in the top right corner of the 320 px background.
            if (row == 1)
                return {CRect(296, 5, 312, 21), "close.bmp,0,0,64,16,296,5,Arial,8,0,0,FFFFFF,0,C,N,1"};
            // The strip of 560 px holds four frames of 140, which is the width expected of the
            // button on screen.
            return {rect(140, 20), "wide.bmp,0,0,560,20," + xy + ",Arial,8,1,0,FFFFFF,1,C,N,1"};
        case SKIN_STATIC:
            return {rect(100, 12), xywh(100, 12) + ",Arial,8,0,0,FFFF80,1,L"};
        case SKIN_COMBO:
            return {rect(60, 80), xywh(60, 80) + ",Arial,8,000000,0"};
        case SKIN_PROGRESS:
            return {rect(180, 10), "bar.bmp,0,0,180,10," + xy + ",Arial,8,1,0,FFFFFF,000000,1"};
        case SKIN_EDIT:
            return {rect(100, 14), xywh(100, 14) + ",Arial,8,0,0,000000,FFFFFF,0,1"};
        case SKIN_SLIDER:
            return {rect(200, 24), xywh(200, 24) + ",0"};
        case SKIN_LISTBOX:
            return {rect(60, 40), xywh(60, 40) + ",Arial,8,0,0,000000,FFFFFF,1"};
        case SKIN_ICONLIST:
            return {rect(60, 40), xywh(60, 40) + ",Arial,8,0,0,000000,FFFFFF,0"};
        case SKIN_GRIDHOST:
            return {rect(60, 20), xywh(60, 20) + ",0"};
        case SKIN_PICTURE:
            return {rect(60, 40), xywh(60, 40) + ",FF8000,0"};
        default:
            // A type without an entry here gets an empty place and value.
            return {CRect(), ""};
    }
}

CRect PlaceIn(const CWnd* control, const CWnd& dlg) {
    // GetWindowRect gives screen coordinates. Mapping the rectangle as two points from the null
    // window, which stands for the screen, turns both corners into the dialog's client
    // coordinates.
    CRect rc;
    control->GetWindowRect(&rc);
    ::MapWindowPoints(nullptr, dlg.m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

std::string Describe(const CRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ")";
}

// A list box keeps whole rows and a combo box takes the height as its
// drop-down's: place and width are the entry's, the height at most.
void ExpectPlacedList(const CRect& actual, const CRect& expected, int id) {
    // The height is only bounded from above, because the control itself may settle on less than
    // the entry asks for.
    EXPECT_EQ(actual.TopLeft(), expected.TopLeft()) << id << ": " << Describe(actual);
    EXPECT_EQ(actual.Width(), expected.Width()) << id;
    EXPECT_LE(actual.Height(), expected.Height()) << id;
}

class SkinLoaderTest : public SkinDialogTest {
protected:
    // Writes the whole section of the dialog; returns the entry of each control id.
    std::map<int, Entry> WriteFullSection(UINT section) {
        const SkinDialogTable* pTable = FixtureTable(section);
        const std::vector<SkinControlEntry> table(pTable->pRows, pTable->pRows + pTable->nRowCount);
        CString name;
        // The section's name in the skin file is the string resource whose id is the section
        // number.
        name.LoadString(section);
        std::map<int, Entry> entries;
        std::map<std::string, std::string> values = {{"main", "big.bmp,FF00FF"}};
        // The rows start at y = 28, below the title, which ends at 22, and the close button, which
        // ends at 21.
        int x = 8, y = 28, rowHeight = 0;
        for (size_t row = 0; row < table.size(); ++row) {
            const int type = table[row].nSkinType;
            // Rows with only a text have no skin entry. They are left out of the returned map too,
            // so callers do not look for a placed control.
            if (type == SKIN_TEXT_ONLY) continue;
            const CSize size = FlowSize(type);
            // Starts a new line when the control would pass x = 312. With buttons of 140 the first
            // is at 8 and the second at 154, ending at 294. The third would start at 300, so it
            // goes to x = 8 and y = 28 + 20 + 6 = 54.
            if (row >= 2 && x + size.cx > kBigWidth - 8) {
                x = 8;
                y += rowHeight + 6;
                rowHeight = 0;
            }
            const Entry e = DefaultEntry(type, static_cast<int>(row), x, y);
            if (row >= 2) {
                x += size.cx + 6;
                // The tallest control of the line decides how far the next line moves down. The
                // cast is needed because std::max wants both arguments of one type.
                rowHeight = std::max(rowHeight, static_cast<int>(size.cy));
            }
            // The map is keyed by control id, which the tests use to find the window, while the
            // skin file is keyed by the language key of the same row.
            entries[table[row].nControlId] = e;
            values[std::to_string(table[row].nLanguageKeyId)] = e.value;
        }
        WriteSkin(name, values);
        return entries;
    }
};

TEST_F(SkinLoaderTest, EveryTypeTakesItsPlaceFromItsEntry) {
    const struct {
        UINT templ;
        UINT section;
    } dialogs[] = {{IDD_SKIN_TOLLVANE, FIXTURE_MAIN},     {IDD_SKIN_LOGINOUT, FIXTURE_LOGIN},
                   {IDD_SKIN_CHANGEPW, FIXTURE_PASSWORD}, {IDD_SKIN_FORMAT, FIXTURE_FORM},
                   {IDD_SKIN_SKIN, FIXTURE_CHOOSER},      {IDD_SKIN_PREFERENCE, FIXTURE_OPTIONS}};
    for (const auto& d : dialogs) {
        // The section must be on disk before the dialog is created, since the skin is loaded
        // during creation.
        const std::map<int, Entry> entries = WriteFullSection(d.section);
        ShotDialog dlg(d.templ, d.section);
        ASSERT_TRUE(dlg.CreateModeless());
        qvtest::PumpPending();
        ASSERT_EQ(dlg.background, SKIN_BACKGROUND_LOADED) << d.section;
        for (const auto& item : entries) {
            const int id = item.first;
            CWnd* control = dlg.Control(static_cast<UINT>(id));
            ASSERT_NE(control, nullptr) << "control " << id;
            const CRect expected = item.second.place;
            const CRect actual = PlaceIn(control, dlg);
            const int type = FixtureControlType(id);
            // These two types may end up lower than their entries say, so only their position and
            // width are compared exactly.
            if (type == SKIN_COMBO || type == SKIN_LISTBOX) {
                ExpectPlacedList(actual, expected, id);
                if (type == SKIN_COMBO) {
                    EXPECT_EQ(control->GetStyle() & 3, 3u) << "a drop-down list";
                }
            } else {
                EXPECT_EQ(actual, expected) << "control " << id << " of type " << type << ": expected "
                                            << Describe(expected) << ", got " << Describe(actual);
            }
            if (type == SKIN_LISTBOX) {
                EXPECT_EQ(control->GetStyle() & 0x0B, 0x0Bu) << id;
            }
            if (type == SKIN_PICTURE) {
                // The entry says FF8000, which is read as red, green, blue. A COLORREF keeps red
                // in the lowest byte, so the text cannot be taken over as a number unchanged.
                EXPECT_EQ(static_cast<CSkinPicture*>(control)->GetBkColor(), RGB(0xFF, 0x80, 0));
                EXPECT_NE(control->GetStyle() & WS_DISABLED, 0u);
            }
            if (type == SKIN_EDIT) {
                // The password rows hide their text although their entries say no.
                const bool password = id == 225 || (id >= 237 && id <= 239);
                // The edit control returns its masking character, or 0 when it shows plain text.
                // Comparing with the flag checks both directions: the four password ids mask, and
                // the other edits must not.
                EXPECT_EQ(::SendMessageA(control->m_hWnd, EM_GETPASSWORDCHAR, 0, 0) != 0, password) << id;
            }
            if (type == SKIN_BUTTON) {
                auto* button = static_cast<CSkinCommandButton*>(control);
                EXPECT_TRUE(button->IsSkinned()) << id;
                // Owner drawing is what lets the button paint the frames of its strip in place of
                // the system's look.
                EXPECT_EQ(button->GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW)) << id;
            }
        }
        EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{}) << d.section;
        CString name;
        name.LoadString(d.section);
        ::RedrawWindow(dlg.m_hWnd, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        qvtest::SaveScreenshot(dlg.m_hWnd, "skin_dialog_grid_" + std::string(name));
    }
}

TEST_F(SkinLoaderTest, TheGridHostSizesThePropertyGrid) {
    WriteFullSection(FIXTURE_FORM);
    // Replaces one entry of the section just written: the host becomes 150 x 40, a size the
    // default layout does not give.
    WriteSkin("FORMAT", {{"16098", "12,70,150,40,0"}});
    ShotDialog dlg(IDD_SKIN_FORMAT, FIXTURE_FORM);
    ASSERT_TRUE(dlg.CreateModeless());
    // The grid lives in its host, as the format dialog's option tree does.
    CWnd grid;
    ASSERT_TRUE(
        grid.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, CRect(3, 3, 9, 9), dlg.Control(258), 1));
    // The grid did not exist while the dialog was created, so the skin is applied a second time
    // with the pointer set. The grid starts at 6 x 6 px, so a size left unchanged would show.
    dlg.pPropertyGrid = &grid;
    ASSERT_TRUE(dlg.ApplySkin(FIXTURE_FORM, TRUE, skin_.c_str()));
    CRect rc;
    grid.GetWindowRect(&rc);
    ::MapWindowPoints(nullptr, dlg.Control(258)->m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    // Measured in the host's coordinates: the grid must fill the host from its top left corner.
    EXPECT_EQ(rc, CRect(0, 0, 150, 40)) << Describe(rc);
}

TEST_F(SkinLoaderTest, ButtonSizeProgressFormatAndCharacterSet) {
    const struct {
        const char* layout;
        // Whether the width of the text is added to the width of the frame. Layouts R and C put
        // the text beside the picture; N takes the frame's width alone.
        bool textWidth;
    } layouts[] = {{"R", true}, {"C", true}, {"N", false}};
    for (const auto& l : layouts) {
        WriteSkin("TOLLVANE", {{"16031", std::string("btn.bmp,0,0,200,30,12,12,Arial,9,1,0,FFFFFF,1,C,") +
                                             l.layout + ",0"}});
        ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
        ASSERT_TRUE(dlg.CreateModeless());
        // Stays 0 for layout N, so one expected rectangle serves all three layouts.
        int text = 0;
        if (l.textWidth) {
            // The dialog's own DC measures the text, its default font and all.
            HDC dc = ::GetDC(dlg.m_hWnd);
            SIZE extent = {};
            ::GetTextExtentPoint32A(dc, "Minimize", 8, &extent);
            ::ReleaseDC(dlg.m_hWnd, dc);
            text = extent.cx;
        }
        const CRect place = PlaceIn(dlg.Control(201), dlg);
        // The strip of 200 x 30 holds frames of 50, so the button starts at (12, 12) and is 50
        // wide plus the text, if that counts; the bottom is 12 + 30 = 42.
        EXPECT_EQ(place, CRect(12, 12, 12 + 50 + text, 42)) << l.layout << ": " << Describe(place);
        EXPECT_EQ(WindowText(dlg.Control(201)->m_hWnd), "Minimize");

        // The fixture language has no 16039: the progress format is the string table's.
        CSkinProgress* progress = dlg.ControlAs<CSkinProgress>(209);
        progress->SetRange(0, 100);
        // 40 in a range of 0 to 100 makes the "40 %" of the expected text.
        progress->SetPos(40);
        EXPECT_EQ(std::string(progress->GetText()), "Format completed 40 %");
        EXPECT_EQ(dlg.ControlAs<CSkinStatic>(200)->GetFontRecord().lfCharSet, DEFAULT_CHARSET);
    }
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});

    // The same fixture file is listed under code 1041. The texts stay as they were, so the changed
    // character set can only come from the language code.
    app_.languageCode = 1041;
    app_.AddLanguage(1041, "Japanese", "Fixture.ini");
    ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_EQ(dlg.ControlAs<CSkinStatic>(200)->GetFontRecord().lfCharSet, SHIFTJIS_CHARSET);
    LOGFONT lf = {};
    dlg.ControlAs<CSkinCommandButton>(202)->GetLogFont(&lf);
    EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
}

TEST_F(SkinLoaderTest, EntryFailuresGiveOneBoxAndSkipOnlyTheirControl) {
    {
        RemoveSkinKey("TOLLVANE", "16031");
        ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
        ASSERT_TRUE(dlg.CreateModeless());
        // One missing entry gives one box, and the load goes on: the next row's button still gets
        // its place and its picture.
        EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{SkinBox("Skin data load error ( id = 16031)")});
        EXPECT_EQ(boxes_.Boxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));
        EXPECT_EQ(PlaceIn(dlg.Control(201), dlg), CRect(0, 0, 1, 1)) << "the control is left as it was";
        EXPECT_FALSE(dlg.ControlAs<CSkinCommandButton>(201)->IsSkinned());
        EXPECT_EQ(PlaceIn(dlg.Control(202), dlg), CRect(8, 26, 68, 46)) << "the next row is loaded";
    }
    // The skin file outlives the block, so the key removed above is written back before new faults
    // are put in.
    WriteMainSkin();
    boxes_.Clear();
    {
        FILE* f = std::fopen((folder_ + "bad.bmp").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a bitmap", f);
        std::fclose(f);
        // Two faults in one load. The box names 16032 because its row comes before that of 16039,
        // and the second fault gets no box of its own.
        WriteSkin("TOLLVANE", {{"16032", "bad.bmp,0,0,240,20,8,26,Arial,8,1,0,FFFFFF,1,C,N,1"},
                               {"16039", "nothere.bmp,0,0,180,10,10,84,Arial,8,1,0,FFFFFF,000000,1"}});
        ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
        ASSERT_TRUE(dlg.CreateModeless());
        EXPECT_EQ(BoxTexts(boxes_),
                  std::vector<std::string>{SkinBox("Skin image file path error ( id = 16032: bad.bmp)")})
            << "one box for the load, naming the first entry at fault";
        EXPECT_FALSE(dlg.ControlAs<CSkinCommandButton>(202)->IsSkinned());
        // The row after the faulty one is skinned, so a bad image does not stop the load either.
        EXPECT_TRUE(dlg.ControlAs<CSkinCommandButton>(203)->IsSkinned());
    }
}

TEST_F(SkinLoaderTest, AnOverlongValueIsCutAndItsFaceNameFitsTheFontRecord) {
    // Longer than the loader keeps. The place comes before the face name in the entry, so cutting
    // the end leaves it intact: 8 + 86 = 94 and 48 + 12 = 60.
    WriteSkin("TOLLVANE", {{"16040", "8,48,86,12," + std::string(600, 'F')}});
    ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    ASSERT_TRUE(dlg.CreateModeless());
    // A LOGFONT has room for 32 characters in its face name, one of them the terminator, so 31 are
    // left.
    EXPECT_EQ(std::string(dlg.ControlAs<CSkinStatic>(210)->GetFontRecord().lfFaceName), std::string(31, 'F'));
    EXPECT_EQ(PlaceIn(dlg.Control(210), dlg), CRect(8, 48, 94, 60));
}

TEST_F(SkinLoaderTest, EachCreateVariantMakesItsControlAtItsEntry) {
    const std::map<int, Entry> entries = WriteFullSection(FIXTURE_CHOOSER);
    // A template without the section's ids; only the control table is built.
    ShotDialog dlg(IDD_SKIN_PREFERENCE, FIXTURE_CHOOSER);
    // Without this the dialog's start would register controls that this template does not have.
    // The table is still needed, because the create calls look up their row in it.
    dlg.bTableOnly = true;
    ASSERT_TRUE(dlg.CreateModeless());
    const CString path = skin_.c_str();
    const struct {
        const char* what;
        int id;
        // The calls return pointers to different control classes and capture the dialog, so they
        // are wrapped to share one type that returns a CWnd pointer.
        std::function<CWnd*()> create;
        std::function<CWnd*()> find;
    } variants[] = {
        {"button", 285, [&] { return dlg.CreateSkinButton(TRUE, 5, path); },
         [&] { return dlg.FindSkinButton(285); }},
        {"static", 280, [&] { return dlg.CreateSkinStatic(TRUE, 0, path); },
         [&] { return dlg.FindSkinStatic(280); }},
        {"picture", 283, [&] { return dlg.CreateSkinPicture(TRUE, 3, path); },
         [&] { return dlg.FindSkinPicture(283); }},
        {"edit", 284, [&] { return dlg.CreateSkinEdit(TRUE, 4, path); },
         [&] { return dlg.FindSkinEdit(284); }},
        {"list box", 282, [&] { return dlg.CreateSkinListBox(TRUE, 2, path); },
         [&] { return dlg.FindSkinListBox(282); }},
    };
    for (const auto& v : variants) {
        CWnd* control = v.create();
        ASSERT_NE(control, nullptr) << v.what;
        EXPECT_EQ(control->GetDlgCtrlID(), v.id) << v.what;
        // The create call must also register the control. Finding the same pointer through the
        // list for its type shows that it went into the right one.
        EXPECT_EQ(v.find(), control) << v.what << " is listed";
        const CRect expected = entries.at(v.id).place;
        // The list box may be lower than its entry, so it gets the looser comparison and skips the
        // exact one.
        if (v.id == 282) {
            ExpectPlacedList(PlaceIn(control, dlg), expected, v.id);
            continue;
        }
        EXPECT_EQ(PlaceIn(control, dlg), expected)
            << v.what << ": expected " << Describe(expected) << ", got " << Describe(PlaceIn(control, dlg));
    }
    // A row past the end of the table gives null without a box; the check below confirms the
    // silence.
    EXPECT_EQ(dlg.CreateSkinButton(TRUE, 99, path), nullptr) << "no such row";
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
}

// Language texts.

TEST_F(SkinDialogTest, GetLanguageStringTakesTheFileThenTheStringTable) {
    UnskinnedDialog u(app_, IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    const struct {
        WORD code;
        UINT key;
        const char* text;
    } cases[] = {
        {0, 16032, "Login/out"},            // no language: the string table
        {kFixtureCode, 16032, "Log in"},    // the file has the key
        {kFixtureCode, 16031, "Minimize"},  // the file lacks it
        {4321, 16032, "Login/out"},         // no catalogue entry with the code
        {kFixtureCode, 16999, ""},          // neither has it
    };
    for (const auto& c : cases) {
        // The code is changed on the running dialog, so the lookup has to read the application's
        // current code at each call and cannot rely on the one from creation.
        app_.languageCode = c.code;
        EXPECT_EQ(std::string(u.dlg.GetLanguageString(FIXTURE_MAIN, c.key)), c.text)
            << "code " << c.code << ", key " << c.key;
    }
}

// A language chosen whose folder or catalogue is gone: one box. Without a
// language there is nothing to apply and nothing to say.
TEST_F(SkinDialogTest, WithoutLanguageFolderOrCatalogueOneBoxAndTheTemplateTexts) {
    // Both elements must be of type WORD for the list to compile, hence the cast of 0.
    for (const WORD code : {kFixtureCode, WORD(0)}) {
        for (const bool noFolder : {true, false}) {
            SCOPED_TRACE(code);
            app_.languageCode = code;
            // One thing is missing in each pass: either the folder is not set while the catalogue
            // works, or the folder is set while the catalogue fails.
            app_.languageDir = noFolder ? "" : folder_.c_str();
            app_.catalogueFails = !noFolder;
            // Must come before the dialog, because the texts are applied, and the box shown, while
            // it is being constructed.
            boxes_.Clear();
            UnskinnedDialog u(app_, IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
            if (code) {
                EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{"Language file path error"}) << noFolder;
                // The check above does not end the test, so at() is used: with no box recorded it
                // throws, where an index would read past the end.
                EXPECT_EQ(boxes_.Boxes().at(0).type & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));
            } else {
                EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{}) << noFolder;
            }
            EXPECT_EQ(WindowText(u.dlg.m_hWnd), "Template main");
        }
    }
}

std::string ToolTipText(CSkinCommandButton& button) {
    // The tool tip control copies its text into this buffer. The tool is identified by the
    // button's window together with id 1, and cbSize tells the control which form of the structure
    // it gets.
    char text[256] = "";
    TOOLINFOA info = {};
    info.cbSize = sizeof(info);
    info.hwnd = button.m_hWnd;
    info.uId = 1;
    info.lpszText = text;
    ::SendMessageA(button.GetToolTip().m_hWnd, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&info));
    return text;
}

TEST_F(SkinDialogTest, SkinnedTextsGoToTheRegisteredButtonsAndStatics) {
    ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    ASSERT_TRUE(dlg.CreateModeless());
    auto* login = dlg.ControlAs<CSkinCommandButton>(202);
    EXPECT_EQ(WindowText(login->m_hWnd), "Log in");
    EXPECT_EQ(ToolTipText(*login), "Log in");
    EXPECT_EQ(WindowText(dlg.m_hWnd), "Fixture Main") << "the main dialog's caption";

    WriteLanguage("TOLLVANE", {{"16032", "Enter"}, {"16040", "Size %.1f"}});
    // Applies the changed file to the open dialog. Button, tool tip and static must all follow
    // without a new skin load.
    dlg.ApplyLanguageStrings(kFixtureCode, "Fixture");
    EXPECT_EQ(WindowText(login->m_hWnd), "Enter");
    EXPECT_EQ(ToolTipText(*login), "Enter");
    CWnd* total = dlg.Control(210);
    EXPECT_EQ(WindowText(total->m_hWnd), "Size %.1f") << "skinned, the text is set as written";
    EXPECT_TRUE(total->IsWindowVisible()) << "shown again after the change";

    // The lock button's key holds both of its labels: it shows the one of its state.
    auto* lock = dlg.ControlAs<CSkinCommandButton>(207);
    ASSERT_NE(nullptr, lock);
    for (const bool checked : {true, false}) {
        lock->SetCheck(checked);
        // The label is chosen when the texts are applied, so they are applied again after each
        // change of the check state.
        dlg.ApplyLanguageStrings(kFixtureCode, "Fixture");
        EXPECT_EQ(WindowText(lock->m_hWnd), checked ? "Unlock" : "Lock");
    }
}

TEST_F(SkinDialogTest, UnskinnedTextsLockLabelsAndFigures) {
    app_.skinPath = (folder_ + "missing.ini").c_str();
    ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    // The figure rows ask the dialog for their text.
    dlg.figureText = [&dlg](const SkinControlEntry& entry) {
        CString text;
        text.Format("%d: %s", entry.nControlId,
                    static_cast<LPCSTR>(dlg.GetLanguageString(FIXTURE_MAIN, entry.nLanguageKeyId)));
        return text;
    };
    ASSERT_TRUE(dlg.CreateModeless());
    // Key 16040 is in the fixture language file and 16041 is not, so the two rows show both
    // sources in one dialog.
    EXPECT_EQ(WindowText(dlg.Control(210)->m_hWnd), "210: Total %.2f MB") << "the file's format";
    EXPECT_EQ(WindowText(dlg.Control(211)->m_hWnd), "211: Free Disk %s MB") << "the string table's";

    auto* lock = dlg.ControlAs<CSkinCommandButton>(207);
    for (const bool checked : {true, false}) {
        lock->SetCheck(checked);
        dlg.ApplyLanguageStrings(kFixtureCode, "");
        // Checked means write-protected: the button offers to unlock.
        EXPECT_EQ(WindowText(lock->m_hWnd), checked ? "Unlock" : "Lock");
    }

    // With the replacement gone and no language chosen, the row shows the string table's format
    // with its %s still in it.
    dlg.figureText = nullptr;
    app_.languageCode = 0;
    dlg.ApplyLanguageStrings(0, "");
    EXPECT_EQ(WindowText(dlg.Control(210)->m_hWnd), "Total Disk %s MB")
        << "the base gives the text as written";
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
}

TEST_F(SkinDialogTest, TwoCatalogueEntriesWithTheCodeApplyTheFirstFilesTextsTwice) {
    UnskinnedDialog u(app_, IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    // Counts from here only, leaving out the calls made while the dialog was created. One run is
    // measured rather than written as a number, so the test does not depend on how many texts the
    // dialog has.
    app_.textCalls = 0;
    u.dlg.ApplyLanguage();
    const int once = app_.textCalls;
    ASSERT_GT(once, 0);

    ::WritePrivateProfileStringA("TOLLVANE", "16032", "Second", (folder_ + "Second.ini").c_str());
    // A second catalogue entry with the same code but another file. The texts are applied once for
    // each entry, which doubles the count.
    app_.AddLanguage(kFixtureCode, "Second", "Second.ini");
    app_.textCalls = 0;
    u.dlg.ApplyLanguage();
    EXPECT_EQ(app_.textCalls, 2 * once);
    // The button keeps the first file's text, although the second pass ran later and its own file
    // says "Second".
    EXPECT_EQ(WindowText(u.dlg.Control(202)->m_hWnd), "Log in");
    ::DeleteFileA((folder_ + "Second.ini").c_str());
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
}

// The client area as the user sees it, with the bar half full so that it
// draws (its text set, as the application sets it); the controls that only
// the skin has are hidden first, as the application's dialogs hide them.
qvtest::Capture ClientLook(CSkinTestDialog& dlg) {
    // Rows 0 and 1 are the title and the close button. A dialog may lack the row or the control,
    // so both are checked before hiding.
    for (int row : {0, 1})
        if (const SkinControlEntry* entry = dlg.GetControlEntry(row))
            if (CWnd* control = dlg.Control(static_cast<UINT>(entry->nControlId)))
                control->ShowWindow(SW_HIDE);
    // Only the main dialog has a bar with id 209; for the others this is null. Fixed text, range
    // and position make the bar draw alike in both pictures.
    if (auto* bar = dlg.ControlAs<CSkinProgress>(209)) {
        bar->SetShowText(TRUE);
        bar->SetText("Done %d %%");
        bar->SetRange(0, 100);
        bar->SetPos(50);
    }
    ::RedrawWindow(dlg.m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return qvtest::CaptureClient(dlg.m_hWnd);
}

// The pixels where two looks differ, and the first of them.
std::string LookDifference(const qvtest::Capture& want, const qvtest::Capture& got) {
    // Different sizes are reported at once, because comparing pixel by pixel makes sense only over
    // the same area.
    if (want.width != got.width || want.height != got.height)
        return "size " + std::to_string(got.width) + " x " + std::to_string(got.height);
    // The count rises only at a differing pixel, so the position and colours are written down for
    // the first one alone. Equal looks give an empty text, which is what the tests compare with.
    int count = 0;
    std::string first;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (want.At(x, y) != got.At(x, y) && count++ == 0)
                first = " first at " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                        Hex(got.At(x, y)) + " instead of " + Hex(want.At(x, y));
    return count ? std::to_string(count) + " pixels" + first : "";
}

// A skin applied as a whole: at the first fault of any kind the dialog takes
// its template's look (frame, size, control places, and fonts, alignment and
// colours pixel for pixel) and one box names the skin file and the entry at fault.
TEST_F(SkinLoaderTest, ASkinThatCannotBeHadWholeGivesOneBoxAndTheTemplatesLook) {
    // The reference values are taken from an unskinned dialog in its own block, so that it is gone
    // before the faulty skins are tried.
    std::map<int, CRect> templatePlaces;
    CSize templateSize;
    qvtest::Capture templateLook;
    {
        UnskinnedDialog u(app_, IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
        ASSERT_TRUE(u.created);
        // Starts at 202 because 200 and 201 are the title and the close button, which ClientLook
        // hides before it takes the picture.
        for (int id = 202; id <= 211; ++id)
            templatePlaces[id] = PlaceIn(u.dlg.Control(static_cast<UINT>(id)), u.dlg);
        CRect rc;
        u.dlg.GetWindowRect(&rc);
        templateSize = rc.Size();
        // Taken last, since it changes the dialog: it hides controls and sets the bar.
        templateLook = ClientLook(u.dlg);
    }
    FILE* f = std::fopen((folder_ + "bad.bmp").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a bitmap", f);
    std::fclose(f);
    // The first two cases hold two faults, to show that one box names the first. The window is 200
    // px wide, so a button at x = 5000 lies outside it. In the last case 10 + 2147483647 does not
    // fit in 32 bits, and it must be reported like any other place outside.
    const struct {
        const char* name;
        std::map<std::string, std::string> values;  // "" removes the key
        const char* fault;
    } cases[] = {
        {"two entries missing", {{"16031", ""}, {"16033", ""}}, "Skin data load error ( id = 16031)"},
        {"two images that do not load",
         {{"16032", "bad.bmp,0,0,240,20,8,26,Arial,8,1,0,FFFFFF,1,C,N,1"},
          {"16039", "nothere.bmp,0,0,180,10,10,84,Arial,8,1,0,FFFFFF,000000,1"}},
         "Skin image file path error ( id = 16032: bad.bmp)"},
        {"no background value", {{"main", ""}}, "Skin data load error ( id = main)"},
        {"a background that does not load",
         {{"main", "gone.bmp,FF00FF"}},
         "Skin image file path error ( id = main: gone.bmp)"},
        {"a button past the right edge",
         {{"16034", "small.bmp,0,0,240,20,5000,26,Arial,8,1,0,FFFFFF,1,C,N,1"}},
         "Skin control outside the window ( id = 16034)"},
        {"a negative place",
         {{"16040", "-8,48,86,12,Arial,8,0,0,FFFF80,1,L"}},
         "Skin control outside the window ( id = 16040)"},
        {"the lowest number",
         {{"16041", "-2147483648,-2147483648,84,12,Arial,8,0,0,FFFF80,1,R"}},
         "Skin control outside the window ( id = 16041)"},
        {"a size past the end of the numbers",
         {{"16038", "10,72,2147483647,10,0"}},
         "Skin control outside the window ( id = 16038)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file keeps the previous case's changes, so the good section is written again before
        // this case's values go in.
        WriteMainSkin();
        for (const auto& v : c.values)
            ::WritePrivateProfileStringA("TOLLVANE", v.first.c_str(),
                                         v.second.empty() ? nullptr : v.second.c_str(), skin_.c_str());
        boxes_.Clear();
        ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
        // Asks for the all-or-nothing load. With it a fault leads back to the template's look and
        // the texts are still applied; the tests that leave it off see a bad entry skipped on its
        // own.
        dlg.bChecked = true;
        ASSERT_TRUE(dlg.CreateModeless());
        EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{SkinBox(c.fault)});
        EXPECT_FALSE(dlg.IsSkinned());
        EXPECT_TRUE(dlg.bLanguageApplied);
        EXPECT_NE(::GetWindowLongA(dlg.m_hWnd, GWL_STYLE) & WS_CAPTION, 0) << "the template's frame";
        // The region is checked as well as the style: a shape left from the skin would cut the
        // corners off the restored frame.
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(::GetWindowRgn(dlg.m_hWnd, region), ERROR) << "no window region";
        ::DeleteObject(region);
        CRect rc;
        dlg.GetWindowRect(&rc);
        EXPECT_EQ(rc.Size(), templateSize) << "the template's size";
        for (const auto& place : templatePlaces)
            EXPECT_EQ(PlaceIn(dlg.Control(static_cast<UINT>(place.first)), dlg), place.second)
                << "control " << place.first << " where the template puts it";
        // Covers what sizes and places cannot show, such as a font, an alignment or a colour that
        // the skin left on a control.
        EXPECT_EQ("", LookDifference(templateLook, ClientLook(dlg))) << "the template's look";
    }
    // The counterpart: the same checked load with a faultless section must give a skinned dialog
    // and no box, so the mode does not simply refuse every skin.
    WriteMainSkin();
    boxes_.Clear();
    ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    dlg.bChecked = true;
    ASSERT_TRUE(dlg.CreateModeless());
    EXPECT_TRUE(dlg.IsSkinned()) << "the whole skin loads";
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
}

// Every kind of control a skin styles (texts, bar, edits, lists, picture)
// looks as its template's again when the skin's background fails last.
TEST_F(SkinLoaderTest, EachDialogFallsBackToItsTemplatesLookPixelForPixel) {
    const struct {
        UINT templ;
        UINT section;
    } dialogs[] = {{IDD_SKIN_TOLLVANE, FIXTURE_MAIN},
                   {IDD_SKIN_LOGINOUT, FIXTURE_LOGIN},
                   {IDD_SKIN_CHANGEPW, FIXTURE_PASSWORD},
                   {IDD_SKIN_SKIN, FIXTURE_CHOOSER},
                   {IDD_SKIN_PREFERENCE, FIXTURE_OPTIONS}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.section);
        // Filled in the block below, so the reference dialog is closed before the faulty one
        // opens.
        qvtest::Capture templateLook;
        {
            UnskinnedDialog u(app_, d.templ, d.section);
            ASSERT_TRUE(u.created);
            templateLook = ClientLook(u.dlg);
        }
        WriteFullSection(d.section);
        CString name;
        name.LoadString(d.section);
        // Replaces only the background of a section whose other entries are all good. The single
        // fault is then one that concerns no control, and whatever was styled has to be undone.
        WriteSkin(name, {{"main", "gone.bmp,FF00FF"}});
        boxes_.Clear();
        ShotDialog dlg(d.templ, d.section);
        dlg.bChecked = true;
        ASSERT_TRUE(dlg.CreateModeless());
        qvtest::PumpPending();
        EXPECT_FALSE(dlg.IsSkinned());
        EXPECT_EQ(BoxTexts(boxes_),
                  std::vector<std::string>{SkinBox("Skin image file path error ( id = main: gone.bmp)")});
        EXPECT_EQ("", LookDifference(templateLook, ClientLook(dlg))) << "the template's look";
    }
}

// The window region of a background: thousands of runs make it whole; a
// background with nothing opaque leaves the window a rectangle, not hidden.
TEST_F(SkinDialogTest, TheBackgroundsRegionTakesEveryRunAndNeverHidesTheDialog) {
    // Two-pixel cells in a checkerboard: 50 runs a row, 6,000 in all.
    auto checker = [](int x, int y) { return ((x / 2 + y) % 2) ? RGB(40, 90, 150) : kMagenta; };
    ASSERT_TRUE(WriteBmp(folder_ + "main.bmp", kSkinWidth, kSkinHeight, checker));
    {
        ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
        ASSERT_TRUE(dlg.CreateModeless());
        ASSERT_EQ(dlg.background, SKIN_BACKGROUND_LOADED);
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(::GetWindowRgn(dlg.m_hWnd, region), ERROR);
        // Counts the pixels where being opaque and lying in the region do not agree. One total
        // gives a readable failure where 24,000 separate checks would not.
        int wrong = 0;
        for (int y = 0; y < kSkinHeight; ++y)
            for (int x = 0; x < kSkinWidth; ++x)
                if ((checker(x, y) != kMagenta) != (::PtInRegion(region, x, y) != FALSE)) ++wrong;
        EXPECT_EQ(wrong, 0) << "pixels where the region and the background disagree";
        ::DeleteObject(region);
    }
    // With magenta everywhere no pixel is opaque, so a region built from it would be empty and
    // nothing of the window could be seen or clicked.
    ASSERT_TRUE(WriteBmp(folder_ + "main.bmp", kSkinWidth, kSkinHeight, [](int, int) { return kMagenta; }));
    ShotDialog dlg(IDD_SKIN_TOLLVANE, FIXTURE_MAIN);
    ASSERT_TRUE(dlg.CreateModeless());
    // The background itself still counts as loaded; only the shaping of the window is left out.
    ASSERT_EQ(dlg.background, SKIN_BACKGROUND_LOADED);
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(dlg.m_hWnd, region), ERROR) << "an empty region would hide the dialog";
    ::DeleteObject(region);
    CRect rc;
    dlg.GetWindowRect(&rc);
    // The dialog can be found at a point in its middle, which shows that it is visible there and
    // takes the mouse.
    EXPECT_EQ(::WindowFromPoint(CPoint(rc.left + 100, rc.top + 60)), dlg.m_hWnd);
}

}  // namespace
