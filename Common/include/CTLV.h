// One type-length-value item: 16-bit type, 16-bit length and an owned copy of
// the value bytes. On the wire: type and length big-endian, then the value.
#pragma once

#include <windows.h>

class CTLV {
public:
    CTLV();  // type 0xFFFF, no value
    CTLV(WORD type, BYTE value);
    CTLV(WORD type, WORD value);   // big-endian
    CTLV(WORD type, DWORD value);  // big-endian
    CTLV(WORD type, WORD length, const unsigned char* value);
    // Reads one wire item; the caller guarantees 4 + length readable bytes.
    // Use Parse for outside bytes.
    explicit CTLV(const unsigned char* wire);
    CTLV(const CTLV& other);
    CTLV(CTLV&& other) noexcept;
    virtual ~CTLV();

    CTLV& operator=(const CTLV& other);
    CTLV& operator=(CTLV&& other) noexcept;

    void Load(WORD type, WORD length, const unsigned char* value);
    // Reads one big-endian wire item from at most `length` bytes. Returns the
    // bytes it took (4 + value length), or 0 when the item does not fit; the
    // item is unchanged then.
    int Parse(const unsigned char* data, int length);

    WORD GetType() const { return m_type; }
    WORD GetDataLength() const { return m_length; }
    unsigned char* GetData() const { return m_value; }

    bool operator<(const CTLV& other) const { return m_type < other.m_type; }

private:
    WORD m_type = 0xFFFF;
    WORD m_length = 0;
    unsigned char* m_value = nullptr;
};
