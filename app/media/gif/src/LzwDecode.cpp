/*
 * Expands the LZW data of one GIF image into rows of palette indexes. LzwDecode reads
 * variable-width codes from the bit stream, unwinds each through prefix and suffix tables that it
 * fills as it goes, and takes the target row from RowCursor whenever a line of pixels is complete.
 * The tables and the cursor are local to the call, so each image starts afresh.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include "CGifImage.h"

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxWidth = 12;

// Rows in the order an interlaced image stores them, one pass at a time.
class RowCursor {
public:
    RowCursor(int height, bool interlaced) : m_height(height), m_interlaced(interlaced) {}
    int Row() const { return m_row; }
    void Next() {
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        if (!m_interlaced) {
            ++m_row;
            return;
        }
        m_row += kStep[m_pass];
        // This is a loop because short images leave passes empty: at height 3, row 0 steps to 8,
        // pass 1 would start at row 4, and pass 2 finally gives row 2.
        while (m_row >= m_height && m_pass < 3) {
            ++m_pass;
            m_row = kStart[m_pass];
        }
    }

private:
    int m_height;
    bool m_interlaced;
    int m_row = 0;
    int m_pass = 0;
};

}  // namespace

// Returns 1 at the end code or the last pixel, and 0 on bad input; pixels written before a failure
// stay in the buffer, which must hold stride * clipHeight bytes.
int LzwDecode(const BYTE* data, size_t size, BYTE* pixels, int minCodeSize, int stride, int width, int height,
              bool interlaced, int clipWidth, int clipHeight) {
    if (minCodeSize < 1 || minCodeSize > kMaxWidth - 1 || width <= 0 || height <= 0 || !pixels) {
        return 0;
    }
    const long long total = static_cast<long long>(width) * height;
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    const int firstFree = clear + 2;
    std::vector<uint16_t> prefix(kMaxCodes);
    std::vector<uint8_t> suffix(kMaxCodes);
    std::vector<uint8_t> stack(kMaxCodes + 1);
    for (int i = 0; i < clear; ++i) {
        suffix[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }

    int codeWidth = minCodeSize + 1;
    int next = firstFree;
    int prev = -1;  // -1 right after a clear code: no entry to add
    uint8_t prevFirst = 0;
    const uint64_t totalBits = static_cast<uint64_t>(size) * 8;
    uint64_t bit = 0;
    long long written = 0;
    int x = 0;
    RowCursor rows(height, interlaced);

    while (bit + static_cast<uint64_t>(codeWidth) <= totalBits) {
        uint32_t word;
        // A code starts up to 7 bits into its byte and takes at most 12, so 19 bits suffice. The
        // load assumes little-endian order and can touch 3 bytes past size.
        std::memcpy(&word, data + (bit >> 3), 4);  // the spare bytes keep this inside
        const int code = static_cast<int>((word >> (bit & 7)) & ((1u << codeWidth) - 1));
        bit += static_cast<uint64_t>(codeWidth);

        if (code == clear) {
            codeWidth = minCodeSize + 1;
            next = firstFree;
            prev = -1;
            continue;
        }
        if (code == end) {
            return 1;
        }
        if (code > next || (prev < 0 && code >= clear)) {
            return 0;  // a code the encoder cannot have sent yet
        }

        // The string, last byte first.
        size_t depth = 0;
        int walk = code;
        // This code names the entry about to be added: the previous string plus its own first
        // byte. After 1, code 6 at minimum size 2 means "1 1".
        if (code == next) {
            stack[depth++] = prevFirst;
            walk = prev;
        }
        while (walk >= firstFree) {
            if (depth >= static_cast<size_t>(kMaxCodes)) {
                return 0;
            }
            stack[depth++] = suffix[static_cast<size_t>(walk)];
            walk = prefix[static_cast<size_t>(walk)];
        }
        stack[depth++] = suffix[static_cast<size_t>(walk)];
        const uint8_t first = stack[depth - 1];

        if (prev >= 0 && next < kMaxCodes) {
            prefix[static_cast<size_t>(next)] = static_cast<uint16_t>(prev);
            suffix[static_cast<size_t>(next)] = first;
            ++next;
            if (next == (1 << codeWidth) && codeWidth < kMaxWidth) {
                ++codeWidth;
            }
        }
        prev = code;
        prevFirst = first;

        while (depth > 0) {
            const uint8_t value = stack[--depth];
            const int row = rows.Row();
            // Clipped pixels still advance x and written, which keeps the later ones in place.
            if (x < clipWidth && row < clipHeight) {
                pixels[static_cast<size_t>(row) * static_cast<size_t>(stride) + static_cast<size_t>(x)] = value;
            }
            if (++written == total) {
                return 1;
            }
            if (++x == width) {
                x = 0;
                rows.Next();
            }
        }
    }
    return 0;  // the data ran out before the last pixel
}
