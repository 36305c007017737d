// The image row and its popup: layout, keys, reports, the grey and embossed
// drawings, and a choice made with real input.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "grid_fixture.h"
#include "host.h"
#include "propgrid/OptionTreeImageItem.h"
#include "propgrid/OptionTreeImagePopup.h"
#include "qvtest/capture.h"
#include "qvtest/drive.h"
#include "qvtest/msgseq.h"

using namespace gridtest;

namespace {

// Checks pixels, sizes and messages of the image row and its popup. ImageItemTest puts an image
// row into a real tree, changes its selection, option or read-only state and compares colours read
// back from a capture of the list. ImagePopupTest opens the popup directly on its own image list,
// drives it with sent messages and counts the WM_OTIMAGE_SELECT messages its host receives. The
// last test joins the two with real mouse input, from the click on the row to the stored choice.
// Both fixtures take their pictures from MakeIcon.
const COLORREF kPaint = RGB(200, 100, 50);

// A 16 x 16 icon of one colour with a black top-left pixel, fully opaque.
HICON MakeIcon(COLORREF colour) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 16;
    // A negative height makes the bitmap top-down, so px[0] is the top-left pixel; with +16 the
    // black marker would land at the bottom left.
    bi.bmiHeader.biHeight = -16;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP colourBitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* px = static_cast<DWORD*>(bits);
    // A COLORREF keeps red in its low byte, a 32-bit DIB keeps blue there, so red and blue swap
    // places: RGB(200, 100, 50) becomes 0x00C86432.
    const DWORD value = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    for (int i = 0; i < 256; ++i) px[i] = value;
    px[0] = 0;
    // One bit per pixel gives 2 bytes a row and 32 bytes for 16 rows. A zero bit in an icon's mask
    // lets the colour pixel through.
    const BYTE maskBits[32] = {};
    HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, maskBits);
    ICONINFO info = {TRUE, 8, 8, mask, colourBitmap};
    // CreateIconIndirect copies both bitmaps, so they can be deleted at once. The returned icon
    // belongs to the caller, who must destroy it.
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(colourBitmap);
    ::DeleteObject(mask);
    return icon;
}

