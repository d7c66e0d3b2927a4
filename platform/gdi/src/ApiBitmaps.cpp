// Bitmaps: screen-compatible bitmaps, plain bitmaps and DIB sections.
#include <cstring>
#include <vector>

#include "DeviceContext.h"
#include "Pixel.h"

using namespace jux::gdi;

namespace jux::gdi {

// A DIB of the layout `info` describes (bits zeroed, palette filled).
std::shared_ptr<Bitmap> BitmapFromInfo(const BITMAPINFO* info, UINT usage, bool& ok) {
    // Stays false on every early return, so ok is true exactly when a bitmap is returned.
    ok = false;
    if (!info) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The known header sizes (plain, with masks, version 4 and 5).
    if (h.biSize != 40 && h.biSize != 52 && h.biSize != 56 && h.biSize != 108 && h.biSize != 124) return nullptr;
    // The sign of the height gives the row order: positive is bottom-up, negative top-down. Zero
    // has no meaning and is refused, while a plane count of 0 is let through.
    if (h.biPlanes > 1 || h.biHeight == 0 || h.biWidth <= 0) return nullptr;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
        return nullptr;
    if (usage != DIB_RGB_COLORS) return nullptr;
    auto bitmap = Bitmap::Make(h.biWidth, std::abs(h.biHeight), h.biBitCount, h.biHeight > 0, true);
    if (!bitmap) return nullptr;
    const auto* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (h.biBitCount <= 8) {
        // A biClrUsed of 0 means a full table. Larger values are cut to what the depth can index:
        // 300 at 4 bits becomes 16.
        size_t entries = h.biClrUsed ? std::min<size_t>(h.biClrUsed, size_t{1} << h.biBitCount)
                                     : size_t{1} << h.biBitCount;
        auto& palette = bitmap->Palette();
        for (size_t i = 0; i < entries; ++i) {
            RGBQUAD q;
            // Copied rather than cast, so the table needs no particular alignment.
            std::memcpy(&q, table + i * 4, 4);
            // Palette entries are 0x00RRGGBB, while an RGBQUAD stores blue first: the bytes 10 20
            // 30 00 become 0x302010.
            palette[i] = (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
        }
    } else if (h.biCompression == BI_BITFIELDS && h.biBitCount == 16) {
        uint32_t masks[3];
        std::memcpy(masks, table, sizeof(masks));
        bitmap->SetMasks(masks[0], masks[1], masks[2]);
    }
    bitmap->Header().biXPelsPerMeter = h.biXPelsPerMeter;
    bitmap->Header().biYPelsPerMeter = h.biYPelsPerMeter;
    bitmap->Header().biClrUsed = h.biClrUsed;
    ok = true;
    return bitmap;
}

}  // namespace jux::gdi

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    // If either side is zero, both become 1: 0 by 50 gives a 1 by 1 bitmap. The DC is ignored and
    // the depth is always 32 bits.
    if (width == 0 || height == 0) width = height = 1;
    auto bitmap = Bitmap::Make(width, height, 32, false, false);
    if (!bitmap) return nullptr;
    return AddAs<HBITMAP>(bitmap);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (planes != 1) return nullptr;
    // Plain bitmaps have rows padded to 16 bits, top-down.
    auto bitmap = Bitmap::Make(width, height, static_cast<int>(bitsPerPixel), false, false, 2);
    if (!bitmap) return nullptr;
    // The caller's buffer must use the same 16-bit row padding and cover all rows: at 8 bits, 3 by
    // 2 pixels take 4 * 2 = 8 bytes.
    if (bits) std::memcpy(bitmap->Bits(), bits, static_cast<size_t>(bitmap->StrideBytes()) * height);
    if (bitsPerPixel == 8 || bitsPerPixel == 4) {
        auto& palette = bitmap->Palette();
        for (size_t i = 0; i < palette.size(); ++i) {
            // These bitmaps come without a color table, so they get an even grey ramp. With 16
            // entries the step is 17, and index 5 becomes 85, or 0x555555.
            uint32_t v = static_cast<uint32_t>(i * 255 / (palette.size() - 1));
            palette[i] = (v << 16) | (v << 8) | v;
        }
    }
    return AddAs<HBITMAP>(bitmap);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    // Cleared first, so the caller finds null after any failure.
    if (bits) *bits = nullptr;
    if (section) return nullptr;  // file mappings are not supported
    bool ok = false;
    auto bitmap = BitmapFromInfo(info, usage, ok);
    if (!bitmap) return nullptr;
    // Points into the bitmap's own memory, so the caller draws straight into it and must not free
    // it or use it after the bitmap is gone.
    if (bits) *bits = bitmap->Bits();
    return AddAs<HBITMAP>(bitmap);
}

