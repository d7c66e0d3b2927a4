// Pixel checks of block transfers: raster operations, stretching, alpha
// blending, colour keys and DIB formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GdiTestUtil.h"

namespace {

// A source DIB in a DC of its own, filled pixel by pixel.
struct Source {
    // The DIB is top-down, so the pixels are listed from the top row, left to right, as
    // 0xAARRGGBB. The list must not hold more than w * h entries, because the copy runs to the
    // list's length.
    Source(int w, int h, std::vector<uint32_t> pixels) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = MakeDib32(w, h, false, &bits);
        old = SelectObject(dc, bitmap);
        for (size_t i = 0; i < pixels.size(); ++i) bits[i] = pixels[i];
    }
    // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected
    // into a DC.
    ~Source() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    uint32_t* bits;
};

// Each term rounded on its own: round(s * a / 255) + round(d * (255 - a) / 255).
int Blend(int s, int d, int a) {
    // For example s = 100, d = 50, a = 128 gives round(50.2) + round(24.9) = 50 + 25 = 75.
    // Rounding the sum once can come out one off from this.
    return static_cast<int>(std::lround(s * a / 255.0) + std::lround(d * (255 - a) / 255.0));
}

}  // namespace

TEST(Blit, RasterOperationsCombineSourceAndDestination) {
    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    const COLORREF dst = RGB(0x0F, 0xF0, 0x33), src = RGB(0x55, 0x55, 0xF0);
    // The red bytes show the arithmetic: destination 0x0F and source 0x55 give 0x5F for OR, 0x05
    // for AND and 0x5A for XOR. PATCOPY takes the colour of the brush selected in the loop.
    const Case cases[] = {
        {SRCCOPY, src},
        {SRCPAINT, RGB(0x5F, 0xF5, 0xF3)},
        {SRCAND, RGB(0x05, 0x50, 0x30)},
        {SRCINVERT, RGB(0x5A, 0xA5, 0xC3)},
        {NOTSRCCOPY, RGB(0xAA, 0xAA, 0x0F)},
        {DSTINVERT, RGB(0xF0, 0x0F, 0xCC)},
        {WHITENESS, RGB(255, 255, 255)},
        {BLACKNESS, RGB(0, 0, 0)},
        {PATCOPY, RGB(1, 2, 3)},
    };
    // A DIB pixel has red in bits 16 to 23 while a COLORREF has it in the lowest byte, so src is
    // spelt out again in DIB order.
    Source s(1, 1, {0xFF000000u | (0x55u << 16) | (0x55u << 8) | 0xF0u});
    for (const Case& c : cases) {
        // A fresh canvas per case keeps one operation's result from becoming the next one's
        // destination.
        TestCanvas d(1, 1, dst);
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        HGDIOBJ old = SelectObject(d.dc(), brush);
        EXPECT_TRUE(BitBlt(d.dc(), 0, 0, 1, 1, s.dc, 0, 0, c.rop));
        EXPECT_EQ(d.Color(0, 0), c.expected) << std::hex << c.rop;
        SelectObject(d.dc(), old);
        DeleteObject(brush);
    }
}

TEST(Blit, SourceCopyKeepsAlphaAndClipsToTheSource) {
    Source s(2, 2, {0x80102030u, 0x01020304u, 0xFFFFFFFFu, 0x00000000u});
    TestCanvas d(4, 4, RGB(9, 9, 9));
    // The 3 x 3 request reaches beyond the 2 x 2 source, so just (1, 1) to (2, 2) of the canvas
    // are written.
    BitBlt(d.dc(), 1, 1, 3, 3, s.dc, 0, 0, SRCCOPY);
    // The raw value is compared because Color() drops the alpha byte, which SRCCOPY has to carry
    // over unchanged.
    EXPECT_EQ(d.At(1, 1), 0x80102030u);
    EXPECT_EQ(d.At(2, 2), 0x00000000u);
    // Destination pixels whose source lies outside the bitmap stay as they were.
    EXPECT_EQ(d.Color(3, 3), RGB(9, 9, 9));
    EXPECT_EQ(d.Color(3, 1), RGB(9, 9, 9));
}

