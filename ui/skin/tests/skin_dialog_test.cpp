// The skinned dialog base: registration, the skin and its loaders, the
// dialog life, painting and dragging, and the language texts, on dialogs
// made from the test templates with a fixture skin written to a temp folder.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "FakeSkinApp.h"
#include "SkinTestDialog.h"
#include "afxcmn.h"
#include "qvtest/afxmsgbox.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"
#include "skin_dialog_res.h"
#include "skin_fixture.h"

namespace {

using skintest::Hex;
using skintest::Near;
using skintest::WriteBmp;

const COLORREF kMagenta = RGB(255, 0, 255);
const int kSkinWidth = 200;
const int kSkinHeight = 120;
const int kCorner = 10;
const WORD kFixtureCode = 9001;

// The fixture background: a vertical blend with magenta corner squares.
COLORREF BackgroundAt(int x, int y) {
    const bool corner = (x < kCorner || x >= kSkinWidth - kCorner) && (y < kCorner || y >= kSkinHeight - kCorner);
    if (corner) return kMagenta;
    return RGB(40, 70 + y / 2, 130);
}

// Four state frames side by side, each a flat colour with a darker rim.
bool WriteStrip(const std::string& path, int frameWidth, int height) {
    const COLORREF frames[4] = {RGB(70, 110, 190), RGB(40, 70, 150), RGB(100, 150, 230), RGB(140, 140, 140)};
    return WriteBmp(path, frameWidth * 4, height, [&](int x, int y) {
        const int fx = x % frameWidth;
        const bool rim = fx == 0 || fx == frameWidth - 1 || y == 0 || y == height - 1;
        const COLORREF c = frames[x / frameWidth];
        return rim ? RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2) : c;
    });
}


std::string WindowText(HWND hwnd) {
    char text[256] = "";
    ::GetWindowTextA(hwnd, text, sizeof(text));
    return text;
}

// A fixture skin and language file in a temp folder, the fake application
// pointing at them, and every message box recorded.
class SkinDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::SetCursorPos(1010, 750);
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&init);
        folder_ = skintest::TempPath("dialog") + "\\";
        ::CreateDirectoryA(folder_.c_str(), nullptr);
        skin_ = folder_ + "skin.ini";
        ASSERT_TRUE(WriteBmp(folder_ + "main.bmp", kSkinWidth, kSkinHeight, BackgroundAt));
        ASSERT_TRUE(WriteStrip(folder_ + "btn.bmp", 50, 30));
        ASSERT_TRUE(WriteStrip(folder_ + "small.bmp", 60, 20));
        ASSERT_TRUE(WriteStrip(folder_ + "close.bmp", 16, 16));
        ASSERT_TRUE(WriteBmp(folder_ + "bar.bmp", 180, 10, [](int x, int) { return RGB(60 + x, 160, 80); }));
        WriteMainSkin();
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
        for (const char* name : {"skin.ini", "main.bmp", "btn.bmp", "small.bmp", "close.bmp", "bar.bmp",
                                 "Fixture.ini", "bad.bmp"})
            ::DeleteFileA((folder_ + name).c_str());
        ::RemoveDirectoryA(folder_.c_str());
        AfxDeleteTempMaps();
    }

    void WriteSkin(const char* section, const std::map<std::string, std::string>& values) {
        for (const auto& v : values)
            ::WritePrivateProfileStringA(section, v.first.c_str(), v.second.c_str(), skin_.c_str());
    }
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
        WriteSkin("TOLLVANE",
                  {{"main", "main.bmp,FF00FF"},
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

    FakeSkinApp app_;
    qvtest::AfxRecordedBoxes boxes_;
    std::string folder_;
    std::string skin_;
};

std::vector<std::string> BoxTexts(const qvtest::MessageBoxRecorder& boxes) {
    std::vector<std::string> texts;
    for (const auto& b : boxes.Boxes())
        texts.push_back(b.text);
    return texts;
}

// The rectangle minus four corner squares.
HRGN ExpectedShape() {
    HRGN shape = ::CreateRectRgn(0, 0, kSkinWidth, kSkinHeight);
    const int xs[2] = {0, kSkinWidth - kCorner};
    const int ys[2] = {0, kSkinHeight - kCorner};
    for (int x : xs)
        for (int y : ys) {
            HRGN square = ::CreateRectRgn(x, y, x + kCorner, y + kCorner);
            ::CombineRgn(shape, shape, square, RGN_DIFF);
            ::DeleteObject(square);
        }
    return shape;
}

TEST_F(SkinDialogTest, SkinnedLifeShapesSizesAndPaintsTheDialog) {
    CSkinTestDialog dlg(IDD_SKIN_TOLLVANE, IDS_SECTION_TOLLVANE);
    ASSERT_TRUE(dlg.CreateModeless());
    qvtest::PumpPending();
    ::RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    qvtest::PumpPending();

    EXPECT_TRUE(dlg.IsSkinned());
    EXPECT_EQ(dlg.background, SKIN_BACKGROUND_LOADED);
    EXPECT_TRUE(dlg.bLanguageApplied);
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{}) << "the good path shows no box";

    CRect rcWindow, rcClient;
    dlg.GetWindowRect(&rcWindow);
    dlg.GetClientRect(&rcClient);
    EXPECT_EQ(rcWindow.Size(), CSize(kSkinWidth, kSkinHeight));
    EXPECT_EQ(rcClient.Size(), CSize(kSkinWidth, kSkinHeight)) << "no caption or frame is left";
    EXPECT_EQ(::GetWindowLongA(dlg.m_hWnd, GWL_STYLE) & WS_CAPTION, 0);

    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(dlg.m_hWnd, region), ERROR);
    HRGN expected = ExpectedShape();
    EXPECT_TRUE(::EqualRgn(region, expected)) << "the window takes the shape of the background";
    ::DeleteObject(region);
    ::DeleteObject(expected);

    const POINT corner = {rcWindow.left + 1, rcWindow.top + 1};
    EXPECT_NE(::WindowFromPoint(corner), dlg.m_hWnd) << "(1, 1) lies outside the shape";
    const POINT body = {rcWindow.left + 100, rcWindow.top + 60};
    EXPECT_EQ(::WindowFromPoint(body), dlg.m_hWnd);

    const qvtest::Capture shot = qvtest::CaptureWindow(dlg.m_hWnd);
    EXPECT_TRUE(Near(shot.At(100, 60), BackgroundAt(100, 60), 8))
        << "expected " << Hex(BackgroundAt(100, 60)) << ", got " << Hex(shot.At(100, 60));
    EXPECT_EQ(WindowText(dlg.Control(200)->m_hWnd), "Fixture Main");
    EXPECT_EQ(WindowText(dlg.Control(202)->m_hWnd), "Log in");
    qvtest::SaveScreenshot(dlg.m_hWnd, "skin_dialog_skinned");
}

