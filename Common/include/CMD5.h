// MD5 digest (RFC 1321).
#pragma once

class CMD5 {
public:
    static constexpr int DigestSize = 16;
    // Writes the 16-byte digest of `length` bytes of data; data may start at
    // any address.
    static void Hash(const void* data, unsigned length, unsigned char* const digest);
};