UINT GetDIBColorTable(HDC handle, UINT start, UINT count, RGBQUAD* colors) {
    // Held to the end, because the DC and the bitmap are used through raw pointers.
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    Bitmap* b = dc ? dc->SourceBitmap() : nullptr;
    // Works on the bitmap selected in the DC, and only if it is a DIB; otherwise no entries are
    // reported.
    if (!b || !b->IsDib() || !colors) return 0;
    auto& palette = b->Palette();
    UINT n = 0;
    // Stops at the end of the palette: start 250 and count 16 on 256 entries return 6.
    for (; n < count && start + n < palette.size(); ++n) {
        uint32_t p = palette[start + n];
        colors[n] = {static_cast<BYTE>(p), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p >> 16), 0};
    }
    return n;
}

UINT SetDIBColorTable(HDC handle, UINT start, UINT count, const RGBQUAD* colors) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    Bitmap* b = dc ? dc->SourceBitmap() : nullptr;
    if (!b || !b->IsDib() || !colors) return 0;
    auto& palette = b->Palette();
    UINT n = 0;
    // Entries beyond the palette's end are ignored, and the return value tells how many were
    // stored. The reserved byte of each color is dropped.
    for (; n < count && start + n < palette.size(); ++n)
        palette[start + n] = (uint32_t{colors[n].rgbRed} << 16) | (uint32_t{colors[n].rgbGreen} << 8) | colors[n].rgbBlue;
    return n;
}

int GetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    if (!info || usage != DIB_RGB_COLORS) return 0;
    GdiGuard guard(GdiLock());
    Bitmap* b = Find<Bitmap>(handle, ObjectKind::Bitmap);
    if (!b) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Without a buffer this is a query: it fills in the plain header and returns 1, not a line
    // count. The height is reported as positive, and no color table is written.
    if (!bits) {
        int bpp = b->BitsPerPixel();
        h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), b->Width(), b->Height(), 1, static_cast<WORD>(bpp), BI_RGB,
                             static_cast<DWORD>(b->StrideBytes() * b->Height()), 0, 0, 0, 0};
        return 1;
    }
    // Only uncompressed 24 and 32 bit output at the bitmap's full width is offered. Of the
    // requested height only the sign matters, as it picks the row order.
    if ((h.biBitCount != 32 && h.biBitCount != 24) || h.biCompression != BI_RGB || h.biWidth != b->Width()) return 0;
    int height = b->Height();
    bool bottomUp = h.biHeight > 0;
    int bpp = h.biBitCount;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits need 15 bytes and take 16.
    size_t stride = (static_cast<size_t>(b->Width()) * bpp / 8 + 3) & ~size_t{3};
    std::vector<uint32_t> row(b->Width());
    UINT done = 0;
    for (UINT i = 0; i < lines && start + i < static_cast<UINT>(height); ++i, ++done) {
        // Scan line numbers count from the bottom for bottom-up layouts.
        int scan = static_cast<int>(start + i);
        int y = bottomUp ? height - 1 - scan : scan;
        b->ReadRow(y, 0, b->Width(), row.data(), kOpaque, 0xFFFFFFFFu);
        // Counted from i, not from start, so the first requested line lands at the beginning of
        // the buffer, which must hold a full stride for each line copied.
        auto* out = static_cast<uint8_t*>(bits) + stride * i;
        if (bpp == 32) {
            std::memcpy(out, row.data(), row.size() * 4);
        } else {
            for (size_t x = 0; x < row.size(); ++x) {
                // Bytes go out as blue, green, red; the padding at the end of the row is left
                // untouched.
                out[x * 3] = static_cast<uint8_t>(row[x]);
                out[x * 3 + 1] = static_cast<uint8_t>(row[x] >> 8);
                out[x * 3 + 2] = static_cast<uint8_t>(row[x] >> 16);
            }
        }
    }
    // Fewer than asked for when the range runs past the last row, and 0 when start is already
    // beyond it.
    return static_cast<int>(done);
}
