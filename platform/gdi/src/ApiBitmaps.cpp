// Bitmaps: screen-compatible bitmaps, plain bitmaps and DIB sections.
#include <cstring>

#include "DeviceContext.h"
#include "Pixel.h"

using namespace jux::gdi;

namespace jux::gdi {

// A DIB of the layout `info` describes (bits zeroed, palette filled).
std::shared_ptr<Bitmap> BitmapFromInfo(const BITMAPINFO* info, UINT usage, bool& ok) {
    ok = false;
    if (!info) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes > 1 || h.biHeight == 0 || h.biWidth <= 0) return nullptr;
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
        return nullptr;
    if (usage != DIB_RGB_COLORS) return nullptr;
    auto bitmap = Bitmap::Make(h.biWidth, std::abs(h.biHeight), h.biBitCount, h.biHeight > 0, true);
    if (!bitmap) return nullptr;
    const auto* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (h.biBitCount <= 8) {
        size_t entries = h.biClrUsed ? std::min<size_t>(h.biClrUsed, size_t{1} << h.biBitCount)
                                     : size_t{1} << h.biBitCount;
        auto& palette = bitmap->Palette();
        for (size_t i = 0; i < entries; ++i) {
            RGBQUAD q;
            std::memcpy(&q, table + i * 4, 4);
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
    if (bits) std::memcpy(bitmap->Bits(), bits, static_cast<size_t>(bitmap->StrideBytes()) * height);
    if (bitsPerPixel == 8 || bitsPerPixel == 4) {
        auto& palette = bitmap->Palette();
        for (size_t i = 0; i < palette.size(); ++i) {
            uint32_t v = static_cast<uint32_t>(i * 255 / (palette.size() - 1));
            palette[i] = (v << 16) | (v << 8) | v;
        }
    }
    return AddAs<HBITMAP>(bitmap);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
    if (bits) *bits = nullptr;
    if (section) return nullptr;  // file mappings are not supported
    bool ok = false;
    auto bitmap = BitmapFromInfo(info, usage, ok);
    if (!bitmap) return nullptr;
    if (bits) *bits = bitmap->Bits();
    return AddAs<HBITMAP>(bitmap);
}

UINT GetDIBColorTable(HDC handle, UINT start, UINT count, RGBQUAD* colors) {
    GdiGuard guard(GdiLock());
    DeviceContext* dc = FindDc(handle);
    Bitmap* b = dc ? dc->SourceBitmap() : nullptr;
    if (!b || !b->IsDib() || !colors) return 0;
    auto& palette = b->Palette();
    UINT n = 0;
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
    for (; n < count && start + n < palette.size(); ++n)
        palette[start + n] = (uint32_t{colors[n].rgbRed} << 16) | (uint32_t{colors[n].rgbGreen} << 8) | colors[n].rgbBlue;
    return n;
}
