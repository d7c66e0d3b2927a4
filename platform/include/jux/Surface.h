// Drawing onto pixel buffers that the display owns (the screen, a window's
// back buffer). Used by the windowing layer; the program itself draws through
// the device calls in wingdi.h.
#pragma once

#include <cstdint>

#include "../wintypes.h"

namespace jux {

// A 32-bit pixel buffer, each pixel 0xAARRGGBB in a uint32_t (BGRA bytes in
// memory, like a 32-bit DIB and SDL_PIXELFORMAT_ARGB8888), rows top-down.
// The buffer is owned by the caller and must outlive every DC drawing into it.
struct Surface {
    uint32_t* pixels;
    int width;
    int height;
    int stride;  // in pixels
};

// A DC drawing into `surface`, with logical (0,0) at `origin` (surface
// coordinates) and every pixel write clipped to `clip` (surface coordinates,
// also cut to the surface's bounds). Deleted with DeleteDC.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const RECT& clip);

// Changes origin and clip of such a DC (window moved or re-clipped). The DC's
// own clip region and viewport origin stay as set, relative to the new origin.
void SetSurfaceDCGeometry(HDC dc, POINT origin, const RECT& clip);

// Logical pixels per inch reported by GetDeviceCaps(LOGPIXELSX/Y) for new DCs;
// the display sets it (96 or 192). Safe from any thread.
void SetScreenDpi(int dpi);
int GetScreenDpi();

// Screen size in pixels reported by GetDeviceCaps(HORZRES/VERTRES); the
// display sets it (480 x 640 until then).
void SetScreenSize(int width, int height);

// Writes the surface as an RGB PNG (alpha ignored). False on any error.
bool SaveSurfacePng(const Surface& surface, const char* path);

}  // namespace jux
