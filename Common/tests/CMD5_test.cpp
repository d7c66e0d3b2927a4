/*
 * Checks CMD5::Hash against known digests by turning its 16 raw bytes into lowercase hex and
 * comparing the text. Hex does this for both tests: one runs a list of short messages, the other
 * picks lengths around the padding limit and hashes each from two start addresses.
 */
#include "CMD5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Hex(const void* data, unsigned length)
{
    unsigned char digest[16];
    CMD5::Hash(data, length, digest);
    std::string out;
    // Two hex digits plus the terminator that snprintf writes; a byte of 0x0a comes out as "0a",
    // with its leading zero.
    char byte[3];
    for (unsigned char b : digest) {
        std::snprintf(byte, sizeof(byte), "%02x", b);
        out += byte;
    }
    return out;
}

}  // namespace

TEST(CMD5, Rfc1321Vectors)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : vectors)
        EXPECT_EQ(Hex(text, static_cast<unsigned>(std::strlen(text))), digest) << text;
}

TEST(CMD5, PaddingBoundariesAndUnalignedInput)
{
    // 55, 56 and 64 bytes straddle the one- and two-block padding.
    const std::pair<size_t, const char*> sizes[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {64, "014842d480b571495a4a0363793f7367"},
    };
    // Only the first n bytes are hashed. 55 bytes, the 0x80 marker and the 8-byte length fill one
    // 64-byte block exactly, while 56 spill into a second.
    std::vector<char> buffer(70, 'a');
    for (const auto& [n, digest] : sizes) {
        EXPECT_EQ(Hex(buffer.data(), static_cast<unsigned>(n)), digest) << n;
        // The extra byte lets the same n characters start one byte into the block.
        std::vector<char> shifted(n + 1, 'a');
        EXPECT_EQ(Hex(shifted.data() + 1, static_cast<unsigned>(n)), digest) << n;
    }
}
