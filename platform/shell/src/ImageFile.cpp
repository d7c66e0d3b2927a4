/*
 * Picks a decoder by the first bytes of a file, decodes into rows of 0xAARRGGBB words and turns
 * those into a premultiplied bitmap. The PNG and GIF paths each check the picture's sides before
 * sizing the pixel buffer and meet in one last step, which alone fills the result. A failed load
 * therefore leaves the caller's Picture as it was.
 */
#include "ImageFile.h"

#include "jux/ImageLists.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace jux::shell {

namespace {

// Longest side accepted, so a pixel buffer takes at most 2048 * 2048 * 4 bytes, or 16 MiB.
constexpr int kMaxSide = 2048;

bool MakeBitmap(const std::vector<uint32_t>& argb, int w, int h, Picture& out) {
    uint32_t* px = nullptr;
    HBITMAP bmp = CreateArgbBitmap(w, h, &px);
    if (!bmp) {
        return false;
    }
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t p = argb[i], a = p >> 24;
        // Adding 127 rounds to nearest: c = 200 with a = 128 gives 25727 / 255 = 100.
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        px[i] = (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
    }
    out = Picture{bmp, w, h};
    return true;
}

bool LoadPng(const std::string& path, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian word
    std::vector<uint32_t> argb(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return MakeBitmap(argb, static_cast<int>(image.width), static_cast<int>(image.height), out);
}

bool LoadGif(const std::string& path, Picture& out) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        return false;
    }
    bool ok = false;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && gif->SWidth > 0 && gif->SHeight > 0 &&
        gif->SWidth <= kMaxSide && gif->SHeight <= kMaxSide) {
        const SavedImage& frame = gif->SavedImages[0];
        const GifImageDesc& d = frame.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock gcb{};
        // A frame without a graphics control extension has no transparent index.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, 0, &gcb);
        int w = gif->SWidth, h = gif->SHeight;
        // Starts fully transparent, since the first frame may cover only part of the GIF's screen.
        std::vector<uint32_t> argb(static_cast<size_t>(w) * h, 0);
        if (map && frame.RasterBits) {
            for (int y = 0; y < d.Height; ++y) {
                for (int x = 0; x < d.Width; ++x) {
                    int cx = d.Left + x, cy = d.Top + y;
                    // A frame may also reach past the screen; the pixels outside are dropped.
                    if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
                    int index = frame.RasterBits[static_cast<size_t>(y) * d.Width + x];
                    // Skipped pixels stay 0: the transparent index, and indexes the colour map
                    // does not have.
                    if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[index];
                    argb[static_cast<size_t>(cy) * w + cx] =
                        0xFF000000u | (static_cast<uint32_t>(c.Red) << 16) | (static_cast<uint32_t>(c.Green) << 8) | c.Blue;
                }
            }
            ok = MakeBitmap(argb, w, h, out);
        }
    }
    DGifCloseFile(gif, &error);
    return ok;
}

}  // namespace

bool LoadPicture(const std::string& path, Picture& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    unsigned char magic[8] = {};
    size_t n = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    if (n >= 8 && png_sig_cmp(magic, 0, 8) == 0) {
        return LoadPng(path, out);
    }
    // Four bytes match both GIF87a and GIF89a; a full six-byte header must still be present.
    if (n >= 6 && std::memcmp(magic, "GIF8", 4) == 0) {
        return LoadGif(path, out);
    }
    return false;
}

}  // namespace jux::shell
