// A device context: where it draws (a bitmap or a display surface), the
// selected objects and the drawing state, with a SaveDC stack.
//
// Coordinates: logical + viewport origin = device; device + surface origin =
// target (pixel of the bitmap or surface). The DC's own clip is kept in device
// coordinates; Clip() is the final list of target rectangles every write obeys.
// Used only under GdiLock().
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include <jux/Surface.h>

#include "Bitmap.h"
#include "Font.h"
#include "Objects.h"

namespace jux::gdi {

struct DcState {
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    std::shared_ptr<Bitmap> bitmap;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT brushOrigin{0, 0};
    POINT viewport{0, 0};
    POINT current{0, 0};
    std::optional<RectList> clip;  // device coordinates
};

// The pixels a DC writes to.
struct Target {
    uint32_t* top = nullptr;  // row 0
    ptrdiff_t stride = 0;     // in pixels, negative for bottom-up rows
    int width = 0;
    int height = 0;
    uint32_t* Row(int y) const { return top + stride * y; }
    uint32_t& At(int x, int y) const { return top[stride * y + x]; }
};

class DeviceContext : public GdiObject {
public:
    DeviceContext();

    DcState& State() { return m_state; }
    std::vector<DcState>& Saved() { return m_saved; }
    int Dpi() const { return m_dpi; }

    bool IsSurface() const { return m_surface != nullptr; }
    void SetSurface(Surface* surface, POINT origin, const RECT& clip);
    void SetGeometry(POINT origin, const RECT& clip);
    // Selecting a bitmap into a memory DC; null when it cannot be drawn into.
    void SetBitmap(std::shared_ptr<Bitmap> bitmap);

    // Where drawing goes; width 0 when nothing can be drawn.
    const Target& GetTarget();
    const RectList& Clip();
    // Call after any change of clip, viewport or selected bitmap.
    void Invalidate() { m_dirty = true; }

    // Logical to target coordinates.
    // Saturating, so that extreme coordinates cannot overflow.
    int Tx(int64_t x) const { return Saturate(x + m_state.viewport.x + m_origin.x); }
    int Ty(int64_t y) const { return Saturate(y + m_state.viewport.y + m_origin.y); }
    static int Saturate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(int64_t{1} << 29), int64_t{1} << 29)); }
    RECT ToTarget(const RECT& r) const { return {Tx(r.left), Ty(r.top), Tx(r.right), Ty(r.bottom)}; }
    POINT DeviceToTargetOffset() const { return m_origin; }
    // Bounds of the drawable area in device coordinates.
    RECT DeviceBounds() const;
    // The source reader for blits out of this DC.
    Bitmap* SourceBitmap() { return m_surface ? nullptr : m_state.bitmap.get(); }

    FontFace* Face();

private:
    void Rebuild();

    DcState m_state;
    std::vector<DcState> m_saved;
    Surface* m_surface = nullptr;
    POINT m_origin{0, 0};
    RECT m_surfaceClip{0, 0, 0, 0};
    int m_dpi = 96;
    bool m_dirty = true;
    Target m_target;
    RectList m_clip;
};

DeviceContext* FindDc(HDC dc);
int ScreenDpi();
SIZE ScreenSize();
void SetScreenDpiValue(int dpi);
void SetScreenSizeValue(int width, int height);

}  // namespace jux::gdi
