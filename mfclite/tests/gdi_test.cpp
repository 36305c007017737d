// Device contexts and GDI objects: pixels drawn on memory DCs, regions, fonts
// and the handle maps behind FromHandle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "afxwin.h"
#include "qvtest/capture.h"
#include "qvtest/pump.h"
#include "surface.h"

namespace {

using mfctest::kBack;
using mfctest::kStripId;
using mfctest::Surface;
using mfctest::SysColors;

struct PixelCase {
    const char* what;
    int x, y;
    COLORREF expected;
};

void ExpectPixels(const Surface& s, const PixelCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(s.At(cases[i].x, cases[i].y), cases[i].expected)
            << cases[i].what << " at (" << cases[i].x << ", " << cases[i].y << ")";
}

TEST(CDCFill, SolidAnd3dRectanglesKeepTheDCState) {
    Surface s(40, 40);
    CBrush red(RGB(200, 0, 0));
    CBrush* oldBrush = s.dc.SelectObject(&red);
    s.dc.SetBkColor(RGB(9, 9, 9));

    s.dc.FillSolidRect(CRect(2, 2, 10, 10), RGB(0, 200, 0));
    // A 20 x 10 frame at (10, 20): the top-left colour owns the top and left
    // edges up to the last pixel but one, the bottom-right colour the rest.
    s.dc.Draw3dRect(10, 20, 20, 10, RGB(255, 255, 255), RGB(0, 0, 255));
    CBrush frame(RGB(50, 60, 70));
    s.dc.FrameRect(CRect(30, 2, 36, 8), &frame);

    const PixelCase cases[] = {
        {"solid fill", 2, 2, RGB(0, 200, 0)},
        {"solid fill, last pixel", 9, 9, RGB(0, 200, 0)},
        {"right of the fill", 10, 9, kBack},
        {"3-D top-left corner", 10, 20, RGB(255, 255, 255)},
        {"3-D top edge end", 28, 20, RGB(255, 255, 255)},
        {"3-D top-right corner", 29, 20, RGB(0, 0, 255)},
        {"3-D bottom-left corner", 10, 29, RGB(0, 0, 255)},
        {"3-D left edge end", 10, 28, RGB(255, 255, 255)},
        {"3-D bottom-right corner", 29, 29, RGB(0, 0, 255)},
        {"3-D inside", 15, 25, kBack},
        {"3-D outside", 30, 30, kBack},
        {"frame edge", 30, 2, RGB(50, 60, 70)},
        {"frame inside", 32, 4, kBack},
    };
    ExpectPixels(s, cases, sizeof(cases) / sizeof(cases[0]));
    // FillSolidRect borrows the background colour and leaves the brush alone.
    EXPECT_EQ(s.dc.GetBkColor(), RGB(9, 9, 9));
    EXPECT_EQ(s.dc.GetCurrentBrush()->GetSafeHandle(), red.GetSafeHandle());
    s.dc.SelectObject(oldBrush);
}

TEST(CDCFill, HalftoneBrushIsASharedCheckerboard) {
    Surface s(8, 8);
    s.dc.SetTextColor(RGB(0, 0, 0));
    s.dc.SetBkColor(RGB(255, 255, 255));
    CBrush* halftone = CDC::GetHalftoneBrush();
    ASSERT_NE(halftone, nullptr);
    EXPECT_EQ(CDC::GetHalftoneBrush(), halftone);
    s.dc.FillRect(CRect(0, 0, 8, 8), halftone);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_NE(s.At(x, y), s.At((x + 1) % 8, y)) << x << ", " << y;
    EXPECT_EQ(s.At(0, 0), s.At(1, 1));
}

TEST(CDCDraw, DisabledIconIsEmbossedInTheSystemColours) {
    SysColors colors({{COLOR_BTNHIGHLIGHT, RGB(250, 240, 10)}, {COLOR_BTNSHADOW, RGB(10, 100, 200)}});
    // A solid black 8 x 8 icon.
    BYTE andMask[8 * 4] = {};
    BYTE xorBits[8 * 4] = {};
    HICON icon = ::CreateIcon(nullptr, 8, 8, 1, 1, andMask, xorBits);
    ASSERT_NE(icon, nullptr);
    Surface s(20, 20);
    ASSERT_TRUE(s.dc.DrawState(CPoint(4, 4), CSize(8, 8), icon, DSS_DISABLED, static_cast<HBRUSH>(nullptr)));
    const PixelCase cases[] = {
        {"icon body", 6, 6, RGB(10, 100, 200)},
        {"highlight one pixel below right", 12, 12, RGB(250, 240, 10)},
        {"outside", 15, 15, kBack},
    };
    ExpectPixels(s, cases, sizeof(cases) / sizeof(cases[0]));
    ::DestroyIcon(icon);
}

TEST(CDCDraw, WindowOriginMovesDrawingAndNotSizes) {
    Surface s(20, 20);
    EXPECT_EQ(s.dc.SetWindowOrg(5, 6), CPoint(0, 0));
    EXPECT_EQ(s.dc.GetWindowOrg(), CPoint(5, 6));
    s.dc.FillSolidRect(5, 6, 2, 2, RGB(0, 0, 200));
    CSize size(3, 4);
    s.dc.DPtoLP(&size);
    EXPECT_EQ(size, CSize(3, 4));
    CPoint pt(0, 0);
    s.dc.DPtoLP(&pt);
    EXPECT_EQ(pt, CPoint(5, 6));
    EXPECT_EQ(s.dc.SetWindowOrg(0, 0), CPoint(5, 6));
    EXPECT_EQ(s.At(0, 0), RGB(0, 0, 200));
    EXPECT_EQ(s.At(2, 2), kBack);
}

TEST(CDCText, SelectObjectReturnsThePreviousFontAndExtentsFollowIt) {
    Surface s(10, 10);
    CFont big;
    ASSERT_TRUE(big.CreatePointFont(240, "Tahoma", &s.dc));
    const CSize small = s.dc.GetTextExtent(CString("Quarvel"));
    CFont* old = s.dc.SelectObject(&big);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetSafeHandle(), ::GetStockObject(SYSTEM_FONT));
    const CSize large = s.dc.GetTextExtent("Quarvel", 7);
    EXPECT_GT(large.cx, small.cx);
    EXPECT_GT(large.cy, small.cy);
    EXPECT_EQ(s.dc.GetTextExtent("Quarvel", 3).cx, s.dc.GetTextExtent(CString("Qua")).cx);
    EXPECT_EQ(s.dc.SelectObject(old), &big);
}

