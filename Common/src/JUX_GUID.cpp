/*
 * Converts a GUID to and from its braced text form and gives GUIDs equality and an order.
 * SetString and Parse share one field by field matcher but treat bad text differently: SetString
 * writes straight into the object and keeps the fields matched before the failure, while Parse
 * fills a copy and changes the object only when the whole text fits.
 */
#include "JUX_GUID.h"

#include <cstring>

#include "CJuxString.h"

namespace {

int HexValue(WCHAR c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads up to `digits` hex digits at pos; false when there is none.
bool ReadHex(const WCHAR* text, int length, int& pos, int digits, unsigned long& value)
{
    value = 0;
    int taken = 0;
    // Stops early at a character that is no hex digit: "1F-" read with four digits allowed gives
    // 0x1F and leaves pos on the dash.
    while (taken < digits && pos < length) {
        const int v = HexValue(text[pos]);
        if (v < 0)
            break;
        value = (value << 4) | static_cast<unsigned long>(v);
        ++pos;
        ++taken;
    }
    return taken > 0;
}

bool ReadChar(const WCHAR* text, int length, int& pos, WCHAR c)
{
    if (pos < length && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// Matches the text form field by field into `guid`; returns the number of
// fields set (11 for a complete form) and whether the whole text matched.
int Match(const CJuxString& source, JUX_GUID& guid, bool& complete)
{
    const WCHAR* text = source.GetUnits();
    const int length = source.GetLength();
    int pos = 0;
    int fields = 0;
    unsigned long v = 0;
    complete = false;
    if (!ReadChar(text, length, pos, u'{') || !ReadHex(text, length, pos, 8, v))
        return fields;
    guid.Data1 = static_cast<DWORD>(v);
    ++fields;
    if (!ReadChar(text, length, pos, u'-') || !ReadHex(text, length, pos, 4, v))
        return fields;
    guid.Data2 = static_cast<WORD>(v);
    ++fields;
    if (!ReadChar(text, length, pos, u'-') || !ReadHex(text, length, pos, 4, v))
        return fields;
    guid.Data3 = static_cast<WORD>(v);
    ++fields;
    for (int i = 0; i < 8; ++i) {
        // Dashes stand before bytes 0 and 2, which splits the last eight bytes into groups of 4
        // and 12 digits.
        if ((i == 0 || i == 2) && !ReadChar(text, length, pos, u'-'))
            return fields;
        if (!ReadHex(text, length, pos, 2, v))
            return fields;
        guid.Data4[i] = static_cast<BYTE>(v);
        ++fields;
    }
    // 32 digits, 4 dashes and 2 braces make 38. The length check turns away forms with shortened
    // fields, which ReadHex alone would accept.
    complete = ReadChar(text, length, pos, u'}') && pos == length && length == 38;
    return fields;
}

}  // namespace

CJuxString JUX_GUID::GetString() const
{
    static const char kHex[] = "0123456789ABCDEF";
    // 38 characters and the closing zero.
    WCHAR text[39];
    int pos = 0;
    auto put = [&](unsigned long value, int digits) {
        // Highest digit first, with leading zeros: 0x1A in four digits uses shifts 12, 8, 4 and 0
        // and gives "001A".
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            text[pos++] = kHex[(value >> shift) & 15];
    };
    text[pos++] = u'{';
    put(Data1, 8);
    text[pos++] = u'-';
    put(Data2, 4);
    text[pos++] = u'-';
    put(Data3, 4);
    text[pos++] = u'-';
    put(Data4[0], 2);
    put(Data4[1], 2);
    text[pos++] = u'-';
    for (int i = 2; i < 8; ++i)
        put(Data4[i], 2);
    text[pos++] = u'}';
    text[pos] = 0;
    return CJuxString(text);
}

void JUX_GUID::SetString(const CJuxString& text)
{
    bool complete = false;
    Match(text, *this, complete);
}

bool JUX_GUID::Parse(const CJuxString& text)
{
    JUX_GUID parsed = *this;
    bool complete = false;
    Match(text, parsed, complete);
    if (complete)
        *this = parsed;
    return complete;
}

bool JUX_GUID::operator==(const JUX_GUID& other) const
{
    return Data1 == other.Data1 && Data2 == other.Data2 && Data3 == other.Data3 &&
           std::memcmp(Data4, other.Data4, sizeof(Data4)) == 0;
}

bool JUX_GUID::operator<(const JUX_GUID& other) const
{
    if (Data1 != other.Data1)
        return Data1 < other.Data1;
    if (Data2 != other.Data2)
        return Data2 < other.Data2;
    if (Data3 != other.Data3)
        return Data3 < other.Data3;
    // memcmp compares the bytes as unsigned values, and neither GUID is less exactly when
    // operator== holds.
    return std::memcmp(Data4, other.Data4, sizeof(Data4)) < 0;
}
