// One named value of a property bag: a name and an owned block of bytes.
//
// Serialised form: name length (1 byte), name (UTF-8), value length (32-bit
// little-endian), value bytes. Typed values: byte, word and dword are
// little-endian, strings are UTF-8 without terminator; the item records no
// type, the reader decides.
#pragma once

#include <vector>

#include "CJuxString.h"
#include "wintypes.h"

class CPropertyItem {
public:
    static constexpr unsigned MaxNameBytes = 255;

    CPropertyItem();
    CPropertyItem(const CJuxString& name, const void* data, int length);
    // Takes the bytes over.
    CPropertyItem(const CJuxString& name, std::vector<unsigned char>&& data);

    const CJuxString& GetName() const { return m_name; }
    unsigned GetLength() const { return static_cast<unsigned>(m_data.size()); }
    // Null when the value is empty.
    const unsigned char* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

    // False when the UTF-8 name does not fit the one-byte length.
    bool HasSerializableName() const { return NameSize() <= MaxNameBytes; }

    unsigned GetSerializedSize() const;
    // Bytes written; 0 when buffer is null, too small, or the name too long.
    unsigned Serialize(unsigned char* buffer, unsigned size) const;
    // Bytes consumed; 0 (item unchanged) when data does not hold a whole item.
    unsigned Parse(const unsigned char* data, unsigned size);

    BYTE GetByte() const;
    WORD GetWord() const;
    DWORD GetDword() const;
    CJuxString GetString() const;

    void SetByte(BYTE value);
    void SetWord(WORD value);
    void SetDword(DWORD value);
    void SetString(const CJuxString& value);
    void SetBinary(const void* data, int size);

    // UTF-8 bytes of a text, embedded 0 units included.
    static std::vector<unsigned char> ToUtf8(const CJuxString& text);

private:
    void SetName(const CJuxString& name);

    // The size of the name as written: its UTF-8, or the bytes it was read
    // from when they are not that.
    size_t NameSize() const;

    CJuxString m_name;
    std::vector<unsigned char> m_readName;  // empty unless the name was read from other bytes
    std::vector<unsigned char> m_data;
};
