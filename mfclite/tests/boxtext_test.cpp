// Message boxes whose texts would not fit the screen: shown for real, each
// inside the work area with all of its text readable.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>

#include "mfclite/boxtext.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"

namespace {

std::string Repeat(const std::string& part, int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += part;
    return text;
}

// A run without a blank, as a long file name has.
std::string Run(size_t n) {
    std::string run;
    for (size_t i = 0; i < n; ++i)
        run += static_cast<char>(i % 10 == 9 ? '0' + (i / 10) % 10 : 'a' + i % 26);
    return run;
}

std::string Unbroken(const std::string& text, bool blanksToo) {
    std::string out;
    for (char ch : text)
        if (ch != '\r' && ch != '\n' && (!blanksToo || ch != ' ')) out += ch;
    return out;
}

struct BoxCase {
    const char* name;
    std::string text;
};

class FittedBoxTest : public ::testing::TestWithParam<BoxCase> {};

// What a shown box looked like, read while it was up.
struct ShownBox {
    RECT box = {};
    RECT label = {};
    int textHeight = 0;  // the label's text wrapped at its own width, in its font
    int textWidth = 0;   // its widest line
    std::string text;
};

ShownBox g_shown;
std::string g_screenshot;

void CALLBACK ReadBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = nullptr;
    for (HWND h : qvtest::ThreadWindows()) {
        char cls[16] = {};
        ::GetClassNameA(h, cls, sizeof cls);
        if (::IsWindowVisible(h) && std::string(cls) == "#32770") box = h;
    }
    if (!box) return;
    ::KillTimer(nullptr, id);
    HWND label = ::GetDlgItem(box, 0xFFFF);
    ::GetWindowRect(box, &g_shown.box);
    ::GetWindowRect(label, &g_shown.label);
    char text[4096] = {};
    ::GetWindowTextA(label, text, sizeof text);
    g_shown.text = text;
    HDC dc = ::GetDC(label);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(label, WM_GETFONT, 0, 0)));
    RECT rect = {0, 0, g_shown.label.right - g_shown.label.left, 0};
    ::DrawTextA(dc, text, -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    g_shown.textHeight = rect.bottom;
    g_shown.textWidth = rect.right;
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    qvtest::SaveScreenshot(box, g_screenshot);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
}

TEST_P(FittedBoxTest, FitsTheWorkAreaWithEveryCharacter) {
    const BoxCase& c = GetParam();
    g_shown = ShownBox();
    g_screenshot = std::string("fitted-box-") + c.name;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, ReadBox);
    // The library's own box, as every program's box without a test's recorder.
    AfxShowMessageBox(nullptr, c.text.c_str(), "Fitted box", MB_OK | MB_ICONERROR);
    ::KillTimer(nullptr, timer);
    RECT work = {};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const RECT& box = g_shown.box;
    ASSERT_GT(box.right, box.left) << "no box was read";
    EXPECT_TRUE(box.left >= work.left && box.right <= work.right && box.top >= work.top &&
                box.bottom <= work.bottom)
        << "box " << box.left << "," << box.top << " - " << box.right << "," << box.bottom;
    const RECT& label = g_shown.label;
    EXPECT_TRUE(label.left >= box.left && label.right <= box.right && label.bottom <= box.bottom)
        << "the text runs past the box: " << label.left << "," << label.top << " - " << label.right << ","
        << label.bottom;
    EXPECT_LE(g_shown.textWidth, g_shown.label.right - g_shown.label.left) << "a line runs past the box";
    EXPECT_LE(g_shown.textHeight, g_shown.label.bottom - g_shown.label.top) << "lines cut off below";
    EXPECT_EQ(Unbroken(c.text, true), Unbroken(g_shown.text, true)) << "characters lost";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FittedBoxTest,
    ::testing::Values(
        BoxCase{"Run300", Run(300)}, BoxCase{"Run2000", Run(2000)},
        BoxCase{"PathOf250", "The skin file cannot be read:\nC:\\" + Repeat("Folder\\", 34) + "Skin.ini"},
        BoxCase{"Sentences", Repeat("A sentence of a few words that a box wraps by itself. ", 12)},
        BoxCase{"SixtyShortLines", Repeat("xy\n", 60)}, BoxCase{"ThreeHundredLines", Repeat("Line\r\n", 300)},
        BoxCase{"WordsAndARun", "The file " + Run(400) + " was not found."}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// A text that fits is shown as written, its line breaks included.
TEST(FittedBoxText, ATextThatFitsIsKept) {
    for (const char* text :
         {"", "Do you want to exit the program?", "One\n\nTwo\r\nThree\n", "C:\\Folder\\File.ini"})
        EXPECT_STREQ(text, AfxFitBoxText(text)) << text;
}

}  // namespace
