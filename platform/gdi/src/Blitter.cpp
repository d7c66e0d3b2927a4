/*
 * Lets copying code read 32-bit pixel rows in one way from a surface DC, a DC's bitmap or a bare
 * bitmap. The constructors record the source, its size and, for a DC, its coordinate offset. Read
 * neither adds that offset nor checks ranges, so callers pass source coordinates that lie inside.
 */
#include "Blitter.h"

namespace jux::gdi {

BlitSource::BlitSource(DeviceContext& src, uint32_t zero, uint32_t one) : m_zero(zero), m_one(one) {
    POINT offset = src.DeviceToTargetOffset();
    m_dx = src.State().viewport.x + offset.x;
    m_dy = src.State().viewport.y + offset.y;
    if (src.IsSurface()) {
        m_surface = src.GetTarget();
        m_width = m_surface.width;
        m_height = m_surface.height;
    } else if (Bitmap* b = src.SourceBitmap()) {
        m_bitmap = b;
        m_width = b->Width();
        m_height = b->Height();
    }
}

// Keeps only a pointer, so the bitmap must outlive this object.
BlitSource::BlitSource(Bitmap& bitmap, uint32_t zero, uint32_t one)
    : m_bitmap(&bitmap), m_width(bitmap.Width()), m_height(bitmap.Height()), m_zero(zero), m_one(one) {}

void BlitSource::Read(int y, int x, int n, uint32_t* out) {
    if (m_bitmap) {
        m_bitmap->ReadRow(y, x, n, out, m_zero, m_one);
        return;
    }
    const uint32_t* row = m_surface.Row(y) + x;
    for (int i = 0; i < n; ++i) out[i] = row[i];
}

}  // namespace jux::gdi
