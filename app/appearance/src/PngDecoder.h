// PNG decoding to 32-bit pixels with premultiplied alpha.
//
// Every colour type and depth is brought to 8-bit blue, green, red, alpha:
// grey and palette pictures are expanded, transparency entries become alpha,
// 16-bit channels are reduced to 8 bits, and pictures without alpha get 255.
// Damaged or oversized input gives false and never aborts: libpng's errors
// return through its jump buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct PngPixels {
    // Sides above this are refused.
    static constexpr uint32_t MaxSide = 4096;

    uint32_t width = 0;
    uint32_t height = 0;
    // Rows top-down, each pixel the bytes B, G, R, A with the colours
    // already multiplied by alpha: floor(c * a / 255) where a < 255.
    std::vector<uint8_t> bgra;
};

// maxPixels: pictures of more pixels are refused before their rows are read.
bool DecodePngFile(std::FILE* file, PngPixels& out, uint64_t maxPixels = UINT64_MAX);
bool DecodePngMemory(const uint8_t* data, size_t size, PngPixels& out, uint64_t maxPixels = UINT64_MAX);
