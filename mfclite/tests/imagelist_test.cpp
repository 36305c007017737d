// Image lists: masked images from a bitmap resource, icons in and out, drawing.
#include <gtest/gtest.h>

#include "afxcmn.h"
#include "surface.h"

namespace {

using mfctest::kBack;
using mfctest::kStripId;
using mfctest::Surface;

const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kGrey = RGB(192, 192, 192);

TEST(CImageListMasked, ResourceStripDrawsWithItsMaskColourTransparent) {
    CImageList list;
    ASSERT_TRUE(list.Create(kStripId, 16, 1, kMagenta));
    EXPECT_FALSE(list.Create(16, 16, ILC_COLOR24, 1, 1)) << "an object holds one list";
    EXPECT_EQ(list.GetImageCount(), 2);
    IMAGEINFO info;
    ASSERT_TRUE(list.GetImageInfo(1, &info));
    EXPECT_EQ(info.rcImage.right - info.rcImage.left, 16);
    EXPECT_EQ(info.rcImage.bottom - info.rcImage.top, 16);
    EXPECT_NE(info.hbmMask, nullptr);

    Surface s(40, 20);
    ASSERT_TRUE(list.Draw(&s.dc, 0, CPoint(2, 2), ILD_TRANSPARENT));
    ASSERT_TRUE(list.Draw(&s.dc, 1, CPoint(20, 2), ILD_TRANSPARENT));
    EXPECT_EQ(s.At(2, 2), kBack) << "magenta is transparent";
    EXPECT_EQ(s.At(9, 9), kGrey);
    EXPECT_EQ(s.At(4, 4), RGB(0, 0, 0));
    EXPECT_EQ(s.At(29, 9), RGB(255, 255, 255));
    EXPECT_EQ(s.At(21, 3), kBack);
}

TEST(CImageListMasked, IconsComeOutAndGoBackIn) {
    CImageList list;
    ASSERT_TRUE(list.Create("GDI_STRIP_NAMED", 16, 1, kMagenta));
    HICON icon = list.ExtractIcon(0);
    ASSERT_NE(icon, nullptr);

    Surface s(20, 20);
    ASSERT_TRUE(s.dc.DrawState(CPoint(2, 2), CSize(16, 16), icon, DSS_NORMAL, static_cast<HBRUSH>(nullptr)));
    EXPECT_EQ(s.At(2, 2), kBack) << "the icon keeps the mask";
    EXPECT_EQ(s.At(9, 9), kGrey);

    EXPECT_EQ(list.Add(icon), 2);
    EXPECT_EQ(list.GetImageCount(), 3);
    EXPECT_EQ(list.Replace(1, icon), 1);
    Surface t(20, 20);
    ASSERT_TRUE(list.Draw(&t.dc, 1, CPoint(2, 2), ILD_TRANSPARENT));
    EXPECT_EQ(t.At(9, 9), kGrey) << "image 1 is now the icon of image 0";
    EXPECT_EQ(list.ExtractIcon(7), nullptr);
    ::DestroyIcon(icon);

    CImageList copy;
    ASSERT_TRUE(copy.Create(&list));
    EXPECT_EQ(copy.GetImageCount(), 3);
    EXPECT_TRUE(list.DeleteImageList());
    EXPECT_EQ(list.GetSafeHandle(), nullptr);
    EXPECT_FALSE(list.DeleteImageList());
}

TEST(CImageListMasked, BitmapsAddWithAMaskColourOrAMaskBitmap) {
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 4));
    CBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(kStripId));
    EXPECT_EQ(list.Add(&strip, kMagenta), 0) << "a 32-pixel strip adds two images";
    EXPECT_EQ(list.GetImageCount(), 2);

    // A mask bitmap: set bits are transparent.
    CBitmap mask;
    WORD rows[16];
    for (WORD& r : rows)
        r = 0xFFFF;
    rows[8] = 0x0000;  // one opaque row
    ASSERT_TRUE(mask.CreateBitmap(16, 16, 1, 1, rows));
    CBitmap image;
    Surface paint(16, 16, RGB(0, 90, 0));
    ASSERT_TRUE(image.CreateCompatibleBitmap(&paint.dc, 16, 16));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&paint.dc));
    CBitmap* old = mem.SelectObject(&image);
    mem.BitBlt(0, 0, 16, 16, &paint.dc, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    EXPECT_EQ(list.Add(&image, &mask), 2);

    Surface s(16, 16);
    ASSERT_TRUE(list.Draw(&s.dc, 2, CPoint(0, 0), ILD_TRANSPARENT));
    EXPECT_EQ(s.At(3, 8), RGB(0, 90, 0));
    EXPECT_EQ(s.At(3, 3), kBack);
}

TEST(CImageListMasked, TemporaryWrapperLeavesTheListAlone) {
    HIMAGELIST h = ::ImageList_Create(8, 8, ILC_COLOR24, 1, 1);
    CImageList* temp = CImageList::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(CImageList::FromHandlePermanent(h), nullptr);
    EXPECT_EQ(temp->GetImageCount(), 0);
    EXPECT_EQ(AfxMapHIMAGELIST()->GetTemporaryCount(), 1);
    AfxDeleteTempMaps();
    EXPECT_EQ(AfxMapHIMAGELIST()->GetTemporaryCount(), 0);
    EXPECT_TRUE(::ImageList_Destroy(h)) << "the list outlived its temporary wrapper";
}

TEST(CImageListMasked, ListOfAnotherOwnerIsNotTakenOver) {
    CImageList owner, second;
    ASSERT_TRUE(owner.Create(8, 8, ILC_COLOR24, 1, 1));
    EXPECT_FALSE(second.Attach(owner)) << "another object owns the list";
    EXPECT_EQ(CImageList::FromHandlePermanent(owner), &owner) << "the first owner keeps it";
}

}  // namespace
