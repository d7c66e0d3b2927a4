/*
 * Checks the GIF loader on small files built in memory, so that each test controls the exact bytes
 * it loads. The helpers encode pixels or explicit codes with LzwWriter, wrap them with GifWriter
 * and hand the bytes to LoadGif; the tests then compare the return value and the decoded frames
 * with values worked out by hand. One test calls LzwDecode directly. The last two feed in mutated
 * and collected files and check only limits that must hold whatever the content.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "CGifImage.h"
#include "GifWriter.h"

namespace {

// Writes each pixel as a code of its own, between a clear and an end code. Values must stay below
// 1 << minCodeSize, or they would read as the clear, end or string codes.
std::vector<uint8_t> RootCodes(const std::vector<uint8_t>& pixels, int minCodeSize = 8) {
    LzwWriter lzw(minCodeSize);
    lzw.Roots(pixels);
    return lzw.Finish();
}

// The pixel count is not checked against w * h, and some tests rely on that to build images with
// too little data.
GifImageSpec Image(int w, int h, const std::vector<uint8_t>& pixels, int minCodeSize = 8) {
    GifImageSpec spec;
    spec.width = w;
    spec.height = h;
    spec.minCodeSize = minCodeSize;
    spec.codes = RootCodes(pixels, minCodeSize);
    return spec;
}

// A one-image GIF whose data is a clear code, `codes`, and the end code.
std::vector<uint8_t> CodedGif(int minCodeSize, int w, int h, const std::vector<int>& codes, bool end = true) {
    LzwWriter lzw(minCodeSize);
    lzw.Code(lzw.Clear());
    for (int code : codes) {
        lzw.Code(code);
    }
    if (end) {
        lzw.Code(lzw.End());
    }
    GifImageSpec spec;
    spec.width = w;
    spec.height = h;
    spec.minCodeSize = minCodeSize;
    spec.codes = lzw.Finish();
    GifWriter gif(w, h);
    gif.Add(spec);
    return gif.Bytes();
}

int Load(CGifImage& image, const std::vector<uint8_t>& bytes) { return LoadGif(image, bytes.data(), bytes.size()); }

uint32_t Rgb(const RGBQUAD& q) { return (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue; }

// Copies width bytes per row and skips the padding up to stride, so the result compares directly
// with the pixels a test passed in.
std::vector<uint8_t> Rows(const CGifFrame& f) {
    std::vector<uint8_t> out;
    for (int y = 0; y < f.height; ++y) {
        out.insert(out.end(), f.pixels + y * f.stride, f.pixels + y * f.stride + f.width);
    }
    return out;
}

TEST(GifDecoder, FrameHeaderPaletteAndPixels) {
    // Three colours are padded to four in the file, so pixel value 3 still has a palette entry and
    // the frame reports 2 bits.
    GifWriter gif(5, 3, {0x102030, 0x405060, 0x708090});
    const std::vector<uint8_t> pixels = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2};
    gif.Add(Image(5, 3, pixels, 2));
    CGifImage image;
    ASSERT_EQ(Load(image, gif.Bytes()), 1);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    const CGifFrame& f = *image.GetFrame(0);
    // Width 5 is rounded up to a multiple of 4, as bitmap rows require.
    EXPECT_EQ(f.stride, 8);
    EXPECT_EQ(f.bits, 2);
    EXPECT_EQ(Rows(f), pixels);
    EXPECT_EQ(Rgb(f.palette[1]), 0x405060u);
    EXPECT_EQ(f.transparent, -1);
    EXPECT_EQ(f.delay, 0);
    const BITMAPINFOHEADER& h = f.GetBitmapInfo()->bmiHeader;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 5);
    // A negative height marks a bitmap whose first row is the top one, which is the order the
    // decoder writes.
    EXPECT_EQ(h.biHeight, -3);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biXPelsPerMeter, 11811);
    // Zero here means the full 256 entries of an 8-bit bitmap, however few the GIF defines.
    EXPECT_EQ(h.biClrUsed, 0u);
    // The palette has to follow the 40-byte header directly, because bitmap calls look for the
    // colours there.
    EXPECT_EQ(reinterpret_cast<BYTE*>(f.palette), f.header + 40);
}

TEST(GifDecoder, LocalPaletteWithoutGlobalAndGreyRampWithNeither) {
    GifWriter gif(2, 1);
    GifImageSpec withLocal = Image(2, 1, {0, 1}, 2);
    withLocal.localPalette = {0xFF0000, 0x00FF00};
    gif.Add(withLocal);
    // This image has no palette of its own and the file has no global one, so index 200 must come
    // out as the grey 0xC8C8C8.
    gif.Add(Image(2, 1, {7, 200}));
    CGifImage image;
    ASSERT_EQ(Load(image, gif.Bytes()), 2);
    EXPECT_EQ(Rgb(image.GetFrame(0)->palette[0]), 0xFF0000u);
    EXPECT_EQ(Rgb(image.GetFrame(0)->palette[1]), 0x00FF00u);
    const CGifFrame& grey = *image.GetFrame(1);
    EXPECT_EQ(Rgb(grey.palette[200]), 0xC8C8C8u);
    EXPECT_EQ(Rows(grey), (std::vector<uint8_t>{7, 200}));
}

TEST(GifDecoder, InterlacedRowsArriveInFourPasses) {
    std::vector<uint8_t> stored;
    for (int k = 0; k < 10; ++k) {
        // Each stored row is filled with its own storage index, so a pixel's value tells which
        // stored row landed there.
        stored.insert(stored.end(), 3, static_cast<uint8_t>(k));
    }
    GifWriter gif(3, 10);
    GifImageSpec spec = Image(3, 10, stored);
    spec.interlaced = true;
    gif.Add(spec);
    CGifImage image;
    ASSERT_EQ(Load(image, gif.Bytes()), 1);
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};  // the k-th stored row
    for (int k = 0; k < 10; ++k) {
        // Width 3 gives a stride of 4, hence the factor. Stored row 3, for example, must appear as
        // image row 2.
        EXPECT_EQ(image.GetFrame(0)->pixels[order[k] * 4], k) << "stored row " << k;
    }
}

TEST(GifDecoder, ControlExtensionAppliesToNextImageOnly) {
    GifWriter gif(1, 1, {0, 0xFFFFFF});
    GifImageSpec first = Image(1, 1, {1}, 2);
    first.control = true;
    first.delay = 7;
    first.disposal = 2;
    first.transparent = 1;
    gif.Add(first);
    gif.Add(Image(1, 1, {1}, 2));
    CGifImage image;
    ASSERT_EQ(Load(image, gif.Bytes()), 2);
    // The file counts delays in hundredths of a second and the frame in milliseconds, so 7 becomes
    // 70.
    EXPECT_EQ(image.GetFrame(0)->delay, 70);
    EXPECT_EQ(image.GetFrame(0)->disposal, 2);
    EXPECT_EQ(image.GetFrame(0)->transparent, 1);
    // The second image has no control block, so it must show the defaults and nothing left over
    // from the first.
    EXPECT_EQ(image.GetFrame(1)->delay, 0);
    EXPECT_EQ(image.GetFrame(1)->disposal, 0);
    EXPECT_EQ(image.GetFrame(1)->transparent, -1);
}

TEST(GifDecoder, KeyColourAvoidsDarkBluesOfThePalette) {
    // COLORREF keeps blue in its high byte while the palettes here are 0xRRGGBB, so key 0x100000
    // is blue 16. In the second case blues 5 and 20 rule out keys 0 and 16, which leaves 32.
    struct Case {
        std::vector<uint32_t> palette;
        int transparent;
        COLORREF key;
    } cases[] = {
        {{0x000005, 0xFFFFFF}, -1, 0x100000},
        {{0x000005, 0x000014, 0xFFFFFF, 0x00FF00}, -1, 0x200000},
        {{0x000005, 0x000014, 0x00FF00, 0x000025}, -1, 0x300000},
        {{0x100005, 0x00FF00}, -1, 0x000000},  // red 16 is not near the key
        {{0x000005, 0x000003}, 0, 0x100000},   // the transparent entry does not count
    };
    for (const Case& c : cases) {
        GifWriter gif(1, 1, c.palette);
        GifImageSpec spec = Image(1, 1, {0}, 2);
        spec.control = c.transparent >= 0;
        spec.transparent = c.transparent;
        gif.Add(spec);
        CGifImage image;
        ASSERT_EQ(Load(image, gif.Bytes()), 1);
        const CGifFrame& f = *image.GetFrame(0);
        EXPECT_EQ(f.keyColor, c.key) << std::hex << c.palette[0];
        if (c.transparent >= 0) {
            // The transparent entry is repainted with the key colour. The keys here hold only
            // blue, so shifting by 16 gives the 0xRRGGBB form.
            EXPECT_EQ(Rgb(f.palette[c.transparent]), c.key >> 16);
        }
    }
}

TEST(GifDecoder, FullCodeTableThenClearDecodesCompletely) {
    // Roots only: the table fills after 3838 codes and stays full; then a
    // clear code starts over at the small width.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 6000; ++i) {
        pixels.push_back(static_cast<uint8_t>((i * 7) % 251));
    }
    LzwWriter lzw(8);
    lzw.Code(lzw.Clear());
    // Codes 0 to 257 are taken from the start, leaving 3838 entries to fill. 5000 codes go well
    // past that, so the decoder must keep reading 12-bit codes without adding more.
    for (int i = 0; i < 5000; ++i) {
        lzw.Code(pixels[i]);
    }
    EXPECT_EQ(lzw.Next(), 4096);
    lzw.Code(lzw.Clear());
    for (int i = 5000; i < 6000; ++i) {
        lzw.Code(pixels[i]);
    }
    lzw.Code(lzw.End());
    GifImageSpec spec;
    spec.width = 100;
    spec.height = 60;
    spec.codes = lzw.Finish();
    GifWriter gif(100, 60);
    gif.Add(spec);
    CGifImage image;
    ASSERT_EQ(Load(image, gif.Bytes()), 1);
    EXPECT_EQ(Rows(*image.GetFrame(0)), pixels);
}

TEST(GifDecoder, RepeatedStringCodes) {
    // clear, 1, 6 (= "1 1", not yet in the table), 7 (= "1 1 1"... via 6), end
    LzwWriter lzw(2);
    lzw.Code(lzw.Clear());
    lzw.Code(1);
    lzw.Code(6);
    lzw.Code(7);
    lzw.Code(lzw.End());
    std::vector<uint8_t> codes = lzw.Finish();
    // LzwDecode loads four bytes at a time, so it needs readable bytes after the data. The size
    // passed below leaves them out.
    codes.resize(codes.size() + 4);
    // The 0xEE fill makes a pixel that was not written show up in the comparison.
    std::vector<uint8_t> pixels(6, 0xEE);
    ASSERT_NE(LzwDecode(codes.data(), codes.size() - 4, pixels.data(), 2, 6, 6, 1, false, 6, 1), 0);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 1, 1, 1, 1, 1}));
}

TEST(GifDecoder, RefusesWhatItCannotDecodeSafely) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        GifWriter gif(2, 1);
        gif.Add(Image(2, 1, {0, 1}));
        std::vector<uint8_t> bytes = gif.Bytes();
        bytes[2] = 'X';
        cases.push_back({"GI signature", bytes});
    }
    // Both sizes lie just outside the 1 to 11 that LzwDecode accepts. The codes themselves are
    // written at size 8; only the size byte is wrong.
    for (int size : {0, 12}) {
        GifWriter gif(2, 1);
        GifImageSpec spec = Image(2, 1, {0, 1});
        spec.minCodeSize = size;
        gif.Add(spec);
        cases.push_back({size ? "code size 12" : "code size 0", gif.Bytes()});
    }
    // Explicit codes after a clear; the next free code is 6.
    cases.push_back({"code beyond the next free one", CodedGif(2, 4, 1, {1, 7})});
    // Straight after a clear there is no previous string to extend, so only the root codes 0 to 3
    // are valid.
    cases.push_back({"string code after clear", CodedGif(2, 1, 1, {6})});
    {
        GifWriter gif(4, 4);
        gif.Add(Image(0, 4, {}));
        cases.push_back({"zero width", gif.Bytes()});
    }
    {
        GifWriter gif(4, 4);
        GifImageSpec spec = Image(2, 2, {0, 0, 0, 0});
        // On a screen 4 wide the columns run from 0 to 3, so a frame at left 4 has no visible
        // pixel.
        spec.left = 4;
        gif.Add(spec);
        cases.push_back({"outside the screen", gif.Bytes()});
    }
    {
        GifWriter gif(60000, 60000);
        gif.Add(Image(60000, 60000, {0, 0, 0, 0}));
        cases.push_back({"oversized", gif.Bytes()});
    }
    {
        GifWriter gif(60000, 60000);  // a small frame on a screen too large to compose
        gif.Add(Image(2, 1, {0, 1}));
        cases.push_back({"oversized screen", gif.Bytes()});
    }
    cases.push_back({"data runs out", CodedGif(8, 4, 4, {0, 1, 2}, false)});  // 3 of 16 pixels
    for (const Case& c : cases) {
        CGifImage image;
        EXPECT_EQ(Load(image, c.bytes), 0) << c.name;
    }
}

TEST(GifDecoder, EndCodeBeforeLastPixelKeepsTheFrame) {
    GifWriter gif(4, 1);
    // Two pixels and an end code for a 4-pixel image. An explicit end counts as success, unlike
    // data that just runs out, and the remaining pixels stay 0.
    GifImageSpec spec = Image(4, 1, {3, 3});
    gif.Add(spec);
    CGifImage image;
    ASSERT_EQ(Load(image, gif.Bytes()), 1);
    EXPECT_EQ(Rows(*image.GetFrame(0)), (std::vector<uint8_t>{3, 3, 0, 0}));
}

TEST(GifDecoder, BadFrameIsDroppedOthersStay) {
    GifWriter gif(2, 1);
    gif.Add(Image(2, 1, {1, 2}));
    GifImageSpec bad = Image(2, 1, {1, 2});
    bad.minCodeSize = 12;
    gif.Add(bad);
    gif.Add(Image(2, 1, {3, 4}));
    CGifImage image;
    ASSERT_EQ(Load(image, gif.Bytes()), 2);
    // The dropped frame leaves no gap: the third image in the file becomes frame 1.
    EXPECT_EQ(Rows(*image.GetFrame(1)), (std::vector<uint8_t>{3, 4}));
}

TEST(GifDecoder, TransparentIndexBeyondPaletteIsIgnored) {
    GifWriter gif(1, 1, {0x112233, 0x445566});
    GifImageSpec spec = Image(1, 1, {0}, 2);
    spec.control = true;
    spec.transparent = 200;
    gif.Add(spec);
    CGifImage image;
    ASSERT_EQ(Load(image, gif.Bytes()), 1);
    // An index past the two palette entries turns transparency off instead of marking an entry the
    // file does not define.
    EXPECT_EQ(image.GetFrame(0)->transparent, -1);
    EXPECT_EQ(Rgb(image.GetFrame(0)->palette[200]), 0u);
}

TEST(GifDecoder, FramesAreClippedToTheScreen) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 20; ++i) {
        pixels.push_back(static_cast<uint8_t>(i));
    }
    GifWriter gif(6, 3);
    GifImageSpec spec = Image(5, 4, pixels);
    spec.left = 3;
    spec.top = 1;
    gif.Add(spec);
    CGifImage image;
    ASSERT_EQ(Load(image, gif.Bytes()), 1);
    const CGifFrame& f = *image.GetFrame(0);
    // At left 3 and top 1 on a 6x3 screen, 3 columns and 2 rows remain. The second row starts at
    // 5, because the decoder still steps over the clipped pixels 3 and 4.
    EXPECT_EQ(f.width, 3);
    EXPECT_EQ(f.height, 2);
    EXPECT_EQ(Rows(f), (std::vector<uint8_t>{0, 1, 2, 5, 6, 7}));
}

TEST(GifDecoder, MissingFile) {
    CGifImage image;
    EXPECT_EQ(LoadGif(image, "/nonexistent/smiley.gif"), 0);
    EXPECT_EQ(LoadGif(image, static_cast<const char*>(nullptr)), 0);
}

TEST(GifDecoder, HostileMutationsDoNotCrash) {
    GifWriter gif(8, 8, {0, 0xFF, 0xFF00, 0xFF0000});
    std::vector<uint8_t> pixels(64);
    for (int i = 0; i < 64; ++i) {
        pixels[i] = static_cast<uint8_t>(i % 4);
    }
    GifImageSpec spec = Image(8, 8, pixels, 2);
    spec.control = true;
    spec.transparent = 2;
    spec.interlaced = true;
    gif.Add(spec);
    gif.Add(Image(8, 8, pixels, 2));
    const std::vector<uint8_t> seed = gif.Bytes();
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(1234);
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> bytes = seed;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0: bytes[at] = static_cast<uint8_t>(random()); break;
            case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
            // Cutting to at + 1 keeps at least one byte, so the modulo by bytes.size() stays valid
            // for later edits.
            case 2: bytes.resize(at + 1); break;
            default: bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(random())); break;
            }
        }
        CGifImage image;
        const int n = Load(image, bytes);
        for (int i = 0; i < n; ++i) {
            const CGifFrame& f = *image.GetFrame(i);
            ASSERT_GT(f.width, 0);
            ASSERT_LE(f.width, f.stride);
            // This also admits -1, the value for no transparent colour.
            ASSERT_LT(f.transparent, f.GetPaletteSize());
        }
    }
}

TEST(GifDecoder, FuzzerCorpusDecodesWithinBounds) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(JUX_GIF_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep the compiler from reading this line as a function
        // declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CGifImage image;
        const int n = Load(image, bytes);
        for (int i = 0; i < n; ++i) {
            const CGifFrame& f = *image.GetFrame(i);
            ASSERT_LE(f.width, f.stride) << entry.path();
            if (image.width > 0 && image.height > 0) {
                ASSERT_LE(f.left + f.width, image.width) << entry.path();
                ASSERT_LE(f.top + f.height, image.height) << entry.path();
            }
        }
        ++files;
    }
    // Without this check a nearly empty corpus folder would pass unnoticed.
    EXPECT_GT(files, 10);
}

}  // namespace
