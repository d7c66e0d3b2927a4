/*
 * Reads "code;name" text files into lookup tables and turns codes back into text for the pages.
 * LoadLookupFile joins the raw bytes into 16-bit units, ParseLookupText splits these into lines,
 * and ParseLine enters each line into the table. On the way out LookupName gives an empty text for
 * an unnamed code, while CodeText falls back to the number.
 */
#include "LookupTable.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr WCHAR kCr = u'\r';
constexpr WCHAR kLf = u'\n';
constexpr WCHAR kSeparator = u';';
constexpr WCHAR kByteOrderMark = 0xFEFF;
// One read of the file: 255 units.
constexpr size_t kReadBytes = 510;

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

// Leading blanks, an optional sign, digits up to the first other unit;
// 0 without digits. Out-of-range numbers stop at the limits.
int ParseCode(const std::u16string& text)
{
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    long long value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = value * 10 + (text[at] - u'0');
        // Capped after every digit so that value cannot overflow, however long the number. The cap
        // is one above INT_MAX because "-2147483648" needs that magnitude; without a minus sign it
        // comes back as INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Separators are dropped, and only the first one switches from code to name: "7;A;B" gives code 7
// and the name "AB". A line without a separator gives its code an empty name.
void ParseLine(const WCHAR* line, size_t length, LookupTable& table)
{
    if (length > static_cast<size_t>(LookupTable::MaxLine))
        length = LookupTable::MaxLine;
    std::u16string code;
    std::u16string name;
    bool inName = false;
    for (size_t i = 0; i < length; ++i) {
        if (line[i] == kSeparator)
            inName = true;
        else
            (inName ? name : code).push_back(line[i]);
    }
    table.Set(ParseCode(code), CJuxString(name.c_str()));
}

}  // namespace

// Leaves name unchanged when the code is missing, which is how LookupName ends up with an empty
// text.
bool LookupTable::Find(int code, CJuxString& name) const
{
    auto found = m_names.find(code);
    if (found == m_names.end())
        return false;
    name = found->second;
    return true;
}

void ParseLookupText(const WCHAR* units, size_t count, LookupTable& table)
{
    if (!units)
        return;
    size_t at = 0;
    // Left in place, the mark would stand before the first digit and turn the first line's code
    // into 0.
    if (count > 0 && units[0] == kByteOrderMark)
        at = 1;
    while (at < count) {
        size_t end = at;
        // Only CR and LF together end a line; either one alone stays part of it. The bounds test
        // comes before the look at the next unit.
        while (end < count && !(units[end] == kCr && end + 1 < count && units[end + 1] == kLf))
            ++end;
        ParseLine(units + at, end - at, table);
        // Steps over both units of the line end. A text that closes with CR LF ends exactly at
        // count, so no empty last line is parsed.
        at = end < count ? end + 2 : count;
    }
}

void LoadLookupFile(const CJuxString& path, LookupTable& table)
{
    unsigned char* bytes = path.GetBuffer(65001);
    if (!bytes)
        return;
    // Copied before the buffer is given back, since the path is needed for up to two opens.
    std::string name(reinterpret_cast<const char*>(bytes));
    path.FreeBuffer(bytes);
    std::FILE* file = std::fopen(name.c_str(), "rb");
    // The file is created in append mode, so one that exists but could not be read keeps its
    // content.
    if (!file) {
        // A missing file is left empty beside the plug-in.
        if (std::FILE* created = std::fopen(name.c_str(), "ab"))
            std::fclose(created);
        return;
    }
    std::vector<unsigned char> content;
    unsigned char chunk[kReadBytes];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        content.insert(content.end(), chunk, chunk + got);
    std::fclose(file);
    // An odd last byte has no partner and is dropped. Pairs are low byte first: 41 00 becomes
    // 0x0041.
    std::u16string units(content.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(content[2 * i] | content[2 * i + 1] << 8);
    ParseLookupText(units.data(), units.size(), table);
}

CJuxString LookupName(const LookupTable& table, int code)
{
    CJuxString name;
    table.Find(code, name);
    return name;
}

// An unnamed code 900 shows as "900", but 0 stays empty because it stands for nothing chosen.
CJuxString CodeText(const LookupTable& table, int code)
{
    CJuxString name = LookupName(table, code);
    if (name.GetLength() > 0 || code == 0)
        return name;
    const std::string digits = std::to_string(code);
    return CJuxString(digits.c_str(), 65001);
}