TEST_F(SkinDialogTest, WithoutSkinFileTheDialogKeepsItsFrameAndTakesItsTexts) {
    app_.skinPath = (folder_ + "missing.ini").c_str();
    CSkinTestDialog dlg(IDD_SKIN_TOLLVANE, IDS_SECTION_TOLLVANE);
    ASSERT_TRUE(dlg.CreateModeless());
    qvtest::PumpPending();

    EXPECT_FALSE(dlg.IsSkinned());
    EXPECT_FALSE(dlg.bBackgroundRun);
    EXPECT_TRUE(dlg.bLanguageApplied);
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
    EXPECT_NE(::GetWindowLongA(dlg.m_hWnd, GWL_STYLE) & WS_CAPTION, 0);
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(dlg.m_hWnd, region), ERROR) << "no window region";
    ::DeleteObject(region);
    EXPECT_EQ(WindowText(dlg.m_hWnd), "Fixture Main") << "the caption comes from the title row";
    EXPECT_EQ(WindowText(dlg.Control(203)->m_hWnd), "Password");
    qvtest::SaveScreenshot(dlg.m_hWnd, "skin_dialog_unskinned");
}

// A dialog of the section on its template, run unskinned (no skin file),
// for tests that drive registration and the skin by hand.
struct UnskinnedDialog {
    UnskinnedDialog(FakeSkinApp& app, UINT nTemplate, UINT nSection) : dlg(nTemplate, nSection) {
        const CString saved = app.skinPath;
        app.skinPath = "Z:\\no\\such\\skin.ini";
        created = dlg.CreateModeless() != FALSE;
        app.skinPath = saved;
        qvtest::PumpPending();
    }
    CSkinTestDialog dlg;
    bool created;
};