TEST(CFontPoint, HeightFollowsThePointSizeRuleAtTheDCsResolution) {
    Surface s(4, 4);
    const int dpi = s.dc.GetDeviceCaps(LOGPIXELSY);
    const struct {
        int tenths;
        int mapMode;
        int expected;
    } cases[] = {
        {90, MM_TEXT, -(dpi * 90 / 720)},
        {120, MM_TEXT, -(dpi * 120 / 720)},
        {85, MM_TEXT, -(dpi * 85 / 720)},
        // Twips: 1440 logical units per inch, whatever the pixel density
        // (with the rounding of the pixel height first).
        {120, MM_TWIPS, -((dpi * 120 / 720) * 1440 / dpi)},
    };
    for (const auto& c : cases) {
        s.dc.SetMapMode(c.mapMode);
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(c.tenths, "Arial", &s.dc));
        LOGFONT lf;
        ASSERT_EQ(font.GetLogFont(&lf), static_cast<int>(sizeof(lf)));
        EXPECT_NEAR(lf.lfHeight, c.expected, c.mapMode == MM_TEXT ? 0 : 20)
            << c.tenths << " tenths, mode " << c.mapMode;
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    }
    s.dc.SetMapMode(MM_TEXT);
}

TEST(CFontPoint, FaceNameIsCutTo31Characters) {
    const std::string face(40, 'F');
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, face.c_str()));
    LOGFONT lf;
    ASSERT_TRUE(font.GetLogFont(&lf));
    EXPECT_EQ(std::string(lf.lfFaceName), face.substr(0, 31));
}

