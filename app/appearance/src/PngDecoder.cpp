/*
 * Decodes a PNG from a file or a memory block through libpng into rows of blue, green, red and
 * alpha bytes. The two entry points differ only in the source they attach; DecodeWith creates and
 * destroys the libpng structures around the shared work. ReadImage sets the jump target, the
 * limits and the conversions before it reads rows, and the colours are multiplied by alpha last.
 * On failure the output is left empty.
 */
#include "PngDecoder.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

namespace {

struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

[[noreturn]] void OnError(png_structp png, png_const_charp)
{
    // libpng does not allow an error handler to return; the jump lands at the setjmp in ReadImage,
    // which then gives false.
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* stream = static_cast<MemoryStream*>(png_get_io_ptr(png));
    // offset stays within size, so the subtraction cannot wrap, whereas offset + length could
    // overflow.
    if (!stream || length > stream->size - stream->offset)
        png_error(png, "read past the end");
    std::memcpy(out, stream->data + stream->offset, length);
    stream->offset += length;
}

void Premultiply(std::vector<uint8_t>& bgra)
{
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
        const unsigned a = bgra[i + 3];
        if (a == 255)
            continue;
        // Rounds down: colour 200 at alpha 128 gives 25600 / 255 = 100. The alpha byte itself
        // stays.
        for (size_t c = 0; c < 3; ++c)
            bgra[i + c] = static_cast<uint8_t>(bgra[i + c] * a / 255);
    }
}

// The pixels and row pointers live in `out` and `rows`, which the caller
// owns, so nothing here needs unwinding when libpng jumps back.
bool ReadImage(png_structp png, png_infop info, PngPixels& out, std::vector<png_bytep>& rows, uint64_t maxPixels)
{
    // Has to come before the libpng calls below, as their errors jump back to this point.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, PngPixels::MaxSide, PngPixels::MaxSide);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    // The product is taken in 64 bits, and the test runs before the pixel buffer is allocated.
    if (width == 0 || height == 0 || width > PngPixels::MaxSide || height > PngPixels::MaxSide ||
        static_cast<uint64_t>(width) * height > maxPixels)
        return false;

    // Palette, low-depth grey and tRNS to 8-bit channels with alpha.
    png_set_expand(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // png_set_expand already turns a tRNS entry into alpha, so opaque alpha is added only where
    // the picture has neither.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below lie width * 4 bytes apart; a longer row would run into the next one
    // or past the buffer.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4 || png_get_channels(png, info) != 4 ||
        png_get_bit_depth(png, info) != 8)
        return false;

    out.width = width;
    out.height = height;
    out.bgra.assign(static_cast<size_t>(width) * height * 4, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = out.bgra.data() + static_cast<size_t>(y) * width * 4;
    // Reads every pass of an interlaced picture into the same rows, so bgra must not be resized
    // once the pointers are taken.
    png_read_image(png, rows.data());
    return true;
}

bool Decode(png_structp png, png_infop info, PngPixels& out, uint64_t maxPixels)
{
    std::vector<png_bytep> rows;
    bool ok = ReadImage(png, info, out, rows, maxPixels);
    if (!ok) {
        // Throws away rows that were read before the error.
        out = PngPixels();
        return false;
    }
    Premultiply(out.bgra);
    return true;
}

template <class Attach>
bool DecodeWith(PngPixels& out, uint64_t maxPixels, Attach attach)
{
    out = PngPixels();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    attach(png);
    bool ok = Decode(png, info, out, maxPixels);
    // Reached after failures too, because ReadImage turns libpng's jumps into an ordinary false.
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

}  // namespace

bool DecodePngFile(std::FILE* file, PngPixels& out, uint64_t maxPixels)
{
    if (!file)
        return false;
    return DecodeWith(out, maxPixels, [file](png_structp png) { png_init_io(png, file); });
}

bool DecodePngMemory(const uint8_t* data, size_t size, PngPixels& out, uint64_t maxPixels)
{
    if (!data)
        return false;
    MemoryStream stream{data, size, 0};
    return DecodeWith(out, maxPixels, [&stream](png_structp png) { png_set_read_fn(png, &stream, ReadFromMemory); });
}