TEST_F(SkinDialogTest, RegistrationTakesOnlyRowsOfTheTableAndControlsOfTheTypesClass) {
    UnskinnedDialog u(app_, IDD_SKIN_TOLLVANE, IDS_SECTION_TOLLVANE);
    ASSERT_TRUE(u.created);
    CSkinTestDialog& dlg = u.dlg;
    ASSERT_EQ(dlg.ListedCount(SKIN_BUTTON), 0) << "unskinned, the life registers nothing";

    CSkinStatic outside;
    ASSERT_TRUE(outside.Create("", WS_CHILD, CRect(0, 0, 10, 10), &dlg, 500));
    CSkinButton plainButton;
    ASSERT_TRUE(plainButton.Create("", WS_CHILD, CRect(0, 0, 10, 10), &dlg, 206));
    CSkinStatic* total = dlg.ControlAs<CSkinStatic>(210);
    ASSERT_NE(total, nullptr);
    const struct {
        const char* what;
        int type;
        CWnd* control;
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
    EXPECT_EQ(total->m_nControlId, 210);
    EXPECT_EQ(total->m_nLangKeyId, 16040);
    EXPECT_EQ(total->m_nTableIndex, 10);
    EXPECT_EQ(dlg.FindSkinStatic(210), total);
    EXPECT_EQ(dlg.FindSkinStatic(211), nullptr);

    CSkinCommandButton title;
    ASSERT_TRUE(title.Create("", WS_CHILD, CRect(0, 0, 10, 10), &dlg, 200));
    dlg.AddSkinButton(&title);
    EXPECT_EQ(dlg.ListedCount(SKIN_BUTTON), 0) << "row 0 is the title, never a button";
    EXPECT_EQ(title.m_nTableIndex, 0);

    // Two buttons with one id: a click on either reaches OnSkinButton twice.
    CSkinCommandButton* login = dlg.ControlAs<CSkinCommandButton>(202);
    ASSERT_NE(login, nullptr);
    CSkinCommandButton twin;
    ASSERT_TRUE(twin.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &dlg, 202));
    dlg.AddSkinButton(login);
    dlg.AddSkinControl(SKIN_BUTTON, &twin);
    EXPECT_EQ(dlg.ListedCount(SKIN_BUTTON), 2);
    EXPECT_EQ(dlg.FindSkinButton(202), login) << "Find gives the first";
    ::SendMessageA(twin.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageA(twin.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(dlg.skinButtonCalls, (std::vector<UINT>{202, 202}));

    // A grid host is any window; the list keeps its identity.
    UnskinnedDialog f(app_, IDD_SKIN_FORMAT, IDS_SECTION_FORMAT);
    ASSERT_TRUE(f.created);
    f.dlg.AddSkinControl(SKIN_GRIDHOST, f.dlg.Control(258));
    EXPECT_EQ(f.dlg.ListedCount(SKIN_GRIDHOST), 1);
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
}

TEST_F(SkinDialogTest, ApplySkinSwitchesCaptionAndFrameStyles) {
    const struct {
        UINT templ;
        UINT section;
        DWORD mask;
    } dialogs[] = {{IDD_SKIN_TOLLVANE, IDS_SECTION_TOLLVANE, 0x00CA0080},
                   {IDD_SKIN_FORMAT, IDS_SECTION_FORMAT, 0x00C80088}};
    for (const auto& d : dialogs) {
        UnskinnedDialog u(app_, d.templ, d.section);
        ASSERT_TRUE(u.created);
        HWND hwnd = u.dlg.m_hWnd;
        auto style = [hwnd] { return static_cast<DWORD>(::GetWindowLongA(hwnd, GWL_STYLE)); };

        EXPECT_TRUE(u.dlg.ApplySkin(d.section, TRUE, skin_.c_str()));
        EXPECT_TRUE(u.dlg.IsSkinned()) << d.section;
        EXPECT_EQ(style() & d.mask, 0u) << d.section << " on";

        EXPECT_TRUE(u.dlg.ApplySkin(d.section, FALSE, skin_.c_str()));
        EXPECT_FALSE(u.dlg.IsSkinned());
        EXPECT_EQ(style() & d.mask, d.mask) << d.section << " off";

        u.dlg.ApplySkin(d.section, TRUE, skin_.c_str());
        EXPECT_TRUE(u.dlg.ApplySkin(d.section, TRUE, "")) << "on with an empty path unskins";
        EXPECT_FALSE(u.dlg.IsSkinned());
        EXPECT_EQ(style() & d.mask, d.mask) << d.section << " on with an empty path";
    }
    UnskinnedDialog u(app_, IDD_SKIN_TOLLVANE, IDS_SECTION_TOLLVANE);
    u.dlg.SetSectionId(16010);
    const DWORD before = static_cast<DWORD>(::GetWindowLongA(u.dlg.m_hWnd, GWL_STYLE));
    EXPECT_FALSE(u.dlg.ApplySkin(16010, TRUE, skin_.c_str()));
    EXPECT_FALSE(u.dlg.IsSkinned());
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongA(u.dlg.m_hWnd, GWL_STYLE)), before);
    EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
}