TEST(CRgnOps, CombineCopyCompareAndHitTest) {
    CRgn a, b;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(5, 5, 15, 15));
    const struct {
        int mode;
        int result;
        CPoint in, out;
    } cases[] = {
        {RGN_OR, COMPLEXREGION, CPoint(14, 14), CPoint(12, 2)},
        {RGN_AND, SIMPLEREGION, CPoint(6, 6), CPoint(2, 2)},
        {RGN_DIFF, COMPLEXREGION, CPoint(2, 2), CPoint(6, 6)},
        {RGN_XOR, COMPLEXREGION, CPoint(12, 12), CPoint(7, 7)},
    };
    for (const auto& c : cases) {
        CRgn r;
        ASSERT_TRUE(r.CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(r.CombineRgn(&a, &b, c.mode), c.result) << "mode " << c.mode;
        EXPECT_TRUE(r.PtInRegion(c.in)) << "mode " << c.mode;
        EXPECT_FALSE(r.PtInRegion(c.out.x, c.out.y)) << "mode " << c.mode;
    }

    // A copy, and a region rebuilt from another's data, equal the original.
    CRgn copy, rebuilt;
    ASSERT_TRUE(copy.CreateRectRgn(0, 0, 0, 0));
    EXPECT_NE(copy.CopyRgn(&a), ERROR);
    EXPECT_TRUE(copy.EqualRgn(&a));
    EXPECT_FALSE(copy.EqualRgn(&b));
    POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    CRgn polygon;
    ASSERT_TRUE(polygon.CreatePolygonRgn(tri, 3, ALTERNATE));
    const int size = polygon.GetRegionData(nullptr, 0);
    ASSERT_GT(size, 0);
    std::string data(size, '\0');
    ASSERT_EQ(polygon.GetRegionData(reinterpret_cast<LPRGNDATA>(&data[0]), size), size);
    ASSERT_TRUE(rebuilt.CreateFromData(nullptr, size, reinterpret_cast<const RGNDATA*>(data.data())));
    EXPECT_TRUE(rebuilt.EqualRgn(&polygon));
    EXPECT_TRUE(polygon.PtInRegion(2, 2));
    EXPECT_FALSE(polygon.PtInRegion(15, 15));
}

TEST(CRgnOps, FillAndClipPaintOnlyTheRegion) {
    Surface s(20, 20);
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRectRgn(2, 2, 6, 6));
    CBrush brush(RGB(0, 150, 0));
    EXPECT_TRUE(s.dc.FillRgn(&rgn, &brush));
    CRgn clip;
    ASSERT_TRUE(clip.CreateRectRgn(10, 10, 12, 12));
    EXPECT_EQ(s.dc.SelectClipRgn(&clip), SIMPLEREGION);
    s.dc.FillSolidRect(0, 0, 20, 20, RGB(200, 0, 0));
    s.dc.SelectClipRgn(nullptr);
    const PixelCase cases[] = {
        {"filled region", 3, 3, RGB(0, 150, 0)},
        {"outside the filled region", 7, 7, kBack},
        {"inside the clip", 11, 11, RGB(200, 0, 0)},
        {"outside the clip", 12, 12, kBack},
    };
    ExpectPixels(s, cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(CBitmapLoad, ByIdByNameAndMappedToSystemColours) {
    SysColors colors({{COLOR_BTNFACE, RGB(20, 140, 60)}});
    CBitmap byId, byName, mapped;
    ASSERT_TRUE(byId.LoadBitmap(kStripId));
    ASSERT_TRUE(byName.LoadBitmap("GDI_STRIP_NAMED"));
    EXPECT_FALSE(CBitmap().LoadBitmap(12799));
    ASSERT_TRUE(mapped.LoadMappedBitmap(kStripId));
    BITMAP bm;
    ASSERT_TRUE(byName.GetBitmap(&bm));
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 16);

    Surface s(32, 16);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&s.dc));
    CBitmap* old = mem.SelectObject(&byId);
    s.dc.BitBlt(0, 0, 32, 16, &mem, 0, 0, SRCCOPY);
    EXPECT_EQ(s.At(5, 5), RGB(192, 192, 192));
    EXPECT_EQ(s.At(0, 0), RGB(255, 0, 255));
    mem.SelectObject(&mapped);
    s.dc.BitBlt(0, 0, 32, 16, &mem, 0, 0, SRCCOPY);
    EXPECT_EQ(s.At(5, 5), RGB(20, 140, 60)) << "button face grey maps to COLOR_BTNFACE";
    EXPECT_EQ(s.At(0, 0), RGB(255, 0, 255)) << "other colours stay";
    mem.SelectObject(old);
}

