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

}  // namespace
