// PNG pictures: every colour type and depth ImageMagick writes decodes to
// 8-bit premultiplied blue, green, red, alpha; damaged files give an empty
// picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AppearanceTestSupport.h"
#include "CPngImage.h"
#include "PngDecoder.h"

using namespace AppearanceTest;

namespace {

// Pixels of a picture's DIB as 0xAARRGGBB, rows top-down.
std::vector<uint32_t> DibPixels(const CPngImage& image)
{
    // GetObjectW fills a whole DIBSECTION only for a DIB section and reports a smaller size for
    // other bitmaps. An empty picture or any other bitmap therefore gives an empty list, which
    // cannot match the pixels a caller expects.
    DIBSECTION section{};
    if (image.IsEmpty() || GetObjectW(image.GetBitmap(), sizeof(section), &section) != sizeof(section))
        return {};
    const int width = section.dsBmih.biWidth;
    const int height = section.dsBmih.biHeight;
    // This expectation does not stop the test. With a negative height the loop below never runs
    // and the list stays empty.
    EXPECT_GT(height, 0) << "the DIB is bottom-up";
    const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    std::vector<uint32_t> pixels;
    // The last row in memory is the top of the picture, so the walk starts there. Pixels of 32
    // bits need no row padding, which makes row * width the exact start of a row. For a picture 1
    // wide and 3 high the order is bits[2], bits[1], bits[0].
    for (int row = height - 1; row >= 0; --row)
        pixels.insert(pixels.end(), bits + row * width, bits + (row + 1) * width);
    return pixels;
}

// Turns small raw byte strings into PNG files by running ImageMagick. Each test gets its own
// folder.
class PngFiles : public ::testing::Test {
protected:
    // Writes raw bytes and converts them to a PNG with the given options.
    std::string Make(const std::string& name, const std::string& source, const std::string& raw,
                     const std::string& options)
    {
        const std::string rawPath = m_folder.Path() + name + ".raw";
        const std::string pngPath = m_folder.Path() + name + ".png";
        WriteFile(rawPath, raw);
        // Raw data has no header, so the source must give the size and depth ahead of the format
        // name. The paths go unquoted into the command, so a name must hold no spaces. A failed
        // conversion is only recorded here and the path is still returned; callers have to check
        // what they read from it.
        EXPECT_TRUE(RunCommand("convert " + source + ":" + rawPath + " " + options + " " + pngPath + " 2>/dev/null"))
            << name;
        return pngPath;
    }

    ProgramFolder m_folder;
};

// One conversion and its result. The name also becomes the file name, so it must be unique in the
// table, and the expected pixels are in the form DibPixels returns.
struct Case {
    const char* name;
    const char* source;   // ImageMagick raw format and size
    std::string raw;
    const char* options;
    int depth;            // what the file must hold
    int colorType;
    std::vector<uint32_t> expected;
};

// The explicit length is needed because the bytes include zeros; without it the string would end
// at the first one. The same holds for the other raw strings with zero bytes.
const std::string Rgba("\xff\x00\x00\xff"
                       "\xff\x00\x00\x80"
                       "\x00\xff\x00\x00"
                       "\x0a\x14\x1e\xff",
                       16);
// Opaque red, red at alpha 128 (premultiplied to 128), invisible green (all
// zero), an opaque dark colour.
const std::vector<uint32_t> RgbaPixels = {0xFFFF0000, 0x80800000, 0x00000000, 0xFF0A141E};

}  // namespace

