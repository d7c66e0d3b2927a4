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
// Mixes `src` over `dst` with coverage `a` (0..255), each channel rounded to
// nearest: (s * a + d * (255 - a)) / 255. The result is opaque. Red and blue
// are worked on together in one word.
inline uint32_t Mix(uint32_t dst, uint32_t src, uint32_t a) {
    uint32_t inv = 255 - a;
    uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * inv + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t g = (src & 0x00FF00u) * a + (dst & 0x00FF00u) * inv + 0x008000u;
    g = ((g + ((g >> 8) & 0x00FF00u)) >> 8) & 0x00FF00u;
    return kOpaque | rb | g;
}

}  // namespace jux::gdi
