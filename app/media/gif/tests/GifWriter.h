// Builds GIF files code by code, so tests can say exactly what the decoder meets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Packs LZW codes least-significant bit first, following the code width the
// decoder will use.
class LzwWriter {
public:
    explicit LzwWriter(int minCodeSize);
    int Clear() const { return 1 << m_min; }
    int End() const { return Clear() + 1; }
    int Next() const { return m_next; }
    int Width() const { return m_width; }
    void Code(int code);
    // Every pixel as its own root code, then the end code.
    void Roots(const std::vector<uint8_t>& pixels);
    std::vector<uint8_t> Finish();

private:
    int m_min;
    int m_width;
    int m_next;
    bool m_afterClear = true;
    uint64_t m_acc = 0;
    int m_bits = 0;
    std::vector<uint8_t> m_bytes;
};

struct GifImageSpec {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<uint32_t> localPalette;  // 0xRRGGBB; empty: none
    int minCodeSize = 8;
    std::vector<uint8_t> codes;          // packed LZW data
    bool control = false;
    int delay = 0, disposal = 0, transparent = -1;
};

class GifWriter {
public:
    GifWriter(int width, int height, std::vector<uint32_t> globalPalette = {});
    void Add(const GifImageSpec& image);
    std::vector<uint8_t> Bytes() const;  // with the trailer
    std::vector<uint8_t>& Raw() { return m_bytes; }

private:
    static void Palette(std::vector<uint8_t>& out, const std::vector<uint32_t>& palette);
    std::vector<uint8_t> m_bytes;
};
