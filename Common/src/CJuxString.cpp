/*
 * Owns a counted, zero-terminated block of 16-bit units, with copying, comparison, search,
 * lower-casing and conversion to and from code-page bytes and Base64. An empty string may have no
 * block, so the length is tested before the units are read. The length, not the terminator, marks
 * the end, which lets zero units sit inside the text. A block belongs to one string: a copy
 * allocates, a move takes the block over, and the destructor releases it with std::free. A failed
 * unit allocation raises no exception: a new string stays empty and an append leaves the old text.
 */
#include "CJuxString.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "CBase64.h"
#include "CCodePageText.h"

namespace {

constexpr int kAnsiCodePage = 0;

// A block for `count` units and the terminator, which it already holds.
WCHAR* AllocUnits(int count)
{
    // The count is widened before 1 is added, so the largest int does not overflow.
    auto* block = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * (static_cast<size_t>(count) + 1)));
    if (block)
        block[count] = 0;
    return block;
}

int UnitLength(const WCHAR* text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// Lower case of one unit: Latin-1, Latin Extended-A, Greek and Cyrillic.
WCHAR LowerUnit(WCHAR c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 32) : c;
    // Upper and lower case lie 32 apart here, as U+00C0 and U+00E0; U+00D7 is the multiplication
    // sign and has no case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<WCHAR>(c + 32);
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs upper/lower, shifted by one between U+0139 and U+0148 and
        // from U+0179 on; U+0130, U+0138, U+0149 and U+017F stand alone.
        if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c == 0x130 ? u'i' : c;
        if (c == 0x178)
            return 0xFF;
        const bool shifted = (c >= 0x139 && c <= 0x148) || c >= 0x179;
        // U+0100 is even and upper, giving U+0101; in the shifted range U+0139 is odd and upper,
        // giving U+013A.
        const bool upper = shifted ? (c & 1) != 0 : (c & 1) == 0;
        return upper ? static_cast<WCHAR>(c + 1) : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return static_cast<WCHAR>(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<WCHAR>(c + 80);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<WCHAR>(c + 32);
    // Upper case is even in these ranges, U+0460 giving U+0461, but odd from U+04C1 to U+04CE;
    // U+04C0 has its lower form after that run, at U+04CF.
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c & 1) == 0 ? static_cast<WCHAR>(c + 1) : c;
    if (c >= 0x4C1 && c <= 0x4CE)
        return (c & 1) != 0 ? static_cast<WCHAR>(c + 1) : c;
    if (c == 0x4C0)
        return 0x4CF;
    return c;
}

}  // namespace

CJuxString::CJuxString() = default;

CJuxString::CJuxString(const CJuxString& other)
{
    Assign(other.m_units, other.m_length);
}

CJuxString::CJuxString(CJuxString&& other) noexcept
    : m_units(std::exchange(other.m_units, nullptr)), m_length(std::exchange(other.m_length, 0))
{
}

CJuxString::CJuxString(const WCHAR* text)
{
    if (text)
        Assign(text, UnitLength(text));
}

CJuxString::CJuxString(const unsigned char* text, int codePage)
{
    // strlen ends at the first zero byte, whereas the constructors taking a length pass zero bytes
    // on.
    if (text)
        FromBytes(text, static_cast<int>(std::strlen(reinterpret_cast<const char*>(text))), codePage);
}

CJuxString::CJuxString(const char* text, int codePage)
    : CJuxString(reinterpret_cast<const unsigned char*>(text), codePage)
{
}

CJuxString::CJuxString(const unsigned char* bytes, int length, int codePage)
{
    FromBytes(bytes, length, codePage);
}

CJuxString::CJuxString(const char* bytes, int length, int codePage)
    : CJuxString(reinterpret_cast<const unsigned char*>(bytes), length, codePage)
{
}

CJuxString::~CJuxString()
{
    std::free(m_units);
}

