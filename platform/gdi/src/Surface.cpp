// DCs over display surfaces, the screen's density and PNG snapshots.
#include <jux/Surface.h>

#include <cstdio>
#include <vector>

#include <png.h>

#include "DeviceContext.h"
#include "Stock.h"

namespace jux {

HDC CreateSurfaceDC(Surface* surface, POINT origin, const RECT& clip) {
    if (!surface) return nullptr;
    gdi::GdiGuard guard(gdi::GdiLock());
    auto dc = std::make_shared<gdi::DeviceContext>();
    dc->SetSurface(surface, origin, clip);
    // The table's reference keeps the DC alive once the local pointer is gone.
    return gdi::AddAs<HDC>(dc);
}

void SetSurfaceDCGeometry(HDC handle, POINT origin, const RECT& clip) {
    gdi::GdiGuard guard(gdi::GdiLock());
    // Unknown handles and DCs that don't draw on a surface are silently ignored.
    if (gdi::DeviceContext* dc = gdi::FindDc(handle))
        if (dc->IsSurface()) dc->SetGeometry(origin, clip);
}

void SetScreenDpi(int dpi) {
    // Zero and negative values are ignored and the earlier density stays in force.
    if (dpi > 0) gdi::SetScreenDpiValue(dpi);
}

int GetScreenDpi() { return gdi::ScreenDpi(); }

void SetScreenSize(int width, int height) {
    if (width > 0 && height > 0) gdi::SetScreenSizeValue(width, height);
}

bool SaveSurfacePng(const Surface& surface, const char* path) {
    if (!surface.pixels || surface.width <= 0 || surface.height <= 0 || !path) return false;
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Made before setjmp, so an error jump doesn't pass over its construction and the buffer is
    // still freed on return.
    std::vector<png_byte> row(static_cast<size_t>(surface.width) * 3);
    // Volatile because it changes after setjmp and is read after a possible jump back, when a
    // plain local could be indeterminate.
    volatile bool ok = false;
    // libpng reports errors by jumping back here; setjmp then returns non-zero, and control goes
    // on to the cleanup with ok still false.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, surface.width, surface.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < surface.height; ++y) {
            // The stride counts pixels, not bytes, because `pixels` points to 32-bit values.
            const uint32_t* src = surface.pixels + static_cast<ptrdiff_t>(y) * surface.stride;
            for (int x = 0; x < surface.width; ++x) {
                row[x * 3] = static_cast<png_byte>(src[x] >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(src[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose comes first so that the file is closed even after an error; it also flushes, so a
    // late write error shows here.
    return std::fclose(file) == 0 && ok;
}

}  // namespace jux