TEST_F(PngFiles, EveryColourTypeAndDepthDecodesToPremultipliedBgra)
{
    const std::string rgb("\xff\x00\x00\x0a\x14\x1e\xff\xff\xff\x00\x00\x00", 12);
    const std::vector<uint32_t> rgbPixels = {0xFFFF0000, 0xFF0A141E, 0xFFFFFFFF, 0xFF000000};
    // The second pixel is green with alpha 0 and the others are opaque. Colour type 2 has no alpha
    // channel, so the file can mark that pixel only by naming green as its transparent colour, and
    // the decoder must turn it into zero.
    const std::string rgbKeyed("\xff\x00\x00\xff\x00\xff\x00\x00\x00\x00\xff\xff\xff\xff\xff\xff", 16);
    const std::vector<uint32_t> keyedPixels = {0xFFFF0000, 0x00000000, 0xFF0000FF, 0xFFFFFFFF};
    const std::string greyAlpha("\xc8\x80\xff\xff\x00\x00\x80\xff", 8);
    // 200 at alpha 128: floor(200 * 128 / 255) = 100.
    const std::vector<uint32_t> greyAlphaPixels = {0x80646464, 0xFFFFFFFF, 0x00000000, 0xFF808080};

    // Grey samples below 8 bits are chosen to survive the reduction exactly: at depth 2 the steps
    // are 85 apart (0x55, 0xAA), at depth 4 they are 17 apart (0x88 is 8 * 17). In the
    // palette-transparent case the half-transparent red is expected opaque, since that format
    // keeps only full or no transparency.
    const Case cases[] = {
        {"rgba8", "-size 4x1 -depth 8 rgba", Rgba, "-define png:color-type=6", 8, 6, RgbaPixels},
        {"rgba16", "-size 4x1 -depth 8 rgba", Rgba, "-define png:color-type=6 -define png:bit-depth=16", 16, 6,
         RgbaPixels},
        {"rgba8-interlaced", "-size 4x1 -depth 8 rgba", Rgba, "-interlace PNG -define png:color-type=6", 8, 6,
         RgbaPixels},
        {"rgb8", "-size 4x1 -depth 8 rgb", rgb, "-define png:color-type=2", 8, 2, rgbPixels},
        {"rgb16", "-size 4x1 -depth 8 rgb", rgb, "-define png:color-type=2 -define png:bit-depth=16", 16, 2,
         rgbPixels},
        {"rgb8-keyed", "-size 4x1 -depth 8 rgba", rgbKeyed, "-define png:color-type=2", 8, 2, keyedPixels},
        {"grey1", "-size 4x1 -depth 8 gray", std::string("\x00\xff\xff\x00", 4), "-define png:bit-depth=1", 1, 0,
         {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}},
        {"grey2", "-size 4x1 -depth 8 gray", std::string("\x00\x55\xaa\xff", 4), "-define png:bit-depth=2", 2, 0,
         {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey4", "-size 4x1 -depth 8 gray", std::string("\x00\x11\x88\xff", 4), "-define png:bit-depth=4", 4, 0,
         {0xFF000000, 0xFF111111, 0xFF888888, 0xFFFFFFFF}},
        {"grey8", "-size 4x1 -depth 8 gray", std::string("\x00\x80\xff\x4d", 4), "-define png:bit-depth=8", 8, 0,
         {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFF4D4D4D}},
        {"grey16", "-size 4x1 -depth 8 gray", std::string("\x00\x80\xff\x4d", 4), "-define png:bit-depth=16", 16,
         0, {0xFF000000, 0xFF808080, 0xFFFFFFFF, 0xFF4D4D4D}},
        {"grey-alpha8", "-size 4x1 -depth 8 graya", greyAlpha, "", 8, 4, greyAlphaPixels},
        {"grey-alpha16", "-size 4x1 -depth 8 graya", greyAlpha,
         "-define png:color-type=4 -define png:bit-depth=16", 16, 4, greyAlphaPixels},
        {"palette8", "-size 4x1 -depth 8 rgb", rgb, "-define png:color-type=3 -define png:bit-depth=8", 8, 3,
         rgbPixels},
        {"palette4", "-size 4x1 -depth 8 rgb", rgb, "-define png:color-type=3 -define png:bit-depth=4", 4, 3,
         rgbPixels},
        {"palette-transparent", "-size 4x1 -depth 8 rgba", Rgba, "-define png:format=png8", 8, 3,
         {0xFFFF0000, 0xFFFF0000, 0x00000000, 0xFF0A141E}},
    };
    for (const Case& c : cases) {
        const std::string path = Make(c.name, c.source, c.raw, c.options);
        const std::string bytes = ReadFile(path);
        // The signature takes 8 bytes, the header chunk's length and type 8 more, width and height
        // 4 each. That puts the bit depth at byte 24 and the colour type at byte 25. Checking both
        // proves that the case exercises the intended decoder path and not another form
        // ImageMagick preferred.
        ASSERT_GT(bytes.size(), 26u) << c.name;
        EXPECT_EQ(static_cast<unsigned char>(bytes[24]), c.depth) << c.name << ": depth ImageMagick wrote";
        EXPECT_EQ(static_cast<unsigned char>(bytes[25]), c.colorType) << c.name << ": colour type";
        CPngImage image(Wide(path));
        ASSERT_FALSE(image.IsEmpty()) << c.name;
        EXPECT_EQ(DibPixels(image), c.expected) << c.name;
    }
}

TEST_F(PngFiles, RowsStandUprightInTheBottomUpDib)
{
    const std::string path =
        Make("column", "-size 1x3 -depth 8 rgb", std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9), "");
    CPngImage image(Wide(path));
    DIBSECTION section{};
    ASSERT_EQ(GetObjectW(image.GetBitmap(), sizeof(section), &section), static_cast<int>(sizeof(section)));
    EXPECT_EQ(section.dsBmih.biWidth, 1);
    EXPECT_EQ(section.dsBmih.biHeight, 3);
    EXPECT_EQ(section.dsBmih.biBitCount, 32);
    // The rows are read straight from memory here, without the reordering in DibPixels, so the
    // storage order itself is tested.
    const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    EXPECT_EQ(bits[2], 0xFFFF0000u) << "the top row is the DIB's last";
    EXPECT_EQ(bits[1], 0xFF00FF00u);
    EXPECT_EQ(bits[0], 0xFF0000FFu);
}