const CJuxString& CJuxString::operator=(const CJuxString& other)
{
    // Without this test a self-assignment would free its own source.
    if (this != &other) {
        std::free(m_units);
        m_units = nullptr;
        m_length = 0;
        Assign(other.m_units, other.m_length);
    }
    return *this;
}

const CJuxString& CJuxString::operator=(CJuxString&& other) noexcept
{
    if (this != &other) {
        std::free(m_units);
        m_units = std::exchange(other.m_units, nullptr);
        m_length = std::exchange(other.m_length, 0);
    }
    return *this;
}

// Fills a string that holds no block: an old one is not freed here, so callers use a fresh or just
// emptied object. Zero length or null leaves it empty and counts as success.
bool CJuxString::Assign(const WCHAR* units, int length)
{
    if (length <= 0 || !units)
        return true;
    WCHAR* block = AllocUnits(length);
    if (!block)
        return false;
    std::memcpy(block, units, sizeof(WCHAR) * static_cast<size_t>(length));
    m_units = block;
    m_length = length;
    return true;
}

void CJuxString::FromBytes(const unsigned char* bytes, int length, int codePage)
{
    // The call also sets m_length; the block it returns becomes this string's own and is later
    // released with std::free.
    m_units = CCodePageText::ToUnits(bytes, length, codePage, m_length);
}

// Unsigned unit order over the whole length, then the shorter first.
int CJuxString::Compare(const CJuxString& other) const
{
    const int n = m_length < other.m_length ? m_length : other.m_length;
    for (int i = 0; i < n; ++i) {
        if (m_units[i] != other.m_units[i])
            return m_units[i] < other.m_units[i] ? -1 : 1;
    }
    return m_length == other.m_length ? 0 : (m_length < other.m_length ? -1 : 1);
}

bool CJuxString::operator==(const CJuxString& other) const
{
    return m_length == other.m_length && Compare(other) == 0;
}
bool CJuxString::operator!=(const CJuxString& other) const { return !(*this == other); }
bool CJuxString::operator<(const CJuxString& other) const { return Compare(other) < 0; }
bool CJuxString::operator<=(const CJuxString& other) const { return Compare(other) <= 0; }
bool CJuxString::operator>(const CJuxString& other) const { return Compare(other) > 0; }
bool CJuxString::operator>=(const CJuxString& other) const { return Compare(other) >= 0; }

CJuxString CJuxString::operator[](int index) const
{
    CJuxString result;
    // An index outside the text, or a zero unit, yields an empty string.
    if (index >= 0 && index < m_length && m_units[index] != 0)
        result.Assign(m_units + index, 1);
    return result;
}

CJuxString CJuxString::operator+(const CJuxString& other) const
{
    CJuxString result;
    const int length = m_length + other.m_length;
    if (length == 0)
        return result;
    WCHAR* block = AllocUnits(length);
    if (!block)
        return result;
    // memcpy must not be given null, which an empty operand may hold.
    if (m_length)
        std::memcpy(block, m_units, sizeof(WCHAR) * static_cast<size_t>(m_length));
    if (other.m_length)
        std::memcpy(block + m_length, other.m_units, sizeof(WCHAR) * static_cast<size_t>(other.m_length));
    result.m_units = block;
    result.m_length = length;
    return result;
}

const CJuxString& CJuxString::operator+=(const CJuxString& other)
{
    if (other.m_length == 0)
        return *this;
    CJuxString joined = *this + other;
    // A failed allocation shows as a length that does not match, and then the old text stays.
    // Building the sum first also lets a string be appended to itself.
    if (joined.m_length == m_length + other.m_length)
        *this = std::move(joined);
    return *this;
}

CJuxString::operator WCHAR*()
{
    // The caller gets writable memory, so an empty string is given a block with just a terminator.
    // Writing through the pointer does not change m_length.
    if (!m_units)
        m_units = AllocUnits(0);
    return m_units;
}

CJuxString::operator const WCHAR*() const
{
    return m_units ? m_units : u"";
}