TEST(GdiHandleMaps, TemporariesPermanentsAndOwnership) {
    AfxDeleteTempMaps();
    HBRUSH foreign = ::CreateSolidBrush(RGB(1, 1, 1));
    CGdiObject* temp = CGdiObject::FromHandle(foreign);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(CBrush::FromHandle(foreign), temp);
    EXPECT_EQ(temp->GetSafeHandle(), foreign);
    EXPECT_EQ(AfxMapHGDIOBJ()->GetTemporaryCount(), 1);
    AfxDeleteTempMaps();
    EXPECT_EQ(AfxMapHGDIOBJ()->GetTemporaryCount(), 0);
    // The temporary is gone; the brush it wrapped is not.
    EXPECT_EQ(::GetObjectType(foreign), static_cast<DWORD>(OBJ_BRUSH));

    HPEN pen;
    {
        CPen owner;
        ASSERT_TRUE(owner.CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
        pen = owner;
        EXPECT_EQ(CPen::FromHandle(pen), &owner);
        EXPECT_FALSE(owner.Attach(foreign)) << "an object holds one handle";
        EXPECT_EQ(owner.GetSafeHandle(), pen);
        CPen second;
        EXPECT_FALSE(second.Attach(pen)) << "another object owns the handle";
        EXPECT_EQ(CPen::FromHandle(pen), &owner) << "the first owner keeps it";
    }
    // Objects of the system, which nobody deletes, may be held by several objects.
    const struct {
        const char* what;
        HGDIOBJ h;
    } shared[] = {
        {"stock brush", ::GetStockObject(WHITE_BRUSH)},
        {"stock font", ::GetStockObject(DEFAULT_GUI_FONT)},
        {"system colour brush", ::GetSysColorBrush(COLOR_BTNFACE)},
    };
    for (const auto& c : shared) {
        CGdiObject first, second;
        EXPECT_TRUE(first.Attach(c.h)) << c.what;
        EXPECT_TRUE(second.Attach(c.h)) << c.what;
    }
    EXPECT_EQ(::GetObjectType(pen), 0u) << "the owner deletes its handle";

    CBrush adopter;
    ASSERT_TRUE(adopter.Attach(foreign));
    EXPECT_EQ(CGdiObject::FromHandle(foreign), &adopter);
    EXPECT_EQ(adopter.Detach(), foreign);
    EXPECT_NE(CGdiObject::FromHandle(foreign), &adopter);
    CGdiObject::DeleteTempMap();
    ::DeleteObject(foreign);

    Surface s(2, 2);
    CDC* wrapped = CDC::FromHandle(s.dc.m_hDC);
    EXPECT_EQ(wrapped, &s.dc) << "an attached DC is found as itself";
    HDC screen = ::GetDC(nullptr);
    CDC* tempDC = CDC::FromHandle(screen);
    ASSERT_NE(tempDC, nullptr);
    EXPECT_EQ(tempDC->GetSafeHdc(), screen);
    EXPECT_EQ(AfxMapHDC()->GetTemporaryCount(), 1);
    AfxDeleteTempMaps();
    EXPECT_EQ(AfxMapHDC()->GetTemporaryCount(), 0);
    EXPECT_EQ(::ReleaseDC(nullptr, screen), 1) << "the temporary did not delete the DC";
}

TEST(GdiHandleMaps, TemporariesAreOfTheirObjectsClass) {
    AfxDeleteTempMaps();
    LOGPALETTE pal = {0x300, 1, {{1, 2, 3, 0}}};
    const struct {
        const char* what;
        HGDIOBJ h;
        CRuntimeClass* cls;
    } cases[] = {
        {"pen", ::CreatePen(PS_SOLID, 1, RGB(1, 2, 3)), RUNTIME_CLASS(CPen)},
        {"brush", ::CreateSolidBrush(RGB(1, 2, 3)), RUNTIME_CLASS(CBrush)},
        {"font", ::CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma"),
         RUNTIME_CLASS(CFont)},
        {"bitmap", ::CreateBitmap(2, 2, 1, 1, nullptr), RUNTIME_CLASS(CBitmap)},
        {"palette", ::CreatePalette(&pal), RUNTIME_CLASS(CPalette)},
        {"region", ::CreateRectRgn(0, 0, 2, 2), RUNTIME_CLASS(CRgn)},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.h, nullptr) << c.what;
        CGdiObject* temp = CGdiObject::FromHandle(c.h);
        EXPECT_TRUE(temp->IsKindOf(c.cls))
            << c.what << " made as " << temp->GetRuntimeClass()->m_lpszClassName;
    }
    AfxDeleteTempMaps();
    for (const auto& c : cases)
        ::DeleteObject(c.h);
}