TEST_F(SkinDialogTest, AModalFrameDialogSkinnedLosesItsWholeFrameAndGetsItBack) {
    WriteSkin("LOGINOUT", {{"main", "main.bmp,FF00FF"}});
    CSkinTestDialog dlg(IDD_SKIN_MODALFRAME, IDS_SECTION_LOGINOUT);
    dlg.bMakeTitleAndClose = false;
    dlg.bRegisterControls = false;
    ASSERT_TRUE(dlg.CreateModeless());
    qvtest::PumpPending();
    ASSERT_EQ(dlg.background, SKIN_BACKGROUND_LOADED);

    CRect rcWindow, rcClient;
    dlg.GetWindowRect(&rcWindow);
    dlg.GetClientRect(&rcClient);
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
    HGDIOBJ bitmap = ::GetCurrentObject(background->m_hDC, OBJ_BITMAP);
    ASSERT_EQ(::GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));

    ASSERT_TRUE(dlg.ApplySkin(IDS_SECTION_LOGINOUT, FALSE, skin_.c_str()));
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
        RemoveSkinKey("TOLLVANE", "main");
        CSkinTestDialog dlg(IDD_SKIN_TOLLVANE, IDS_SECTION_TOLLVANE);
        ASSERT_TRUE(dlg.CreateModeless());
        EXPECT_EQ(dlg.background, SKIN_BACKGROUND_NO_VALUE);
        EXPECT_FALSE(dlg.bLanguageApplied);
        EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{"Skin file data load error"});
        EXPECT_EQ(boxes_.Boxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONHAND));
    }
    boxes_.Clear();
    {
        FILE* f = std::fopen((folder_ + "bad.bmp").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a bitmap", f);
        std::fclose(f);
        WriteSkin("TOLLVANE", {{"main", "bad.bmp,FF00FF"}});
        CSkinTestDialog dlg(IDD_SKIN_TOLLVANE, IDS_SECTION_TOLLVANE);
        ASSERT_TRUE(dlg.CreateModeless());
        EXPECT_EQ(dlg.background, SKIN_BACKGROUND_FAILED);
        EXPECT_FALSE(dlg.bLanguageApplied);
        EXPECT_EQ(dlg.GetSkinBackgroundDC(), nullptr);
        EXPECT_EQ(BoxTexts(boxes_), std::vector<std::string>{});
    }
}

TEST_F(SkinDialogTest, TheBodyDragsOnlyASkinnedDialog) {
    for (const bool skinned : {true, false}) {
        if (!skinned) app_.skinPath = (folder_ + "missing.ini").c_str();
        CSkinTestDialog dlg(IDD_SKIN_TOLLVANE, IDS_SECTION_TOLLVANE);
        ASSERT_TRUE(dlg.CreateModeless());
        qvtest::PumpPending();
        dlg.ncMessages.clear();
        ::SendMessageA(dlg.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 62));
        ::SendMessageA(dlg.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(104, 65));
        ::SendMessageA(dlg.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(104, 65));
        qvtest::PumpPending();
        if (!skinned) {
            EXPECT_TRUE(dlg.ncMessages.empty());
            continue;
        }
        ASSERT_EQ(dlg.ncMessages.size(), 2u);
        EXPECT_EQ(dlg.ncMessages[0].message, static_cast<UINT>(WM_NCLBUTTONDOWN));
        EXPECT_EQ(dlg.ncMessages[0].wParam, static_cast<WPARAM>(HTCAPTION));
        EXPECT_EQ(dlg.ncMessages[0].lParam, MAKELPARAM(100, 62)) << "client coordinates";
        EXPECT_EQ(dlg.ncMessages[1].message, static_cast<UINT>(WM_NCMOUSEMOVE));
        EXPECT_EQ(dlg.ncMessages[1].lParam, MAKELPARAM(104, 65));
    }
}

}  // namespace