CJuxString CJuxString::Substring(int start, int count) const
{
    CJuxString result;
    if (start < 0)
        start = 0;
    if (start >= m_length)
        return result;
    // Subtracting avoids the overflow that start + count could cause; start 3 and count 10 in a
    // text of 5 give a count of 2.
    if (count > m_length - start)
        count = m_length - start;
    if (count > 0)
        result.Assign(m_units + start, count);
    return result;
}

int CJuxString::Find(int start, const CJuxString& what) const
{
    if (start < 0)
        start = 0;
    if (start > m_length)
        return -1;
    const int n = what.m_length;
    // An empty text is found at start, even at the very end.
    if (n == 0)
        return start;
    for (int i = start; i + n <= m_length; ++i) {
        if (m_units[i] == what.m_units[0] &&
            std::memcmp(m_units + i, what.m_units, sizeof(WCHAR) * static_cast<size_t>(n)) == 0)
            return i;
    }
    return -1;
}

void CJuxString::Remove(const CJuxString& what)
{
    const int n = what.m_length;
    if (n == 0 || m_length < n)
        return;
    // One pass that copies the kept units down over the removed ones.
    int read = 0;
    int write = 0;
    while (read < m_length) {
        // Matches are taken left to right and the result is not searched again: removing "ab" from
        // "aabb" drops the middle and leaves "ab".
        if (read + n <= m_length &&
            std::memcmp(m_units + read, what.m_units, sizeof(WCHAR) * static_cast<size_t>(n)) == 0) {
            read += n;
            continue;
        }
        m_units[write++] = m_units[read++];
    }
    m_units[write] = 0;
    m_length = write;
}

void CJuxString::ToLower()
{
    // LowerUnit maps one unit to one unit, so the text changes in place and the length stays.
    for (int i = 0; i < m_length; ++i)
        m_units[i] = LowerUnit(m_units[i]);
}

unsigned char* CJuxString::GetBuffer(int codePage) const
{
    return CCodePageText::ToBytes(m_units, m_length, codePage);
}

void CJuxString::FreeBuffer(unsigned char* const buffer) const
{
    // Takes buffers from GetBuffer, or null; the string's own units come from malloc and must not
    // be passed here.
    delete[] buffer;
}

CJuxString CJuxString::GetBase64EncodedString() const
{
    if (m_length == 0)
        return CJuxString();
    auto* bytes = new (std::nothrow) unsigned char[static_cast<size_t>(m_length)];
    if (!bytes)
        return CJuxString();
    // Each unit keeps just its low byte: U+0041 and U+0141 both become 0x41.
    for (int i = 0; i < m_length; ++i)
        bytes[i] = static_cast<unsigned char>(m_units[i]);
    CJuxString result = GetBase64EncodedString(bytes, m_length);
    delete[] bytes;
    return result;
}

CJuxString CJuxString::GetBase64EncodedString(const unsigned char* data, int length)
{
    CJuxString result;
    if (!data || length <= 0)
        return result;
    const int count = CBase64::EncodedLength(length);
    WCHAR* block = AllocUnits(count);
    if (!block)
        return result;
    CBase64::Encode(data, length, block);
    result.m_units = block;
    result.m_length = count;
    return result;
}

CJuxString CJuxString::GetBase64DecodedString() const
{
    int size = 0;
    unsigned char* bytes = CBase64::Decode(m_units, m_length, size);
    if (!bytes)
        return CJuxString();
    CJuxString result(bytes, size, kAnsiCodePage);
    delete[] bytes;
    return result;
}

// The raw pointer becomes a temporary string, so null compares equal to an empty text.
bool operator==(const CJuxString& a, const WCHAR* b) { return a == CJuxString(b); }
bool operator!=(const CJuxString& a, const WCHAR* b) { return !(a == CJuxString(b)); }
bool operator==(const WCHAR* a, const CJuxString& b) { return b == CJuxString(a); }
bool operator!=(const WCHAR* a, const CJuxString& b) { return !(b == CJuxString(a)); }
