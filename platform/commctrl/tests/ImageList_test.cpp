/*
 * Checks image lists by their return values and by the pixels they draw. Strip builds a bitmap of
 * solid squares to add, and DrawnPixel draws one image over white and reads a pixel back, so a
 * transparent spot shows up as white. The first test covers adding, masking, removing and
 * destroying; the second sends an icon into a list, out again and back in.
 */
#include "ControlsTest.h"

namespace {

// A bitmap of `count` cx-square images side by side, image i filled with colours[i].
HBITMAP Strip(int cx, const std::vector<COLORREF>& colours) {
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, cx * static_cast<int>(colours.size()), cx);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    for (size_t i = 0; i < colours.size(); ++i) {
        HBRUSH b = CreateSolidBrush(colours[i]);
        // With cx = 16, image 1 covers x from 16 up to, but not including, 32.
        RECT r{static_cast<int>(i) * cx, 0, static_cast<int>(i + 1) * cx, cx};
        FillRect(mem, &r, b);
        DeleteObject(b);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    // The caller owns the bitmap and deletes it.
    return bmp;
}

// Draws image `index` onto a white 16x16 memory bitmap and reads pixel (x, y).
COLORREF DrawnPixel(HIMAGELIST list, int index, int x, int y, UINT style = ILD_TRANSPARENT) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 16, 16};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(list, index, mem, 0, 0, style);
    // Read while the bitmap is still selected; after the next line the DC no longer shows it.
    COLORREF c = GetPixel(mem, x, y);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return c;
}

using ImageListTest = ControlsTest;

TEST_F(ImageListTest, StripSplitsIntoImagesAndMaskColourIsTransparent) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    ASSERT_TRUE(list);
    HBITMAP strip = Strip(16, {RGB(255, 0, 0), RGB(255, 0, 255), RGB(0, 128, 0)});
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
    // Both calls return the index of the first image added. The 48-pixel strip gives 0 to 2 and
    // then 3 to 5, which also takes the list past its initial room for four.
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), 3);
    DeleteObject(strip);
    EXPECT_EQ(ImageList_GetImageCount(list), 6);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);

    EXPECT_EQ(DrawnPixel(list, 0, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(DrawnPixel(list, 1, 5, 5), RGB(255, 255, 255));  // masked away
    EXPECT_EQ(DrawnPixel(list, 2, 5, 5), RGB(0, 128, 0));
    EXPECT_EQ(DrawnPixel(list, 4, 5, 5), RGB(255, 0, 255));    // added without a mask
    EXPECT_FALSE(ImageList_Draw(list, 6, GetDC(nullptr), 0, 0, 0));
    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 5);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));  // a stale handle is refused
    // A destroyed handle counts as an empty list.
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

TEST_F(ImageListTest, IconsKeepTheirMaskAndRoundTrip) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    // Left half opaque blue, right half transparent.
    std::vector<uint32_t> colour(16 * 16, 0xFF0000FFu);
    std::vector<uint8_t> mask(2 * 16, 0);
    // A mask row of 16 one-bit pixels takes two bytes. Setting the second byte makes x = 8 to 15
    // transparent, since a set mask bit lets the background through.
    for (int y = 0; y < 16; ++y) mask[static_cast<size_t>(y) * 2 + 1] = 0xFF;
    ICONINFO ii{TRUE, 0, 0, CreateBitmap(16, 16, 1, 1, mask.data()), CreateBitmap(16, 16, 1, 32, colour.data())};
    HICON icon = CreateIconIndirect(&ii);
    // The icon has its own copies of both bitmaps, so these are the test's to delete.
    DeleteObject(ii.hbmMask);
    DeleteObject(ii.hbmColor);
    ASSERT_TRUE(icon);
    EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
    DestroyIcon(icon);
    EXPECT_EQ(DrawnPixel(list, 0, 2, 8), RGB(0, 0, 255));
    EXPECT_EQ(DrawnPixel(list, 0, 12, 8), RGB(255, 255, 255));

    HICON back = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ASSERT_TRUE(back);
    // Index -1 appends, here as image 1, beyond the initial room for one. An index past the end,
    // such as 7 below, is refused with -1.
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, back), 1);
    EXPECT_EQ(DrawnPixel(list, 1, 2, 8), RGB(0, 0, 255));
    EXPECT_EQ(DrawnPixel(list, 1, 12, 8), RGB(255, 255, 255));
    EXPECT_EQ(ImageList_ReplaceIcon(list, 7, back), -1);
    DestroyIcon(back);
    ImageList_Destroy(list);
}

}  // namespace
