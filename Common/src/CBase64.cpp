/*
 * Converts bytes to padded Base64 text in UTF-16 units and back, three bytes to four characters at
 * a time. One alphabet serves both ways, as the reverse table is derived from it at compile time.
 */
#include "CBase64.h"

#include <new>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr signed char kInvalid = -1;

struct ReverseTable {
    signed char value[256];
    constexpr ReverseTable() : value()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = kInvalid;
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
        // Padding passes the validity check and adds no bits; Decode tells it from 'A', also 0, by
        // the character it saved.
        value[static_cast<unsigned char>('=')] = 0;
    }
};
constexpr ReverseTable kReverse;

}  // namespace

// Writes (n + 2) / 3 * 4 units and no terminator; out must have that room.
void CBase64::Encode(const unsigned char* data, int n, WCHAR* out)
{
    int i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    const int rest = n - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: the single byte 0x4D gives the indexes 19 and 16,
        // hence "TQ==".
        const unsigned v = (data[i] << 16) | (rest == 2 ? data[i + 1] << 8 : 0);
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : u'=';
        *out++ = u'=';
    }
}

unsigned char* CBase64::Decode(const WCHAR* units, int count, int& size)
{
    size = 0;
    if (count < 0 || (count > 0 && !units))
        return nullptr;
    // The extra byte gives empty input a block too, so null always means failure.
    unsigned char* out = new (std::nothrow) unsigned char[(count + 3) / 4 * 3 + 1];
    if (!out)
        return nullptr;
    int pos = 0;
    int used = 0;
    for (;;) {
        int quantum[4];
        WCHAR chars[4];
        int have = 0;
        while (have < 4) {
            if (pos >= count || units[pos] == 0) {
                if (have == 0) {
                    size = used;
                    return out;
                }
                delete[] out;  // ends inside a quantum
                return nullptr;
            }
            const WCHAR c = units[pos++];
            // Line breaks are skipped even inside a group of four.
            if (c == u'\r' || c == u'\n')
                continue;
            if (c > 0xFF || kReverse.value[c] == kInvalid) {
                delete[] out;
                return nullptr;
            }
            chars[have] = c;
            quantum[have++] = kReverse.value[c];
        }
        out[used] = static_cast<unsigned char>((quantum[0] << 2) | (quantum[1] >> 4));
        // The cast drops the bits already used by the byte before.
        out[used + 1] = static_cast<unsigned char>((quantum[1] << 4) | (quantum[2] >> 2));
        out[used + 2] = static_cast<unsigned char>((quantum[2] << 6) | quantum[3]);
        // Padding ends the decoding at once: "TQ==" yields one byte, and later units are not read.
        if (chars[2] == u'=') {
            size = used + 1;
            return out;
        }
        if (chars[3] == u'=') {
            size = used + 2;
            return out;
        }
        used += 3;
    }
}
