/*
 * Works out where a device context draws and which rectangles it may write. The setters store
 * their values and mark the state dirty; the next GetTarget() or Clip() runs Rebuild(), which
 * derives target and clip list together so that they agree. A surface takes precedence over a
 * selected bitmap. Code that edits State() directly must call Invalidate(), or the old target and
 * clip stay in use.
 */
#include "DeviceContext.h"

#include <algorithm>
#include <atomic>

#include "Stock.h"

namespace jux::gdi {

namespace {
std::atomic<int> g_screenDpi{96};
std::atomic<int> g_screenWidth{480};
std::atomic<int> g_screenHeight{640};
}  // namespace

int ScreenDpi() { return g_screenDpi.load(); }
void SetScreenDpiValue(int dpi) { g_screenDpi = dpi; }
SIZE ScreenSize() { return {g_screenWidth.load(), g_screenHeight.load()}; }
void SetScreenSizeValue(int width, int height) {
    g_screenWidth = width;
    g_screenHeight = height;
}

DeviceContext::DeviceContext() : GdiObject(ObjectKind::Dc) {
    m_state.pen = Stock<Pen>(BLACK_PEN);
    m_state.brush = Stock<Brush>(WHITE_BRUSH);
    m_state.font = Stock<Font>(SYSTEM_FONT);
    // Read once: a later SetScreenDpiValue() does not change Dpi() of an existing DC.
    m_dpi = ScreenDpi();
}

void DeviceContext::SetSurface(Surface* surface, POINT origin, const RECT& clip) {
    m_surface = surface;
    SetGeometry(origin, clip);
}

void DeviceContext::SetGeometry(POINT origin, const RECT& clip) {
    m_origin = origin;
    m_surfaceClip = clip;
    m_dirty = true;
}

void DeviceContext::SetBitmap(std::shared_ptr<Bitmap> bitmap) {
    m_state.bitmap = std::move(bitmap);
    m_dirty = true;
}

FontFace* DeviceContext::Face() { return m_state.font ? m_state.font->Face() : nullptr; }

// Subtracts the surface origin to get from target to device coordinates: a clip from 100 to 300
// with origin 100 gives 0 to 200.
RECT DeviceContext::DeviceBounds() const {
    if (m_surface) {
        RECT r = RectAnd(m_surfaceClip, {0, 0, m_surface->width, m_surface->height});
        return {r.left - m_origin.x, r.top - m_origin.y, r.right - m_origin.x, r.bottom - m_origin.y};
    }
    if (m_state.bitmap) return {0, 0, m_state.bitmap->Width(), m_state.bitmap->Height()};
    return {0, 0, 1, 1};
}

void DeviceContext::Rebuild() {
    m_dirty = false;
    m_target = Target{};
    RECT bounds{0, 0, 0, 0};
    if (m_surface) {
        const Surface& s = *m_surface;
        if (s.pixels && s.width > 0 && s.height > 0 && s.stride >= s.width) {
            m_target.top = m_surface->pixels;
            m_target.stride = m_surface->stride;
            m_target.width = m_surface->width;
            m_target.height = m_surface->height;
            bounds = RectAnd(m_surfaceClip, {0, 0, m_target.width, m_target.height});
        }
    } else if (m_state.bitmap && m_state.bitmap->BitsPerPixel() == 32) {
        Bitmap& b = *m_state.bitmap;
        m_target.width = b.Width();
        m_target.height = b.Height();
        m_target.top = b.Row32(0);
        // Strides count pixels, not bytes: a bottom-up bitmap with 400-byte rows gets -100, so
        // Row(1) lies 100 pixels before row 0.
        m_target.stride = b.IsBottomUp() ? -(b.StrideBytes() / 4) : b.StrideBytes() / 4;
        bounds = {0, 0, b.Width(), b.Height()};
    }
    if (m_target.width == 0) {
        m_clip = RectList();
        return;
    }
    if (m_state.clip) {
        m_clip = *m_state.clip;
        // The copy is shifted first because `bounds` is in target coordinates; the stored clip
        // stays in device coordinates.
        m_clip.Offset(m_origin.x, m_origin.y);
        m_clip.Intersect(bounds);
    } else {
        m_clip = RectList(bounds);
    }
}

const Target& DeviceContext::GetTarget() {
    if (m_dirty) Rebuild();
    return m_target;
}

const RectList& DeviceContext::Clip() {
    if (m_dirty) Rebuild();
    return m_clip;
}

DeviceContext* FindDc(HDC dc) { return Find<DeviceContext>(dc, ObjectKind::Dc); }

}  // namespace jux::gdi