// Luminance weights with the fraction cut off, not rounded: kPaint gives 59.8 + 58.7 + 5.7 =
// 124.2, hence 124. The read-only check compares exact pixels, so another rounding could miss by
// one.
int Grey(COLORREF c) {
    return static_cast<int>(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
}

class ImageItemTest : public GridTest {
protected:
    // Makes a category with one image row and adds `images` icons named "Picture 1" and up. The
    // tree exists and has been painted before the item's window is created, and the layout is
    // redone once the icons are in.
    void Build(int images, DWORD options = 0) {
        MakeTree(OTO_NOTIFY, 360, 300);
        cat = tree.InsertItem(Plain("Pictures"));
        item = new COptionTreeImageItem;
        item->SetLabelText("Icon");
        tree.InsertItem(item, cat);
        tree.ExpandAll();
        Repaint();
        ASSERT_EQ(item->CreateWindowItem(options, 16, 16, 3), 1);
        static const COLORREF colours[] = {kPaint, RGB(0, 150, 0), RGB(0, 0, 200), RGB(150, 0, 150),
                                           RGB(0, 150, 150), RGB(150, 150, 0), RGB(90, 90, 90)};
        // Colours repeat after seven icons, so a test that tells images apart by colour can use at
        // most seven.
        for (int i = 0; i < images; ++i) {
            HICON icon = MakeIcon(colours[i % 7]);
            CString text;
            text.Format("Picture %d", i + 1);
            // The icon is destroyed right after this call, so the row must be able to draw without
            // the handle.
            item->AddIcon(icon, text);
            ::DestroyIcon(icon);
        }
        tree.Relayout();
        Repaint();
    }
    // Repaints first, so that the capture shows the state set just before it. Coordinates in the
    // result are client coordinates of the list, the same ones GetValueRect is used with here.
    qvtest::Capture Shot() {
        Repaint();
        return qvtest::CaptureClient(List()->m_hWnd);
    }
    int CountIn(const qvtest::Capture& c, const CRect& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += c.At(x, y) == colour;
        return n;
    }
    COptionTreeItem* cat = nullptr;
    COptionTreeImageItem* item = nullptr;
};

TEST_F(ImageItemTest, RowShowsTheImageTextOrNothing) {
    Build(3);
    EXPECT_EQ(item->GetHeight(), 36);
    EXPECT_EQ(item->GetItemKind(), OT_ITEM_IMAGE);
    // The rectangle is read once and reused for the later captures, so a change of selection or
    // option must not move the row.
    const CRect value = item->GetValueRect();
    const COLORREF text = item->GetValueTextColor();
    qvtest::Capture c = Shot();
    EXPECT_EQ(CountIn(c, value, kPaint), 0) << "new: no image";
    EXPECT_GT(CountIn(c, value, text), 10) << "new: \"No selection made.\"";

    item->SetSelection(0);
    c = Shot();
    // The black corner fixes the image's origin 1 px right of and 10 px below the value's corner.
    // Its diagonal neighbour must already have the fill colour, so a shift by one pixel fails one
    // of the two checks.
    EXPECT_EQ(c.At(value.left + 1, value.top + 10), RGB(0, 0, 0)) << "image's black corner 10 px below the top";
    EXPECT_EQ(c.At(value.left + 2, value.top + 11), kPaint);
    // Starts 22 px into the value: 1 px offset, 16 px image and 5 px more, so only what is drawn
    // beside the image gets counted.
    const CRect right(value.left + 1 + 16 + 5, value.top, value.right, value.bottom);
    EXPECT_EQ(CountIn(c, right, text), 0) << "no text without the option";
    item->SetOption(OTII_SHOW_TEXT, 1);
    c = Shot();
    EXPECT_GT(CountIn(c, right, text), 10) << "the image's text";

    // Three images have the indexes 0 to 2, so 3 is the first one out of range; the row must fall
    // back to text without a picture.
    item->SetSelection(3);
    c = Shot();
    EXPECT_EQ(CountIn(c, value, kPaint), 0) << "an index past the images";
    EXPECT_GT(CountIn(c, value, text), 10);

    item->SetSelection(0);
    item->SetReadOnly(1);
    c = Shot();
    EXPECT_EQ(c.At(value.left + 1, value.top + 10), RGB(0, 0, 0)) << "black stays black";
    const int g = Grey(kPaint);
    EXPECT_EQ(c.At(value.left + 2, value.top + 11), RGB(g, g, g)) << "grey copy when read-only";
    Repaint();
    qvtest::SaveScreenshot(host.m_hWnd, "propgrid_imagerow");
}

TEST(ImageDrawing, EmbossPutsHighlightBelowRightAndShadowOnTop) {
    CDC screen;
    // The screen DC is only borrowed. It has to be detached and released at the end, because the
    // CDC destructor would delete it instead.
    screen.Attach(::GetDC(nullptr));
    CDC target;
    target.CreateCompatibleDC(&screen);
    CBitmap targetBitmap, source;
    // Made compatible with the screen, not with `target`: a new memory DC holds a monochrome
    // bitmap and would yield a bitmap without colours.
    targetBitmap.CreateCompatibleBitmap(&screen, 8, 8);
    source.CreateCompatibleBitmap(&screen, 4, 4);
    CBitmap* oldTarget = target.SelectObject(&targetBitmap);
    // A colour that none of the checks expects, so a pixel the drawing leaves untouched shows up
    // as a failure.
    target.FillSolidRect(0, 0, 8, 8, RGB(1, 2, 3));
    {
        CDC src;
        src.CreateCompatibleDC(&screen);
        CBitmap* old = src.SelectObject(&source);
        src.FillSolidRect(0, 0, 4, 4, ::GetSysColor(COLOR_BTNFACE));
        src.SetPixel(0, 0, RGB(0, 0, 0));  // the one pixel of the mask
        // A bitmap can be selected into only one memory DC at a time, so the source is freed here
        // before it is handed to the drawing.
        src.SelectObject(old);
    }
    COptionTreeImageItem::DrawEmbossedBitmap(&target, 0, 0, 4, 4, &source, 0, 0);
    // The mask pixel (0, 0) appears twice: as shadow in its own place and as highlight one pixel
    // to the right and down. Elsewhere, as at (2, 2), the button face shows.
    EXPECT_EQ(target.GetPixel(1, 1), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(target.GetPixel(0, 0), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(target.GetPixel(2, 2), ::GetSysColor(COLOR_BTNFACE));
    // `targetBitmap` is destroyed before `target`, and a bitmap still selected into a DC cannot be
    // deleted, so the old one goes back first.
    target.SelectObject(oldTarget);
    ::ReleaseDC(nullptr, screen.Detach());
}

// ---- popup -----------------------------------------------------------------------

class ImagePopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.Create(WS_CLIPSIBLINGS, CRect(0, 0, 10, 10), &host, 0, 258);
    }
    // Creates the image list anew, so a test that calls this twice must delete the old list and
    // clear the texts first; otherwise pictures and texts no longer match by index.
    void Fill(int images) {
        images_.Create(16, 16, ILC_COLORDDB | ILC_MASK, 1, 100);
        for (int i = 0; i < images; ++i) {
            HICON icon = MakeIcon(RGB(20 * i, 100, 200));
            images_.Add(icon);
            ::DestroyIcon(icon);
            CString t;
            t.Format("Picture %d", i + 1);
            texts_.Add(t);
        }
    }
    // A `columns` of 0 leaves the choice to the popup and a `selected` of -1 means no cell. The
    // handle is kept apart from the object so that a test can ask whether the window still exists
    // after the popup has closed.
    COptionTreeImagePopup* Open(int columns, int selected) {
        popup_ = new COptionTreeImagePopup(200, 200, 16, 16, columns, &images_, &tree, texts_, selected, &host);
        hwnd_ = popup_->GetSafeHwnd();
        return popup_;
    }
    size_t Reports(const qvtest::MessageRecorder& r) {
        size_t n = 0;
        for (const auto& m : r.Messages()) n += m.message == WM_OTIMAGE_SELECT;
        return n;
    }
    // Runs before the members are destroyed, so a popup left open by a failed assertion goes while
    // the image list, tree and host still exist.
    void TearDown() override {
        if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
    }
    // Declared ahead of the tree, its child, and therefore destroyed after it.
    pgtest::Host host;
    COptionTree tree;
    CImageList images_;
    CStringArray texts_;
    COptionTreeImagePopup* popup_ = nullptr;
    HWND hwnd_ = nullptr;
};

// Cells are 16 px wide at a pitch of 26 px, with a 10 px margin. Three columns give 3 * 26 + 10 =
// 88 px: the last cell covers 62 to 78 and leaves 10 px on the right. Seven images need three
// rows, so two of the nine cells stay empty; no images at all still give a square of 4 x 4 cells.
TEST_F(ImagePopupTest, LayoutOfTheGrid) {
    struct Case {
        int images, columns, rows, cells;
    } const cases[] = {{7, 3, 3, 9}, {7, 0, 3, 9}, {6, 3, 2, 6}, {0, 4, 4, 16}};
    for (const Case& c : cases) {
        images_.DeleteImageList();
        texts_.RemoveAll();
        Fill(c.images);
        COptionTreeImagePopup* p = Open(c.columns, -1);
        ASSERT_TRUE(p->GetSafeHwnd());
        const int columns = c.columns > 0 ? c.columns : 3;
        CRect w;
        p->GetWindowRect(&w);
        EXPECT_EQ(p->GetRows(), c.rows) << c.images << " images in " << c.columns;
        EXPECT_EQ(w.Width(), columns * (16 + 10) + 10);
        EXPECT_EQ(w.Height(), c.rows * (16 + 10) + 10);
        EXPECT_EQ(p->GetCellCount(), c.cells);
        EXPECT_EQ(p->GetCell(0), CRect(10, 10, 26, 26));
        EXPECT_EQ(p->GetToolCount(), c.images) << "a tip per image";
        if (c.images == 0) {
            p->RedrawWindow();
            qvtest::Capture shot = qvtest::CaptureClient(p->GetSafeHwnd());
            int text = 0;
            for (int y = 0; y < shot.height; ++y)
                for (int x = 3; x < shot.width - 3; ++x) text += shot.At(x, y) == ::GetSysColor(COLOR_WINDOWTEXT);
            EXPECT_GT(text, 10) << "\"No Images.\"";
        }
        ::DestroyWindow(hwnd_);
    }
}

// With seven images in three columns the last row holds only cell 6. Right from 5 runs on into the
// next row, while Down from 4 would reach the empty cell 7 and stays put. With nothing selected
// (-1) the arrow keys tried here select nothing.
TEST_F(ImagePopupTest, ArrowKeysStopAtTheEdges) {
    Fill(7);
    struct Case {
        int from;
        UINT key;
        int to;
    } const cases[] = {
        {0, VK_LEFT, 0}, {0, VK_UP, 0},   {1, VK_LEFT, 0}, {6, VK_RIGHT, 6}, {5, VK_RIGHT, 6},
        {4, VK_DOWN, 4}, {3, VK_DOWN, 6}, {4, VK_UP, 1},   {-1, VK_RIGHT, -1}, {-1, VK_DOWN, -1},
    };
    for (const Case& c : cases) {
        COptionTreeImagePopup* p = Open(3, c.from);
        p->SendMessage(WM_KEYDOWN, c.key, 1);
        EXPECT_EQ(p->GetSelected(), c.to) << "from " << c.from << " key " << c.key;
        ::DestroyWindow(hwnd_);
    }
}

// A close by click or Return makes three reports: one for the act itself and the two from closing.
// Escape adds none of its own, but the two it causes carry the moved selection, 2, not the 1 the
// popup was opened with. With cells of 16 px from 10 at a pitch of 26, (70, 15) lies in cell 2 and
// (40, 70) in cell 7, which has no image.
TEST_F(ImagePopupTest, ReportsForEachWayOfClosing) {
    Fill(7);
    struct Case {
        const char* what;
        std::function<void(COptionTreeImagePopup*)> act;
        size_t reports;
        bool open;
        int selected;
    } const cases[] = {
        // The popup holds the focus: closing it reports once more on the way,
        // through its focus loss, as well as from WM_DESTROY.
        {"cell click", [](COptionTreeImagePopup* p) { p->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(70, 15)); }, 3, false, 2},
        {"Return", [](COptionTreeImagePopup* p) { p->SendMessage(WM_KEYDOWN, VK_RETURN, 1); }, 3, false, 1},
        {"Escape after a move",
         [](COptionTreeImagePopup* p) {
             p->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
             p->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
         },
         2, false, 2},
        {"click outside", [](COptionTreeImagePopup* p) { p->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(500, 500)); }, 3, false, 1},
        {"click on an empty cell", [](COptionTreeImagePopup* p) { p->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 70)); }, 0, true, 1},
        {"focus loss", [](COptionTreeImagePopup* p) { p->SendMessage(WM_KILLFOCUS, 0, 0); }, 1, true, 1},
    };
    for (const Case& c : cases) {
        COptionTreeImagePopup* p = Open(3, 1);
        // Starts recording only after the popup is open, and a new recorder per case keeps the
        // counts apart.
        qvtest::MessageRecorder recorder;
        recorder.Watch(host.GetSafeHwnd());
        c.act(p);
        EXPECT_EQ(Reports(recorder), c.reports) << c.what;
        EXPECT_EQ(::IsWindow(hwnd_) != 0, c.open) << c.what;
        for (const auto& m : recorder.Messages()) {
            if (m.message != WM_OTIMAGE_SELECT) continue;
            EXPECT_EQ(m.lParam, c.selected) << c.what;
        }
        // Cases that leave the popup open close it here, after the counts were compared, because
        // destroying it reports again.
        if (::IsWindow(hwnd_)) {
            recorder.Clear();
            ::DestroyWindow(hwnd_);
        }
    }
}

