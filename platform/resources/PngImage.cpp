/*
 * Decodes a PNG held in memory into a new 32-bit bitmap that the caller must delete. libpng reads
 * the header first, so the size can be checked before the bitmap is created, and then writes the
 * pixels straight into the bitmap's own memory.
 */
#include "PngImage.h"

#include <png.h>

#include <cstring>

namespace jux::resources {

HBITMAP DecodePng(const unsigned char* data, size_t size, int* width, int* height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!data || !png_image_begin_read_from_memory(&image, data, size)) {
        return nullptr;
    }
    // The limit keeps the pixel buffer at 64 MiB or less: 4096 * 4096 * 4 bytes.
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_BGRA;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(image.width);
    // A negative height makes the rows run from the top down, the order in which libpng writes
    // them with a positive stride.
    info.bmiHeader.biHeight = -static_cast<LONG>(image.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        png_image_free(&image);
        return nullptr;
    }
    // This call releases libpng's read state itself, so only the bitmap is left to clean up on
    // failure.
    if (!png_image_finish_read(&image, nullptr, bits, static_cast<png_int_32>(image.width * 4), nullptr)) {
        DeleteObject(bitmap);
        return nullptr;
    }
    if (width) {
        *width = static_cast<int>(image.width);
    }
    if (height) {
        *height = static_cast<int>(image.height);
    }
    return bitmap;
}

}  // namespace jux::resources