TEST(GdiHandleMaps, LentDCsTakeSeveralWrappersOwnedOnesOne) {
    // A window's DC, as a paint or owner-draw handler gets it, wrapped at two levels.
    HDC lent = ::GetDC(nullptr);
    {
        CDC outer, inner;
        EXPECT_TRUE(outer.Attach(lent));
        EXPECT_TRUE(inner.Attach(lent)) << "a lent DC may be wrapped again inside a handler";
        inner.Detach();
        outer.Detach();
    }
    EXPECT_EQ(1, ::ReleaseDC(nullptr, lent));
    // A memory DC belongs to the wrapper that made it; a second would delete it twice.
    CDC owner;
    ASSERT_TRUE(owner.CreateCompatibleDC(nullptr));
    CDC second;
    EXPECT_FALSE(second.Attach(owner.m_hDC));
    EXPECT_EQ(nullptr, second.m_hDC);
    EXPECT_EQ(CDC::FromHandle(owner.m_hDC), &owner) << "the owner keeps its entry";
}

// Counts its paints; its handler draws nothing.
class IdlePainter : public CWnd {
public:
    int paints = 0;
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        EXPECT_EQ(CDC::FromHandle(dc.m_hDC), &dc);
        ++paints;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IdlePainter, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(CPaintDCWindow, AHandlerThatDrawsNothingIsNotCalledAgain) {
    IdlePainter wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "Paint", WS_POPUP | WS_VISIBLE, 10, 10, 100, 60,
                             nullptr, nullptr));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return wnd.paints > 0; }));
    qvtest::PumpFor(200);
    EXPECT_EQ(wnd.paints, 1) << "the window was validated";
    CRect update;
    EXPECT_FALSE(wnd.GetUpdateRect(&update));
    wnd.Invalidate();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return wnd.paints > 1; }));
    qvtest::PumpFor(200);
    EXPECT_EQ(wnd.paints, 2);
    wnd.DestroyWindow();
}

TEST(CPaintDCWindow, ClientAndWindowDCsDrawOnTheWindow) {
    IdlePainter wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "Client", WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 10,
                             100, 60, nullptr, nullptr));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return wnd.paints > 0; }));
    {
        CClientDC client(&wnd);
        client.FillSolidRect(0, 0, 10, 10, RGB(0, 0, 250));
        CWindowDC window(&wnd);
        window.FillSolidRect(0, 0, 1, 1, RGB(250, 0, 0));
        EXPECT_EQ(client.GetWindow(), &wnd);
    }
    const qvtest::Capture c = qvtest::CaptureWindow(wnd.m_hWnd);
    EXPECT_EQ(c.At(0, 0), RGB(250, 0, 0)) << "the window DC starts at the frame";
    EXPECT_EQ(c.At(1, 1), RGB(0, 0, 250)) << "the client DC starts inside the border";
    wnd.DestroyWindow();
}

}  // namespace

namespace {

TEST(Display, PixelsPerInchIsTheScreenResolutionKept) {
    HDC screen = ::GetDC(nullptr);
    const int expected = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(AfxGetPixelsPerInchY(), expected);
    EXPECT_EQ(AfxGetPixelsPerInchY(), expected) << "the second read differs from the first";
}

}  // namespace
