// Ordered collection of TLV items, serialised in order without gaps.
// The sequence operations (push_back, erase, [], iteration, size, clear) are
// those of the standard vector.
#pragma once

#include <vector>

#include "CTLV.h"

class CTLVCol : public std::vector<CTLV> {
public:
    CTLVCol() = default;
    CTLVCol(const CTLVCol& other) = default;
    ~CTLVCol() = default;
    const CTLVCol& operator=(const CTLVCol& other);

    // Serialised size: sum of 4 + value length over the items.
    int GetDataLength() const;
    // New block of GetDataLength() bytes, freed with delete[]; type and length
    // little-endian when the flag is non-zero. Null for an empty collection or
    // when the block cannot be allocated.
    unsigned char* GetBuffer(int littleEndian) const;
    // First item of the type, or null; valid until the collection changes.
    const CTLV* GetTLV(WORD type) const;
    // Appends the whole items of a big-endian stream of `length` bytes; an item
    // that runs past the end stops the parsing. Returns GetDataLength() of the
    // whole collection afterwards.
    int Unpack(const unsigned char* data, int length);
};
