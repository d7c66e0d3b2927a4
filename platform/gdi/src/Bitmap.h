// A bitmap's pixels: 32-bit (drawable), or 1/8/16/24-bit (sources only).
// Rows may be stored bottom-up, as in a DIB with a positive height.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "GdiObject.h"

namespace jux::gdi {

class Bitmap : public GdiObject {
public:
    // Bits are zero-filled; `palette` entries are 0x00RRGGBB.
    static std::shared_ptr<Bitmap> Make(int width, int height, int bitsPerPixel, bool bottomUp, bool dib,
                                        int strideAlign = 4);

    Bitmap() : GdiObject(ObjectKind::Bitmap) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bpp; }
    int StrideBytes() const { return m_stride; }
    bool IsDib() const { return m_dib; }
    bool IsBottomUp() const { return m_bottomUp; }
    uint8_t* Bits() { return m_bits.get(); }
    std::vector<uint32_t>& Palette() { return m_palette; }
    BITMAPINFOHEADER& Header() { return m_header; }

    uint8_t* Row(int y) { return m_bits.get() + static_cast<size_t>(m_bottomUp ? m_height - 1 - y : y) * m_stride; }
    uint32_t* Row32(int y) { return reinterpret_cast<uint32_t*>(Row(y)); }

    // Converts n pixels of row y from x on into `out`. Monochrome bitmaps
    // without a palette use `zero` and `one` for their two values.
    void ReadRow(int y, int x, int n, uint32_t* out, uint32_t zero, uint32_t one);
    // 16-bit masks (BI_BITFIELDS); 5-5-5 by default.
    void SetMasks(uint32_t r, uint32_t g, uint32_t b) { m_masks[0] = r, m_masks[1] = g, m_masks[2] = b; }

private:
    int m_width = 0;
    int m_height = 0;
    int m_bpp = 32;
    int m_stride = 0;
    bool m_bottomUp = false;
    bool m_dib = false;
    struct FreeBits {
        void operator()(uint8_t* bits) const { std::free(bits); }
    };
    // Zeroed by calloc: a large block comes as fresh zero pages that are
    // first touched when painted, not cleared beforehand.
    std::unique_ptr<uint8_t[], FreeBits> m_bits;
    std::vector<uint32_t> m_palette;
    uint32_t m_masks[3] = {0x7C00, 0x03E0, 0x001F};
    BITMAPINFOHEADER m_header{};
};

}  // namespace jux::gdi
