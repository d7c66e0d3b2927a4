#include "CStringPairs.h"

#include <cstring>
#include <new>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char* SkipBlanks(char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

// Cuts trailing blanks of [begin, end) by writing 0 over the first of them.
void TrimEnd(char* begin, char* end)
{
    while (end > begin && IsBlank(end[-1]))
        --end;
    *end = 0;
}

// Reads a quoted value at p (on the opening quote), unescaping it in place.
// Returns the position after the closing quote, or null when it is missing.
char* ReadQuoted(char* p, char*& value)
{
    value = ++p;
    char* out = p;
    while (*p && *p != '"') {
        if (*p == '\\' && p[1])
            ++p;
        *out++ = *p++;
    }
    if (*p != '"')
        return nullptr;
    TrimEnd(value, out);
    return p + 1;
}

// Reads a bare token at p, up to a comma, a blank or the end.
char* ReadToken(char* p, char*& value)
{
    value = p;
    while (*p && *p != ',' && !IsBlank(*p))
        ++p;
    if (*p)
        *p++ = 0;
    return p;
}

}  // namespace

CStringPairs::CStringPairs(char* text)
{
    if (!text)
        return;
    Pair work[MaxPairs];
    int count = 0;
    char* p = text;
    for (;;) {
        p = SkipBlanks(p);
        while (*p == ',')
            p = SkipBlanks(p + 1);
        if (!*p || count == MaxPairs)
            break;
        char* equals = std::strchr(p, '=');
        if (!equals)
            break;
        char* key = p;
        TrimEnd(key, equals);
        *equals = 0;
        p = equals + 1;
        while (*p == ' ' || *p == '\t')
            ++p;
        char* value = nullptr;
        p = (*p == '"') ? ReadQuoted(p, value) : ReadToken(p, value);
        if (!p)
            break;  // unterminated quote: the pair is dropped
        work[count].key = key;
        work[count].value = value;
        ++count;
    }
    if (count == 0)
        return;
    m_pairs = new (std::nothrow) Pair[count];
    if (m_pairs) {
        std::memcpy(m_pairs, work, sizeof(Pair) * static_cast<size_t>(count));
        m_count = count;
    }
}

CStringPairs::CStringPairs(const CStringPairs& other)
{
    CopyFrom(other);
}

CStringPairs::~CStringPairs()
{
    delete[] m_pairs;
}

CStringPairs& CStringPairs::operator=(const CStringPairs& other)
{
    if (this != &other) {
        delete[] m_pairs;
        m_pairs = nullptr;
        m_count = 0;
        CopyFrom(other);
    }
    return *this;
}

void CStringPairs::CopyFrom(const CStringPairs& other)
{
    if (other.m_count == 0)
        return;
    m_pairs = new (std::nothrow) Pair[other.m_count];
    if (m_pairs) {
        std::memcpy(m_pairs, other.m_pairs, sizeof(Pair) * static_cast<size_t>(other.m_count));
        m_count = other.m_count;
    }
}

const char* CStringPairs::operator[](const char* key) const
{
    if (key) {
        for (int i = 0; i < m_count; ++i) {
            if (std::strcmp(m_pairs[i].key, key) == 0)
                return m_pairs[i].value;
        }
    }
    return "";
}