TEST(Blit, StretchBltScalesByNearestPixel) {
    Source s(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    TestCanvas d(4, 4);
    ASSERT_TRUE(StretchBlt(d.dc(), 0, 0, 4, 4, s.dc, 0, 0, 2, 2, SRCCOPY));
    // Scaling by two turns each source pixel into a 2 x 2 block, hence four pixels of one colour
    // per quadrant.
    EXPECT_EQ(d.Count(RGB(255, 0, 0), 0, 0, 2, 2), 4);
    EXPECT_EQ(d.Count(RGB(0, 255, 0), 2, 0, 4, 2), 4);
    EXPECT_EQ(d.Count(RGB(0, 0, 255), 0, 2, 2, 4), 4);
    TestCanvas small(1, 1);
    StretchBlt(small.dc(), 0, 0, 1, 1, d.dc(), 0, 0, 4, 4, SRCCOPY);
    EXPECT_EQ(small.Color(0, 0), RGB(255, 255, 255));  // the centre sample
}

TEST(Blit, OverlappingCopyInOneDcScrolls) {
    TestCanvas c(1, 4);
    for (int y = 0; y < 4; ++y) c.Raw(0, y) = 0xFF000000u | static_cast<uint32_t>(y + 1);
    // Source rows 0 to 2 overlap destination rows 1 to 3. Copying from the top down in place would
    // overwrite row 1 before it is read and spread the value 1 through all the rows.
    BitBlt(c.dc(), 0, 1, 1, 3, c.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(c.At(0, 1) & 0xFF, 1u);
    EXPECT_EQ(c.At(0, 2) & 0xFF, 2u);
    EXPECT_EQ(c.At(0, 3) & 0xFF, 3u);
}

TEST(Blit, ConstantAlphaMixesEveryChannel) {
    Source s(1, 1, {0xFFC86400u});  // red 200, green 100, blue 0
    // The ends must leave the destination alone (0) or replace it (255), and 1 and 254 exercise
    // the rounding next to them. For 128 the expected colour is RGB(100, 75, 100).
    for (int alpha : {0, 1, 128, 254, 255}) {
        TestCanvas d(1, 1, RGB(0, 50, 200));
        // A zero in the last field means the source's own alpha byte takes no part in the mix.
        BLENDFUNCTION bf{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
        ASSERT_TRUE(AlphaBlend(d.dc(), 0, 0, 1, 1, s.dc, 0, 0, 1, 1, bf));
        EXPECT_EQ(d.Color(0, 0), RGB(Blend(200, 0, alpha), Blend(100, 50, alpha), Blend(0, 200, alpha))) << alpha;
    }
}

TEST(Blit, PerPixelAlphaIsPremultipliedSourceOver) {
    // Half-transparent pure red, premultiplied: red 128, alpha 128.
    Source s(3, 1, {0x80800000u, 0x00000000u, 0xFF00FF00u});
    TestCanvas d(3, 1, RGB(255, 255, 255));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(d.dc(), 0, 0, 3, 1, s.dc, 0, 0, 3, 1, bf));
    // White keeps 255 * (255 - 128) / 255 = 127 in each channel. The source red is added as it
    // stands, because it was already multiplied by its alpha.
    EXPECT_EQ(d.Color(0, 0), RGB(128 + 127, 127, 127));
    EXPECT_EQ(d.Color(1, 0), RGB(255, 255, 255));  // fully transparent
    EXPECT_EQ(d.Color(2, 0), RGB(0, 255, 0));      // fully opaque

    // With a constant alpha as well the whole source is scaled first.
    TestCanvas e(1, 1, RGB(0, 0, 0));
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    // Source pixel (2, 0) is opaque green; 255 * 128 / 255 leaves 128, and the black below adds
    // nothing.
    AlphaBlend(e.dc(), 0, 0, 1, 1, s.dc, 2, 0, 1, 1, half);
    EXPECT_EQ(e.Color(0, 0), RGB(0, 128, 0));
}

TEST(Blit, AlphaBlendStretchesThePicture) {
    Source s(1, 1, {0xFF0000FFu});
    TestCanvas d(6, 6);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(d.dc(), 1, 1, 4, 4, s.dc, 0, 0, 1, 1, bf);
    // One source pixel fills the 4 x 4 target, and the count over the whole canvas also shows that
    // the border stayed untouched.
    EXPECT_EQ(d.Count(RGB(0, 0, 255)), 16);
    // A destination of zero width is reported as a failure.
    EXPECT_FALSE(AlphaBlend(d.dc(), 0, 0, 0, 4, s.dc, 0, 0, 1, 1, bf));
}

TEST(Blit, TransparentBltSkipsTheKeyColour) {
    const uint32_t key = 0xFF000010u;  // blue 16, as the GIF frames use
    Source s(2, 2, {key, 0xFFFF0000u, 0xFF00FF00u, key});
    TestCanvas d(4, 4, RGB(1, 1, 1));
    // The key is a COLORREF and has no alpha, so it has to match the pixel 0xFF000010 on its
    // colour channels alone.
    ASSERT_TRUE(TransparentBlt(d.dc(), 0, 0, 2, 2, s.dc, 0, 0, 2, 2, RGB(0, 0, 16)));
    EXPECT_EQ(d.Color(0, 0), RGB(1, 1, 1));
    EXPECT_EQ(d.Color(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(d.Color(0, 1), RGB(0, 255, 0));
    EXPECT_EQ(d.Color(1, 1), RGB(1, 1, 1));
    // Stretched, and through the bitmap-handle form.
    TestCanvas e(4, 4, RGB(1, 1, 1));
    ASSERT_TRUE(TransparentImage(e.dc(), 0, 0, 4, 4, s.bitmap, 0, 0, 2, 2, RGB(0, 0, 16)));
    // Two of the four source pixels are the key and each covers 2 x 2 pixels here, so 8 keep the
    // old colour.
    EXPECT_EQ(e.Count(RGB(1, 1, 1)), 8);
    EXPECT_EQ(e.Count(RGB(255, 0, 0), 2, 0, 4, 2), 4);
}

TEST(Blit, EightBitPaletteDibDrawsThroughItsPalette) {
    // A 3 x 2 bottom-up 8-bit DIB, as a GIF frame is kept (rows padded to 4 bytes).
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info{};
    info.header = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 8, BI_RGB, 0, 11811, 11811, 0, 0};
    // An RGBQUAD is stored blue, green, red, reserved, so the third value is the red one.
    info.colors[1] = {0, 0, 255, 0};   // red
    info.colors[2] = {255, 0, 0, 0};   // blue
    info.colors[7] = {16, 0, 0, 0};    // key blue 16
    void* raw = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    auto* bits = static_cast<uint8_t*>(raw);
    // The fourth byte of each row is padding. Indices 1, 7, 1 make up the top row of the picture
    // and 2, 2, 7 the bottom one.
    const uint8_t rows[2][4] = {{2, 2, 7, 0}, {1, 7, 1, 0}};  // bottom row first
    std::memcpy(bits, rows, sizeof(rows));
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, dib);
    TestCanvas d(3, 2);
    BitBlt(d.dc(), 0, 0, 3, 2, src, 0, 0, SRCCOPY);
    EXPECT_EQ(d.Color(0, 0), RGB(255, 0, 0));  // top row is the second stored row
    EXPECT_EQ(d.Color(1, 0), RGB(0, 0, 16));
    EXPECT_EQ(d.Color(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(d.Color(2, 1), RGB(0, 0, 16));
    RGBQUAD table[3];
    // The table is read through the DC, so the DIB must still be selected at this point.
    EXPECT_EQ(GetDIBColorTable(src, 0, 3, table), 3u);
    EXPECT_EQ(table[1].rgbRed, 255);

    // The same bits straight from memory, keyed.
    TestCanvas e(3, 2, RGB(9, 9, 9));
    // The source rectangle spans the full height, so the picture keeps its orientation: (0, 1) is
    // index 2 of the bottom row, blue.
    StretchDIBits(e.dc(), 0, 0, 3, 2, 0, 0, 3, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(e.Color(0, 1), RGB(0, 0, 255));
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(dib);
}

TEST(Blit, MonochromeBitmapUsesTextAndBackgroundColours) {
    // The highest bit is the leftmost pixel, so 0xA0 gives 1, 0, 1, 0. CreateBitmap expects rows
    // padded to 16 bits, hence the second byte.
    const uint8_t bits[2] = {0xA0, 0x00};  // 1 0 1 0 ...
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, mono);
    TestCanvas d(4, 1);
    SetTextColor(d.dc(), RGB(255, 0, 0));
    SetBkColor(d.dc(), RGB(0, 0, 255));
    BitBlt(d.dc(), 0, 0, 4, 1, src, 0, 0, SRCCOPY);
    // When a monochrome source is copied to colour, a 1 bit takes the destination DC's background
    // colour and a 0 bit its text colour.
    EXPECT_EQ(d.Color(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(d.Color(1, 0), RGB(255, 0, 0));
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(mono);
}

TEST(Blit, SixteenAndTwentyFourBitDibs) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* raw = nullptr;
    HBITMAP dib24 = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(dib24, nullptr);
    // Bytes run blue, green, red. The row is 6 bytes of pixels padded to 8, and the padding is
    // left unwritten.
    const uint8_t px24[6] = {1, 2, 3, 200, 100, 50};
    std::memcpy(raw, px24, 6);
    // The header and raw are reused for the second DIB, so the first one must be filled before
    // this point.
    info.bmiHeader.biBitCount = 16;
    HBITMAP dib16 = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(dib16, nullptr);
    const uint16_t px16[2] = {0x7C00, 0x001F};  // 5-5-5 red, blue
    std::memcpy(raw, px16, 4);
    HDC src = CreateCompatibleDC(nullptr);
    TestCanvas d(2, 2);
    HGDIOBJ old = SelectObject(src, dib24);
    BitBlt(d.dc(), 0, 0, 2, 1, src, 0, 0, SRCCOPY);
    // This also releases dib24 from the DC. The return value is not kept, because old must go on
    // holding the DC's original bitmap.
    SelectObject(src, dib16);
    BitBlt(d.dc(), 0, 1, 2, 1, src, 0, 0, SRCCOPY);
    EXPECT_EQ(d.Color(0, 0), RGB(3, 2, 1));
    EXPECT_EQ(d.Color(1, 0), RGB(50, 100, 200));
    // A full five-bit channel, 31, has to widen to 255 rather than 248.
    EXPECT_EQ(d.Color(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(d.Color(1, 1), RGB(0, 0, 255));
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(dib24);
    DeleteObject(dib16);
}

TEST(Blit, BottomUpDibKeepsItsFirstRowAtTheBottom) {
    uint32_t* bits = nullptr;
    HBITMAP dib = MakeDib32(1, 2, true, &bits);
    bits[0] = 0xFFFF0000u;  // stored first = bottom row
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
    SetPixel(dc, 0, 0, RGB(0, 0, 255));
    // y 0 is the top of the picture, which a bottom-up DIB stores last. SetPixel is also expected
    // to write an alpha of 0xFF.
    EXPECT_EQ(bits[1], 0xFF0000FFu);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST(Blit, GetDIBitsReadsRowsInTheAskedLayout) {
    TestCanvas c(3, 2);
    SetPixel(c.dc(), 0, 0, RGB(1, 2, 3));
    SetPixel(c.dc(), 2, 1, RGB(4, 5, 6));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a bit count of 0 the call just fills in the header, and it returns 1
    // instead of a row count.
    ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, nullptr, &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(info.bmiHeader.biWidth, 3);
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biHeight = 2;  // bottom-up: the first row read is the bottom one
    // Three pixels of 3 bytes make 9, padded to 12 per row.
    uint8_t rows[2][12] = {};
    ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, rows, &info, DIB_RGB_COLORS), 2);
    // Pixel 2 starts at byte 2 * 3 = 6, with blue at 6 and red at 8.
    EXPECT_EQ(rows[0][6], 6);  // blue of (2, 1)
    EXPECT_EQ(rows[0][8], 4);
    EXPECT_EQ(rows[1][0], 3);
    EXPECT_EQ(rows[1][2], 1);
}

TEST(Blit, DibBitsCountSourceRowsFromTheirOrigin) {
    // 1 x 3 bottom-up 32-bit bits: stored rows are bottom, middle, top.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    const uint32_t bits[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    TestCanvas c(1, 2);
    // Source y 0 of a bottom-up picture is its lowest row.
    StretchDIBits(c.dc(), 0, 0, 1, 1, 0, 0, 1, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.Color(0, 0), RGB(0, 0, 255));
    // Source y 2 counts upward from the lowest row, so it reaches the third stored row, red. The
    // arguments 0 and 3 say that bits holds three rows starting at row 0.
    SetDIBitsToDevice(c.dc(), 0, 1, 1, 1, 0, 2, 0, 3, bits, &info, DIB_RGB_COLORS);
    EXPECT_EQ(c.Color(0, 1), RGB(255, 0, 0));
    info.bmiHeader.biHeight = -3;  // top-down: row 0 is the first stored
    StretchDIBits(c.dc(), 0, 0, 1, 1, 0, 0, 1, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.Color(0, 0), RGB(0, 0, 255));
    // Source y 1 is the middle row, green.
    SetDIBitsToDevice(c.dc(), 0, 1, 1, 1, 0, 1, 0, 3, bits, &info, DIB_RGB_COLORS);
    EXPECT_EQ(c.Color(0, 1), RGB(0, 255, 0));
}
