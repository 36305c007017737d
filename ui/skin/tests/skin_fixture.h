#pragma once
// The dialog that hosts skinned controls in the tests, with a skin host that
// records what the buttons report, and small helpers for bitmaps and pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <skin/SkinHost.h>
#include "afxcmn.h"
#include "afxdlgs.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/pump.h"
#include "skin_test_res.h"

namespace skintest {

// A dialog that hosts skinned controls: it answers a background DC when it has
// one and records each NotifySkinButton and each BN_CLICKED, in order.
// Its map hears the notifications that reach the dialog (after reflection).
class HostDialog : public CDialog, public ISkinHost {
public:
    CDC* GetSkinBackgroundDC() override { return background.m_hDC ? &background : nullptr; }
    void NotifySkinButton(UINT nControlId) override {
        events.push_back("notify " + std::to_string(nControlId));
    }

    CDC background;
    std::vector<std::string> events;

protected:
    void OnClicked(UINT nID) { events.push_back("clicked " + std::to_string(nID)); }
    void OnDblClk(UINT nID) { events.push_back("dblclk " + std::to_string(nID)); }
    DECLARE_MESSAGE_MAP()
};

// A plain dialog: no skin host.
class PlainDialog : public CDialog {
public:
    std::vector<std::string> events;

protected:
    void OnClicked(UINT nID) { events.push_back("clicked " + std::to_string(nID)); }
    DECLARE_MESSAGE_MAP()
};

template <class Dialog>
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The real cursor stays off the dialog: a move over a button would hover it.
        ::SetCursorPos(1010, 750);
        INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&init);
        ASSERT_TRUE(dlg_.Create(IDD_SKIN_HOST));
        qvtest::PumpPending();
    }
    void TearDown() override {
        dlg_.DestroyWindow();
        AfxDeleteTempMaps();
    }
    void Bind(CWnd& ctrl, UINT nID) { ASSERT_TRUE(ctrl.SubclassDlgItem(nID, &dlg_)) << "control " << nID; }
    // Gives the control a client area of exactly w x h pixels at (x, y).
    static void Size(CWnd& ctrl, int x, int y, int w, int h) {
        ::SetWindowPos(ctrl.m_hWnd, nullptr, x, y, w, h, SWP_NOZORDER);
    }

    Dialog dlg_;
};

using HostTest = DialogTest<HostDialog>;

// Flat colour frames side by side, each frameWidth x height, in a bitmap
// compatible with the screen.
void MakeStrip(CBitmap& strip, const std::vector<COLORREF>& colours, int frameWidth, int height,
               int extraColumns = 0, COLORREF extraColour = RGB(0, 0, 0));

// A 32-bpp DIB section selected into a memory DC, for drawing calls.
class DibCanvas {
public:
    DibCanvas(int width, int height, COLORREF fill);
    ~DibCanvas();
    CDC* dc() { return &dc_; }
    COLORREF At(int x, int y) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    CDC dc_;
    HBITMAP dib_ = nullptr;
    HGDIOBJ old_ = nullptr;
    const DWORD* bits_ = nullptr;
};

// Replaces system colours for one test and puts the old ones back.
class SysColors {
public:
    SysColors(std::initializer_list<std::pair<int, COLORREF>> colours);
    ~SysColors();

private:
    std::vector<int> ids_;
    std::vector<COLORREF> old_;
};

// A folder under the temp folder, removed with its files at the end.
std::string TempPath(const std::string& name);
// Writes a 24-bit BMP with the colour of each pixel (x, y from the top left).
bool WriteBmp(const std::string& path, int width, int height, const std::function<COLORREF(int, int)>& at);
// Writes a 24-bit BMP of one colour.
bool WriteFlatBmp(const std::string& path, int width, int height, COLORREF colour);
std::string FixturePath(const std::string& name);
// A colour within tol of the expected one in each channel.
bool Near(COLORREF actual, COLORREF expected, int tol);
std::string Hex(COLORREF c);
// The colour the tests' images key out.
constexpr COLORREF kKey = RGB(255, 0, 255);

}  // namespace skintest
