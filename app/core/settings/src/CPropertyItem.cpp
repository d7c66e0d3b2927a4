/*
 * Holds a name and raw value bytes and converts both to and from the framed form; the typed
 * getters and setters only reinterpret the bytes. A name read from bytes that its text would not
 * reproduce keeps those bytes in m_readName, so that Parse followed by Serialize writes back what
 * was read. NameSize chooses between the two forms, and both the size and the writing of an item
 * depend on it.
 */
#include "CPropertyItem.h"

#include <cstring>

#include <windows.h>
#include <winnls.h>

namespace {

constexpr int Utf8 = 65001;

void PutLe32(unsigned char* out, uint32_t value)
{
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

uint32_t GetLe32(const unsigned char* in)
{
    // The casts come before the shifts: a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return in[0] | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

}  // namespace

std::vector<unsigned char> CPropertyItem::ToUtf8(const CJuxString& text)
{
    std::vector<unsigned char> out;
    int units = text.GetLength();
    if (units == 0)
        return out;
    // The first call only measures, the second fills. Passing the unit count keeps embedded zeros
    // and adds no terminator.
    int bytes = WideCharToMultiByte(Utf8, 0, text.GetUnits(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return out;
    out.resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(Utf8, 0, text.GetUnits(), units, reinterpret_cast<char*>(out.data()), bytes, nullptr,
                        nullptr);
    return out;
}

CPropertyItem::CPropertyItem() = default;

CPropertyItem::CPropertyItem(const CJuxString& name, std::vector<unsigned char>&& data) : m_data(std::move(data))
{
    SetName(name);
}

CPropertyItem::CPropertyItem(const CJuxString& name, const void* data, int length)
{
    SetName(name);
    if (data && length > 0)
        SetBinary(data, length);
}

void CPropertyItem::SetName(const CJuxString& name)
{
    // A name set from text is written from that text, so bytes kept from an earlier read must go.
    m_name = name;
    m_readName.clear();
}

size_t CPropertyItem::NameSize() const
{
    // An empty name with no kept bytes gives 0 here, without asking for a conversion of no units.
    if (!m_readName.empty() || m_name.GetLength() == 0)
        return m_readName.size();
    const int bytes = WideCharToMultiByte(Utf8, 0, m_name.GetUnits(), m_name.GetLength(), nullptr, 0, nullptr, nullptr);
    return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

unsigned CPropertyItem::GetSerializedSize() const
{
    return static_cast<unsigned>(NameSize() + m_data.size() + 5);
}

unsigned CPropertyItem::Serialize(unsigned char* buffer, unsigned size) const
{
    if (!buffer)
        return 0;
    const size_t n = NameSize();
    if (n > MaxNameBytes)
        return 0;
    // The 5 is the name length byte plus the four of the value length. Name "ab" with 3 value
    // bytes needs 10: the name starts at 1, the value length at 3, the value at 7.
    unsigned need = static_cast<unsigned>(n + m_data.size() + 5);
    if (size < need)
        return 0;
    buffer[0] = static_cast<unsigned char>(n);
    if (!m_readName.empty())
        std::memcpy(buffer + 1, m_readName.data(), n);
    else if (n)
        WideCharToMultiByte(Utf8, 0, m_name.GetUnits(), m_name.GetLength(), reinterpret_cast<char*>(buffer + 1),
                            static_cast<int>(n), nullptr, nullptr);
    PutLe32(buffer + 1 + n, GetLength());
    if (!m_data.empty())
        std::memcpy(buffer + 5 + n, m_data.data(), m_data.size());
    return need;
}

unsigned CPropertyItem::Parse(const unsigned char* data, unsigned size)
{
    if (!data || size == 0)
        return 0;
    // Sums are made in 64 bits: with n 1 and a length of 0xFFFFFFFF, n + length + 5 would wrap to
    // 5 in 32 bits and pass the check.
    uint64_t n = data[0];
    if (size < n + 5)
        return 0;
    uint64_t length = GetLe32(data + 1 + n);
    if (size < n + length + 5)
        return 0;
    m_name = n ? CJuxString(data + 1, static_cast<int>(n), Utf8) : CJuxString();
    m_readName.assign(data + 1, data + 1 + n);
    // Bytes that are not proper UTF-8 do not survive the round trip through text; only then are
    // they kept.
    if (ToUtf8(m_name) == m_readName)
        m_readName.clear();  // written back from the name
    m_data.assign(data + 5 + n, data + 5 + n + length);
    return static_cast<unsigned>(n + length + 5);
}

BYTE CPropertyItem::GetByte() const
{
    return m_data.empty() ? 0 : m_data[0];
}

WORD CPropertyItem::GetWord() const
{
    return m_data.size() < 2 ? 0 : static_cast<WORD>(m_data[0] | (m_data[1] << 8));
}

DWORD CPropertyItem::GetDword() const
{
    // A value too short for the type reads as 0; of a longer one only the first bytes count.
    // GetWord and GetByte follow the same rule.
    return m_data.size() < 4 ? 0 : GetLe32(m_data.data());
}

CJuxString CPropertyItem::GetString() const
{
    if (m_data.empty())
        return CJuxString();
    return CJuxString(m_data.data(), static_cast<int>(m_data.size()), Utf8);
}

void CPropertyItem::SetByte(BYTE value)
{
    m_data.assign(1, value);
}

void CPropertyItem::SetWord(WORD value)
{
    m_data.resize(2);
    m_data[0] = static_cast<unsigned char>(value);
    m_data[1] = static_cast<unsigned char>(value >> 8);
}

void CPropertyItem::SetDword(DWORD value)
{
    m_data.resize(4);
    PutLe32(m_data.data(), value);
}

void CPropertyItem::SetString(const CJuxString& value)
{
    m_data = ToUtf8(value);
}

void CPropertyItem::SetBinary(const void* data, int size)
{
    // A null pointer or a size of 0 or less empties the value; the item itself remains.
    if (!data || size <= 0) {
        m_data.clear();
        return;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    m_data.assign(bytes, bytes + size);
}
