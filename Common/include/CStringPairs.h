// Parser of key/value lists such as `realm="x", nonce="y", charset=utf-8`.
//
// The text is parsed in place: 0 bytes are written into it and the pairs point
// into it, so it must outlive the list. Values are quoted (a backslash escapes
// the next character) or bare tokens ending at a comma or blank. At most
// MaxPairs pairs are kept; the rest of a longer text is ignored.
#pragma once

class CStringPairs {
public:
    static constexpr int MaxPairs = 100;

    explicit CStringPairs(char* text);
    CStringPairs(const CStringPairs& other);
    ~CStringPairs();
    // Copies the pair array; both lists keep pointing into the same text.
    CStringPairs& operator=(const CStringPairs& other);

    // Value of the first pair with exactly this key, or "" when there is none.
    const char* operator[](const char* key) const;
    int Count() const { return m_count; }

private:
    struct Pair {
        char* key;
        char* value;
    };
    void CopyFrom(const CStringPairs& other);

    int m_count = 0;
    Pair* m_pairs = nullptr;
};
