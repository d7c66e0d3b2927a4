/*
 * Converts between UTF-8 and UTF-16 in either direction, replacing malformed input with U+FFFD and
 * setting invalid instead of stopping. A null destination only counts the output. ToUtf8 and
 * ToUtf16 use that: one pass measures, the second fills a string of that size. When a given buffer
 * is too small, conversion stops there with overflow set.
 */
#include "CUtf8Codec.h"

#include <cstring>

namespace {

constexpr WCHAR kReplacement = 0xFFFD;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Length of the sequence a lead byte starts (0 = not a lead byte) and the
// allowed range of its second byte, which rules out overlong forms,
// surrogates and values above U+10FFFF.
int SequenceLength(BYTE lead, BYTE& lo, BYTE& hi)
{
    lo = 0x80;
    hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0)
            lo = 0xA0;
        else if (lead == 0xED)
            hi = 0x9F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F;
        return 4;
    }
    return 0;
}

// Count: only count. Checked: write, minding the capacity. Unchecked:
// write into room for at least one unit per input byte.
enum class Mode { Count, Checked, Unchecked };

// The mode is a template parameter, so the counting and unchecked versions carry no capacity test.
// The returned count is the units produced, or in Count mode the units needed.
template <Mode M>
CUtf8Codec::Result DecodeImpl(const BYTE* s, size_t n, WCHAR* d, size_t cap)
{
    constexpr bool kWrite = M != Mode::Count;
    CUtf8Codec::Result r;
    size_t i = 0;
    size_t o = 0;
    // Returns false only in Checked mode with the buffer full; each caller then leaves the main
    // loop.
    auto put = [&](WCHAR u) {
        if constexpr (M == Mode::Checked) {
            if (o >= cap) {
                r.overflow = true;
                return false;
            }
        }
        if constexpr (kWrite)
            d[o] = u;
        ++o;
        return true;
    };

    while (i < n) {
        const BYTE lead = s[i];
        if (lead < 0x80) {
            // ASCII runs, eight bytes at a time.
            while (i + 8 <= n && (M != Mode::Checked || o + 8 <= cap)) {
                uint64_t word;
                // memcpy reads the word at any alignment.
                std::memcpy(&word, s + i, 8);
                // A set top bit in any of the eight bytes means non-ASCII; the byte order doesn't
                // matter for this test.
                if (word & kHighBits)
                    break;
                if constexpr (kWrite) {
                    for (int k = 0; k < 8; ++k)
                        d[o + k] = s[i + k];
                }
                i += 8;
                o += 8;
            }
            // Takes the ASCII bytes left over: a tail shorter than eight, those before a non-ASCII
            // byte, or those that still fit the buffer.
            while (i < n && s[i] < 0x80 && put(s[i]))
                ++i;
            if (r.overflow)
                break;
            continue;
        }
        // Two-byte sequences (Latin, Cyrillic, Greek, ...) take the short way.
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            // For D0 96 this gives (0x10 << 6) | 0x16 = U+0416.
            if (!put(static_cast<WCHAR>(((lead & 0x1F) << 6) | (s[i + 1] & 0x3F))))
                break;
            i += 2;
            continue;
        }

        BYTE lo, hi;
        const int len = SequenceLength(lead, lo, hi);
        // Stray continuation bytes and the leads C0, C1 and F5 to FF are replaced one byte at a
        // time.
        if (len == 0) {
            r.invalid = true;
            if (!put(kReplacement))
                break;
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead: 0x0F for three bytes, 0x07 for four. A two-byte lead
        // gets here only if its second byte is missing or wrong, and then fails below.
        uint32_t cp = lead & (0x7F >> len);
        int j = 1;
        for (; j < len && i + j < n; ++j) {
            const BYTE b = s[i + j];
            // Only the second byte has the narrowed range; later ones may be anything from 0x80 to
            // 0xBF.
            if (b < (j == 1 ? lo : 0x80) || b > (j == 1 ? hi : 0xBF))
                break;
            cp = (cp << 6) | (b & 0x3F);
        }
        // The sequence was cut short. Its j good bytes become one U+FFFD, and the byte that broke
        // it is read again as a new start: E2 82 41 gives U+FFFD and then "A".
        if (j < len) {
            r.invalid = true;
            if (!put(kReplacement))
                break;
            i += j;
            continue;
        }
        i += len;
        if (cp < 0x10000) {
            if (!put(static_cast<WCHAR>(cp)))
                break;
        } else {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            if (!put(static_cast<WCHAR>(0xD800 + (cp >> 10))) || !put(static_cast<WCHAR>(0xDC00 + (cp & 0x3FF))))
                break;
        }
    }
    r.count = o;
    return r;
}