TEST_F(PngFiles, DamagedFilesGiveAnEmptyPicture)
{
    ASSERT_TRUE(RunCommand("convert -size 48x48 gradient:red-blue -alpha set -channel A -evaluate set 50% " +
                    m_folder.Path() + "whole.png"));
    const std::string whole = ReadFile(m_folder.Path() + "whole.png");
    ASSERT_GT(whole.size(), 200u);
    // The undamaged file has to decode first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_FALSE(CPngImage(Wide(m_folder.Path() + "whole.png")).IsEmpty());

    std::string corrupted = whole;
    // The position found is that of the chunk type. The chunk's length is in the four bytes before
    // it and its data starts four bytes after, so idat + 20 is the data byte at offset 16.
    const size_t idat = corrupted.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    corrupted[idat + 20] ^= 0x5A;  // the chunk's checksum no longer matches
    // The length is stored with its highest byte first: 00 00 01 90 gives 256 + 144 = 400. The
    // casts to unsigned char keep bytes from 0x80 up from being sign-extended and setting all the
    // higher bits.
    const size_t idatLength = (static_cast<size_t>(static_cast<unsigned char>(whole[idat - 4])) << 24) |
                              (static_cast<unsigned char>(whole[idat - 3]) << 16) |
                              (static_cast<unsigned char>(whole[idat - 2]) << 8) |
                              static_cast<unsigned char>(whole[idat - 1]);
    ASSERT_GT(idatLength, 20u);
    std::string huge = whole;
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00;  // width 65536

    // The cut at the end of the pixel data drops the last 8 data bytes and everything after them:
    // with a length of 400, 392 bytes of data remain.
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"signature only", whole.substr(0, 8)},
        {"cut in the header", whole.substr(0, 20)},
        {"cut in the pixel data", whole.substr(0, idat + 40)},
        {"cut at the end of the pixel data", whole.substr(0, idat + 4 + idatLength - 8)},
        {"bad checksum", corrupted},
        {"too wide", huge},
        {"not a picture", std::string(300, 'x')},
    };
    for (const auto& d : damaged) {
        const std::string path = m_folder.Path() + "damaged.png";
        WriteFile(path, d.bytes);
        EXPECT_TRUE(CPngImage(Wide(path)).IsEmpty()) << d.name;
        // A new object each round, so that an empty bgra shows this failed decode left no partial
        // pixels behind.
        PngPixels pixels;
        EXPECT_FALSE(DecodePngMemory(reinterpret_cast<const uint8_t*>(d.bytes.data()), d.bytes.size(), pixels))
            << d.name;
        EXPECT_TRUE(pixels.bgra.empty()) << d.name;
    }
    EXPECT_TRUE(CPngImage(Wide(m_folder.Path() + "missing.png")).IsEmpty());
}

TEST_F(PngFiles, SidesBeyondTheLimitAreRefused)
{
    const std::string path = m_folder.Path() + "wide.png";
    ASSERT_TRUE(RunCommand("convert -size 5000x1 xc:red " + path));
    EXPECT_TRUE(CPngImage(Wide(path)).IsEmpty());
    // The same path is overwritten with a picture at an accepted width. Together the two checks
    // place the limit at 4096 or above and below 5000.
    ASSERT_TRUE(RunCommand("convert -size 4096x2 xc:red " + path));
    EXPECT_FALSE(CPngImage(Wide(path)).IsEmpty());
}
