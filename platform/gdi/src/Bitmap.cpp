/*
 * Allocates pixel storage for bitmaps of 1 to 32 bits per pixel and converts stored rows to 32-bit
 * pixels. Make fixes the size, stride, palette length and header, and ReadRow relies on them when
 * it picks a decoder by depth. Palette entries start at zero, so they have to be filled in before
 * indexed pixels show their colours. ReadRow checks no ranges: callers must keep the row and the
 * pixel span inside the bitmap.
 */
#include "Bitmap.h"

#include <bit>
#include <cstdlib>

#include "Pixel.h"

namespace jux::gdi {

std::shared_ptr<Bitmap> Bitmap::Make(int width, int height, int bitsPerPixel, bool bottomUp, bool dib,
                                     int strideAlign) {
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return nullptr;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        return nullptr;
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->m_width = width;
    bitmap->m_height = height;
    bitmap->m_bpp = bitsPerPixel;
    bitmap->m_bottomUp = bottomUp;
    bitmap->m_dib = dib;
    int64_t rowBits = static_cast<int64_t>(width) * bitsPerPixel;
    int64_t alignBits = strideAlign * 8;
    // Rounds the row up to whole alignment units: 3 pixels of 24 bits are 72 bits, which with
    // 4-byte alignment takes 3 units, or 12 bytes.
    bitmap->m_stride = static_cast<int>((rowBits + alignBits - 1) / alignBits * strideAlign);
    size_t size = static_cast<size_t>(bitmap->m_stride) * height;
    if (size > (size_t{1} << 31)) return nullptr;
    bitmap->m_bits.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
    if (!bitmap->m_bits) return nullptr;
    // One entry for each value a pixel can hold, so the lookups in ReadRow stay in range.
    if (bitsPerPixel <= 8) bitmap->m_palette.assign(size_t{1} << bitsPerPixel, 0);
    auto& h = bitmap->m_header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    // A negative height marks rows stored from the top down.
    h.biHeight = bottomUp ? height : -height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitsPerPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(size);
    return bitmap;
}

namespace {
uint32_t Expand(uint32_t value, uint32_t mask) {
    // An empty mask would make the shift as wide as the type and the divisor zero.
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    uint32_t max = mask >> shift;
    // Scales the field to 0..255: with mask 0x03E0 the largest value is 31, so 16 becomes 131 and
    // 31 becomes 255.
    return ((value & mask) >> shift) * 255 / max;
}
}  // namespace

void Bitmap::ReadRow(int y, int x, int n, uint32_t* out, uint32_t zero, uint32_t one) {
    const uint8_t* row = Row(y);
    switch (m_bpp) {
    case 32: {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(row) + x;
        // The top byte is copied as stored, while the other depths force it to opaque.
        for (int i = 0; i < n; ++i) out[i] = p[i];
        break;
    }
    case 24:
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = row + (x + i) * 3;
            out[i] = kOpaque | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        }
        break;
    case 16:
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = row + (x + i) * 2;
            uint32_t v = p[0] | (uint32_t{p[1]} << 8);
            out[i] = kOpaque | (Expand(v, m_masks[0]) << 16) | (Expand(v, m_masks[1]) << 8) | Expand(v, m_masks[2]);
        }
        break;
    case 8:
        for (int i = 0; i < n; ++i) out[i] = kOpaque | m_palette[row[x + i]];
        break;
    case 4:
        for (int i = 0; i < n; ++i) {
            int c = x + i;
            out[i] = kOpaque | m_palette[(row[c >> 1] >> ((c & 1) ? 0 : 4)) & 0xF];
        }
        break;
    case 1:
        for (int i = 0; i < n; ++i) {
            int c = x + i;
            // The leftmost pixel is the highest bit: c = 10 reads byte 1, shifted right by 5.
            int bit = (row[c >> 3] >> (7 - (c & 7))) & 1;
            out[i] = m_dib ? kOpaque | m_palette[bit] : (bit ? one : zero);
        }
        break;
    }
}

}  // namespace jux::gdi