// Without Write the buffer is never touched and cap is ignored, so the count is the full size
// needed.
template <bool Write>
CUtf8Codec::Result EncodeImpl(const WCHAR* s, size_t n, BYTE* d, size_t cap)
{
    CUtf8Codec::Result r;
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
                // extra step of i consumes the low half.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else {
                // A surrogate without its partner is replaced alone; the unit after it is still
                // encoded normally.
                cp = kReplacement;
                r.invalid = true;
            }
        }
        const size_t len = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if constexpr (Write) {
            // The whole sequence is checked before its first byte is written, so the output never
            // ends inside a character.
            if (o + len > cap) {
                r.overflow = true;
                break;
            }
            BYTE* p = d + o;
            switch (len) {
            case 1:
                p[0] = static_cast<BYTE>(cp);
                break;
            case 2:
                p[0] = static_cast<BYTE>(0xC0 | (cp >> 6));
                p[1] = static_cast<BYTE>(0x80 | (cp & 0x3F));
                break;
            case 3:
                // U+20AC is spread over three bytes as E2 82 AC.
                p[0] = static_cast<BYTE>(0xE0 | (cp >> 12));
                p[1] = static_cast<BYTE>(0x80 | ((cp >> 6) & 0x3F));
                p[2] = static_cast<BYTE>(0x80 | (cp & 0x3F));
                break;
            default:
                p[0] = static_cast<BYTE>(0xF0 | (cp >> 18));
                p[1] = static_cast<BYTE>(0x80 | ((cp >> 12) & 0x3F));
                p[2] = static_cast<BYTE>(0x80 | ((cp >> 6) & 0x3F));
                p[3] = static_cast<BYTE>(0x80 | (cp & 0x3F));
                break;
            }
        }
        o += len;
    }
    r.count = o;
    return r;
}

}  // namespace

CUtf8Codec::Result CUtf8Codec::Decode(const BYTE* src, size_t len, WCHAR* dst, size_t cap)
{
    // Callers can size a buffer this way before decoding into it.
    if (!dst)
        return DecodeImpl<Mode::Count>(src, len, nullptr, 0);
    // Never more units than bytes: with that much room no check is needed.
    return cap >= len ? DecodeImpl<Mode::Unchecked>(src, len, dst, cap) : DecodeImpl<Mode::Checked>(src, len, dst, cap);
}

CUtf8Codec::Result CUtf8Codec::Encode(const WCHAR* src, size_t len, BYTE* dst, size_t cap)
{
    return dst ? EncodeImpl<true>(src, len, dst, cap) : EncodeImpl<false>(src, len, nullptr, 0);
}

std::string CUtf8Codec::ToUtf8(const WCHAR* src, size_t len)
{
    std::string out(Encode(src, len, nullptr, 0).count, '\0');
    // Both passes walk the same input, so the measured size fits exactly. The result flags are
    // dropped, so callers don't learn of replaced input.
    Encode(src, len, reinterpret_cast<BYTE*>(out.data()), out.size());
    return out;
}

std::u16string CUtf8Codec::ToUtf16(const char* src, size_t len)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(src);
    std::u16string out(Decode(bytes, len, nullptr, 0).count, u'\0');
    // For pure ASCII the size equals len and Decode takes the unchecked version; text with
    // multi-byte characters needs fewer units and takes the checked one.
    Decode(bytes, len, out.data(), out.size());
    return out;
}
