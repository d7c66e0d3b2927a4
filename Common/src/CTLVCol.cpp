/*
 * Keeps a sequence of type-length-value records and converts it to and from one contiguous buffer.
 * GetBuffer relies on GetDataLength for the exact size, so both must count the same 4 header bytes
 * per record.
 */
#include "CTLVCol.h"

#include <cstring>
#include <new>

#include "CPacker.h"

const CTLVCol& CTLVCol::operator=(const CTLVCol& other)
{
    if (this != &other) {
        clear();
        std::vector<CTLV>::operator=(other);
    }
    return *this;
}

int CTLVCol::GetDataLength() const
{
    int total = 0;
    for (const CTLV& item : *this)
        total += 4 + item.GetDataLength();
    return total;
}

// The caller owns the buffer and frees it with delete[]. Null means either no records or no
// memory.
unsigned char* CTLVCol::GetBuffer(int littleEndian) const
{
    const int total = GetDataLength();
    if (total == 0)
        return nullptr;
    auto* buffer = new (std::nothrow) unsigned char[static_cast<size_t>(total)];
    if (!buffer)
        return nullptr;
    unsigned char* p = buffer;
    for (const CTLV& item : *this) {
        // The choice of byte order affects only type and length; value bytes are copied as stored.
        if (littleEndian) {
            CPacker::Pack16LE(p, item.GetType());
            CPacker::Pack16LE(p + 2, item.GetDataLength());
        } else {
            CPacker::Pack16(p, item.GetType());
            CPacker::Pack16(p + 2, item.GetDataLength());
        }
        CPacker::PackBuffer(p + 4, item.GetData(), item.GetDataLength());
        p += 4 + item.GetDataLength();
    }
    return buffer;
}

const CTLV* CTLVCol::GetTLV(WORD type) const
{
    // With duplicate types the first one wins. The pointer leads into the vector, so adding or
    // removing records can invalidate it.
    for (const CTLV& item : *this) {
        if (item.GetType() == type)
            return &item;
    }
    return nullptr;
}

int CTLVCol::Unpack(const unsigned char* data, int length)
{
    int pos = 0;
    // Records are appended to those already held. Reading stops at the first incomplete one and
    // keeps those before it; the total returned covers everything held.
    while (data && length - pos >= 4) {
        CTLV item;
        const int used = item.Parse(data + pos, length - pos);
        if (used == 0)
            break;
        push_back(std::move(item));
        pos += used;
    }
    return GetDataLength();
}
