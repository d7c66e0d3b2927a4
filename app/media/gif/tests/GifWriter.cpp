/*
 * Builds GIF files byte by byte for the tests. LzwWriter packs codes into a bit stream, whose
 * bytes go into a GifImageSpec; GifWriter writes the file header once and appends each image.
 * Values are not validated, which lets tests produce broken files on purpose.
 */
#include "GifWriter.h"

LzwWriter::LzwWriter(int minCodeSize) : m_min(minCodeSize), m_width(minCodeSize + 1), m_next(Clear() + 2) {}

void LzwWriter::Code(int code) {
    // Codes are packed low bits first. Fewer than 8 bits remain from the previous call, so the
    // accumulator holds 19 at most.
    m_acc |= static_cast<uint64_t>(code) << m_bits;
    m_bits += m_width;
    while (m_bits >= 8) {
        m_bytes.push_back(static_cast<uint8_t>(m_acc));
        m_acc >>= 8;
        m_bits -= 8;
    }
    if (code == Clear()) {
        m_width = m_min + 1;
        m_next = Clear() + 2;
        m_afterClear = true;
        return;
    }
    // Counts the entries a decoder adds: one per code, except for the first after a clear. Both
    // sides must widen at the same code; at minimum size 2 that is when the count reaches 8.
    if (!m_afterClear && m_next < 4096) {
        ++m_next;
        if (m_next == (1 << m_width) && m_width < 12) {
            ++m_width;
        }
    }
    m_afterClear = false;
}

void LzwWriter::Roots(const std::vector<uint8_t>& pixels) {
    Code(Clear());
    for (uint8_t p : pixels) {
        Code(p);
    }
    Code(End());
}

std::vector<uint8_t> LzwWriter::Finish() {
    // The last partial byte is padded with zero bits.
    if (m_bits > 0) {
        m_bytes.push_back(static_cast<uint8_t>(m_acc));
        m_acc = 0;
        m_bits = 0;
    }
    return m_bytes;
}

namespace {
void Word(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Gives the smallest power of two that holds the entries, at least 2: for 3 colours the result is
// 2, meaning 4 slots.
int Exponent(size_t entries) {
    int bits = 1;
    while ((1u << bits) < entries) {
        ++bits;
    }
    return bits;
}
}  // namespace

void GifWriter::Palette(std::vector<uint8_t>& out, const std::vector<uint32_t>& palette) {
    const size_t n = 1u << Exponent(palette.size());
    for (size_t i = 0; i < n; ++i) {
        // Unused slots are filled with black, because the file can only state power-of-two sizes.
        const uint32_t c = i < palette.size() ? palette[i] : 0;
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
    }
}

GifWriter::GifWriter(int width, int height, std::vector<uint32_t> globalPalette) {
    const std::string sig = "GIF89a";
    m_bytes.assign(sig.begin(), sig.end());
    Word(m_bytes, width);
    Word(m_bytes, height);
    // The size field holds the exponent less one, so 3 colours give 0x81.
    m_bytes.push_back(globalPalette.empty() ? 0 : static_cast<uint8_t>(0x80 | (Exponent(globalPalette.size()) - 1)));
    m_bytes.push_back(0);
    m_bytes.push_back(0);
    if (!globalPalette.empty()) {
        Palette(m_bytes, globalPalette);
    }
}

void GifWriter::Add(const GifImageSpec& image) {
    if (image.control) {
        // Disposal sits above bit 1 and bit 0 flags transparency: disposal 2 with a transparent
        // index gives 9.
        const int packed = (image.disposal << 2) | (image.transparent >= 0 ? 1 : 0);
        m_bytes.insert(m_bytes.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(packed)});
        Word(m_bytes, image.delay);
        m_bytes.push_back(static_cast<uint8_t>(image.transparent >= 0 ? image.transparent : 0));
        m_bytes.push_back(0);
    }
    m_bytes.push_back(0x2C);
    Word(m_bytes, image.left);
    Word(m_bytes, image.top);
    Word(m_bytes, image.width);
    Word(m_bytes, image.height);
    int packed = image.interlaced ? 0x40 : 0;
    if (!image.localPalette.empty()) {
        packed |= 0x80 | (Exponent(image.localPalette.size()) - 1);
    }
    m_bytes.push_back(static_cast<uint8_t>(packed));
    if (!image.localPalette.empty()) {
        Palette(m_bytes, image.localPalette);
    }
    m_bytes.push_back(static_cast<uint8_t>(image.minCodeSize));
    // Data goes out in blocks of up to 255 bytes, each after its length: 600 bytes become 255, 255
    // and 90. The zero after the loop ends the list.
    for (size_t i = 0; i < image.codes.size(); i += 255) {
        const size_t n = image.codes.size() - i < 255 ? image.codes.size() - i : 255;
        m_bytes.push_back(static_cast<uint8_t>(n));
        m_bytes.insert(m_bytes.end(), image.codes.begin() + static_cast<long>(i),
                       image.codes.begin() + static_cast<long>(i + n));
    }
    m_bytes.push_back(0);
}

std::vector<uint8_t> GifWriter::Bytes() const {
    // The trailer goes on a copy, so more images can be added afterwards.
    std::vector<uint8_t> out = m_bytes;
    out.push_back(0x3B);
    return out;
}