TEST_F(ImagePopupTest, HoveredAndSelectedCells) {
    Fill(7);
    COptionTreeImagePopup* p = Open(3, 1);
    // Cell 3 covers (10, 36) to (26, 52), so this point hovers it. The frames lie 3 px outside the
    // cells: x = 7 for cell 3, and (33, 7) for cell 1, whose corner is (36, 10).
    p->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(15, 45));
    p->RedrawWindow();
    qvtest::Capture shot = qvtest::CaptureClient(p->GetSafeHwnd());
    // The hovered cell (3) has a raised frame, the selected cell (1) a sunken one.
    EXPECT_EQ(shot.At(7, 36), ::GetSysColor(COLOR_BTNHIGHLIGHT)) << "raised frame of the hovered cell";
    EXPECT_EQ(shot.At(33, 7), ::GetSysColor(COLOR_BTNSHADOW)) << "sunken frame of the selected cell";
    qvtest::SaveScreenshot(p->GetSafeHwnd(), "propgrid_imagepopup");
}

TEST_F(ImageItemTest, RealInputChoosesTheThirdImageAndCommitsOnce) {
    Build(7);
    item->SetSelection(0);
    // Real clicks go to whichever window is on top at that point of the screen, so the host has to
    // be in front.
    ASSERT_TRUE(qvtest::BringToFront(host.m_hWnd));
    // Neither an image index nor -1, so a notification that never came cannot pass for a stored
    // choice.
    int selectionInNotice = -2;
    host.onNotify = [&](const OptionTreeNotify& n) {
        if (static_cast<int>(n.hdr.code) == OTN_ITEM_CHANGED) selectionInNotice = item->GetSelection();
    };
    const CRect value = item->GetValueRect();
    // The press activates the row and shows its window under the mouse; the
    // release lands on that window and opens the popup.
    qvtest::Click(List()->m_hWnd, CPoint(value.left + 30, value.top + 10));
    HWND popup = nullptr;
    // The popup is recognised by its holding the mouse capture. The row's own window is ruled out,
    // as it may hold the capture during the click.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return (popup = ::GetCapture()) != nullptr && popup != item->GetSafeHwnd(); }, 3000));
    // Third image: cell 2 of the first row.
    qvtest::Click(popup, CPoint(10 + 2 * 26 + 8, 18));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !::IsWindow(popup); }, 3000));
    // Leaves time for a second notification, which the count below would then show. That count
    // runs from the creation of the host, so SetSelection(0) must not have notified either.
    qvtest::PumpFor(100);
    EXPECT_EQ(item->GetSelection(), 2);
    EXPECT_EQ(host.Count(OTN_ITEM_CHANGED), 1);
    EXPECT_EQ(selectionInNotice, 2) << "the choice is stored before the notification";
}

}  // namespace
