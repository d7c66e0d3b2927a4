// UTF-16 text with value semantics, shared by every module.
//
// The string holds its units in a heap block followed by a 0 unit that the
// length does not count, so the terminated views cost nothing; they stay valid
// until the string next changes. Byte text is converted at the edges through a
// code page: 65001 (UTF-8), 1251 (Cyrillic) or 0 (the ANSI code page).
// Nothing throws: a failed allocation or conversion gives an empty string.
#pragma once

#include <windows.h>

class CJuxString {
public:
    CJuxString();
    CJuxString(const CJuxString& other);
    CJuxString(CJuxString&& other) noexcept;
    // Copy of a 0-terminated UTF-16 text; null gives an empty string.
    CJuxString(const WCHAR* text);
    // 0-terminated byte text in the code page.
    CJuxString(const unsigned char* text, int codePage);
    CJuxString(const char* text, int codePage);
    // Exactly `length` bytes (0 bytes included) in the code page.
    CJuxString(const unsigned char* bytes, int length, int codePage);
    CJuxString(const char* bytes, int length, int codePage);
    virtual ~CJuxString();

    const CJuxString& operator=(const CJuxString& other);
    const CJuxString& operator=(CJuxString&& other) noexcept;

    int GetLength() const { return m_length; }

    bool operator==(const CJuxString& other) const;
    bool operator!=(const CJuxString& other) const;
    bool operator<(const CJuxString& other) const;
    bool operator<=(const CJuxString& other) const;
    bool operator>(const CJuxString& other) const;
    bool operator>=(const CJuxString& other) const;

    // One-unit string at the index; empty past the end or at a 0 unit.
    CJuxString operator[](int index) const;
    CJuxString operator+(const CJuxString& other) const;
    const CJuxString& operator+=(const CJuxString& other);

    // Terminated view, owned by the string; null only when an empty string
    // cannot get its one-unit block.
    operator WCHAR*();
    // Terminated view of a const string ("" when empty).
    operator const WCHAR*() const;

    CJuxString Substring(int start, int count) const;
    int Find(int start, const CJuxString& what) const;
    void Remove(const CJuxString& what);
    void ToLower();

    // New 0-terminated byte copy in the code page; free it with FreeBuffer.
    unsigned char* GetBuffer(int codePage) const;
    void FreeBuffer(unsigned char* const buffer) const;

    // Base64 of the units taken as bytes (each unit's low byte).
    CJuxString GetBase64EncodedString() const;
    static CJuxString GetBase64EncodedString(const unsigned char* data, int length);
    // Decodes the text as base64 and converts the bytes through code page 0;
    // malformed input gives an empty string.
    CJuxString GetBase64DecodedString() const;

    // Units of the text (terminated); null for a string without a block.
    const WCHAR* GetUnits() const { return m_units; }

private:
    int Compare(const CJuxString& other) const;
    bool Assign(const WCHAR* units, int length);
    void FromBytes(const unsigned char* bytes, int length, int codePage);

    WCHAR* m_units = nullptr;
    int m_length = 0;
};

// Comparisons with a literal, so that `s == u"x"` is not ambiguous with the
// pointer comparison through the terminated view.
bool operator==(const CJuxString& a, const WCHAR* b);
bool operator!=(const CJuxString& a, const WCHAR* b);
bool operator==(const WCHAR* a, const CJuxString& b);
bool operator!=(const WCHAR* a, const CJuxString& b);
