// GIFs made by gifsicle and ImageMagick decode to the frames giflib reports.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CGifImage.h"

namespace {

namespace fs = std::filesystem;

// The tests share one work folder for the whole suite, so files made by one test can still be
// there for a later one. The process id in its name keeps parallel runs apart.
class GifReference : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = fs::temp_directory_path() / ("jux_gif_" + std::to_string(getpid()));
        fs::create_directories(s_dir);
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    // Runs a shell command in the work folder; false when it failed.
    static bool Make(const std::string& command) {
        return std::system(("cd '" + s_dir.string() + "' && " + command + " 2>/dev/null").c_str()) == 0;
    }

    static void Compare(const std::string& name) {
        SCOPED_TRACE(name);
        const std::string path = (s_dir / name).string();
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        ASSERT_NE(gif, nullptr);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        CGifImage image;
        // The counts must match before the loop, which uses the same index for both decoders.
        ASSERT_EQ(LoadGif(image, path.c_str()), gif->ImageCount);
        EXPECT_EQ(image.width, gif->SWidth);
        EXPECT_EQ(image.height, gif->SHeight);
        for (int i = 0; i < gif->ImageCount; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const SavedImage& ref = gif->SavedImages[i];
            const CGifFrame& f = *image.GetFrame(i);
            // Size mismatches stop the comparison here, since the pixel loop below indexes
            // giflib's raster with this frame's width and height.
            ASSERT_EQ(f.width, ref.ImageDesc.Width);
            ASSERT_EQ(f.height, ref.ImageDesc.Height);
            EXPECT_EQ(f.left, ref.ImageDesc.Left);
            EXPECT_EQ(f.top, ref.ImageDesc.Top);
            // A frame without a control block has to compare as transparent -1, delay 0 and
            // disposal 0.
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
            DGifSavedExtensionToGCB(gif, i, &gcb);
            EXPECT_EQ(f.transparent, gcb.TransparentColor);
            EXPECT_EQ(f.delay, gcb.DelayTime * 10);
            EXPECT_EQ(f.disposal, gcb.DisposalMode);
            // A local colour map takes precedence over the global one, as in the GIF format.
            const ColorMapObject* map = ref.ImageDesc.ColorMap ? ref.ImageDesc.ColorMap : gif->SColorMap;
            ASSERT_NE(map, nullptr);
            ASSERT_EQ(f.GetPaletteSize(), map->ColorCount);
            for (int c = 0; c < map->ColorCount; ++c) {
                // The decoder replaces this entry with the key colour, so giflib's value no longer
                // applies. Only blue is compared, found in bits 16 to 23 of the key.
                if (c == f.transparent) {
                    EXPECT_EQ(f.palette[c].rgbBlue, f.keyColor >> 16);
                    continue;
                }
                EXPECT_EQ(f.palette[c].rgbRed, map->Colors[c].Red) << c;
                EXPECT_EQ(f.palette[c].rgbGreen, map->Colors[c].Green) << c;
                EXPECT_EQ(f.palette[c].rgbBlue, map->Colors[c].Blue) << c;
            }
            // Mismatches are counted so that a bad frame gives one failure instead of one per
            // pixel. Our rows are padded to stride, while giflib's are packed.
            int wrong = 0;
            for (int y = 0; y < f.height; ++y) {
                for (int x = 0; x < f.width; ++x) {
                    wrong += f.pixels[y * f.stride + x] != ref.RasterBits[y * f.width + x];
                }
            }
            EXPECT_EQ(wrong, 0);
        }
        DGifCloseFile(gif, &error);
    }

    static fs::path s_dir;
};

fs::path GifReference::s_dir;

TEST_F(GifReference, InterlacedOddWidth) {
    // An odd width needs row padding, and 23 rows split unevenly over the four passes: 3, 3, 6 and
    // 11.
    ASSERT_TRUE(Make("convert -size 37x23 gradient:red-blue -colors 16 -interlace GIF interlaced.gif"));
    Compare("interlaced.gif");
    ASSERT_TRUE(Make("gifsicle -i interlaced.gif > interlaced2.gif"));
    Compare("interlaced2.gif");
}

TEST_F(GifReference, LocalPalettesDelaysAndDisposal) {
    // The two gradients have different colours, and the frames differ in delay and disposal, so
    // values carried from one frame to the other would show.
    ASSERT_TRUE(Make("convert -size 12x9 gradient:red-yellow -colors 8 a.gif && "
                     "convert -size 12x9 gradient:blue-green -colors 8 b.gif && "
                     "convert -delay 5 -dispose previous a.gif -delay 9 -dispose background b.gif local.gif"));
    Compare("local.gif");
}

TEST_F(GifReference, TransparencyAndOptimizedSubframes) {
    // Optimizing at -O2 lets gifsicle store just the changed area of a frame, which exercises
    // offsets and sizes smaller than the screen.
    ASSERT_TRUE(Make("convert -size 16x16 xc:none -fill red -draw 'circle 8,8 8,3' t1.gif && "
                     "convert -size 16x16 xc:none -fill blue -draw 'rectangle 2,2 9,6' t2.gif && "
                     "convert -size 16x16 xc:none -fill blue -draw 'rectangle 4,3 11,9' t3.gif && "
                     "gifsicle -O2 -d 7 -D 1 t1.gif -D 3 t2.gif -D 2 t3.gif > trans.gif"));
    Compare("trans.gif");
    // This uses a.gif and b.gif from the palette test when they exist. If this test runs alone,
    // the first command fails and the fallback makes its own a.gif.
    ASSERT_TRUE(Make("gifsicle -t 1 -D 2 -d 3 a.gif b.gif > trans2.gif || "
                     "(convert -size 12x9 gradient:red-yellow -colors 8 a.gif && "
                     "gifsicle -t 1 -D 2 -d 3 a.gif > trans2.gif)"));
    Compare("trans2.gif");
}

TEST_F(GifReference, FullCodeTables) {
    // Random pixels seldom repeat, so 33127 of them give enough new strings to fill the 4096-entry
    // table.
    ASSERT_TRUE(Make("convert -size 211x157 xc: +noise Random -colors 256 noise.gif"));
    Compare("noise.gif");
    ASSERT_TRUE(Make("gifsicle --careful noise.gif > noise2.gif"));
    Compare("noise2.gif");
    // Two colours need one bit, yet GIF codes start from size 2, so palette depth and code size
    // differ here.
    ASSERT_TRUE(Make("convert -size 64x64 xc: +noise Random -colors 2 twocolour.gif"));
    Compare("twocolour.gif");
}

}  // namespace
