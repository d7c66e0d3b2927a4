// Pixel values: 0xAARRGGBB in a uint32_t (BGRA bytes in memory).
#pragma once

#include <cstdint>

#include <wintypes.h>

namespace jux::gdi {

constexpr uint32_t kOpaque = 0xFF000000u;

inline uint32_t ToPixel(COLORREF c) {
    return kOpaque | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF ToColorRef(uint32_t p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}
// a * b / 255, rounded to nearest.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}
// Mixes `src` over `dst` with coverage `a` (0..255); the result is opaque.
inline uint32_t Mix(uint32_t dst, uint32_t src, uint32_t a) {
    uint32_t inv = 255 - a;
    uint32_t r = Mul255((src >> 16) & 0xFF, a) + Mul255((dst >> 16) & 0xFF, inv);
    uint32_t g = Mul255((src >> 8) & 0xFF, a) + Mul255((dst >> 8) & 0xFF, inv);
    uint32_t b = Mul255(src & 0xFF, a) + Mul255(dst & 0xFF, inv);
    return kOpaque | (r << 16) | (g << 8) | b;
}

}  // namespace jux::gdi
