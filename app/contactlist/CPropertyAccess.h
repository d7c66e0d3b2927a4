// Typed access to the values of an entry's property bag. A getter succeeds
// only for a value of exactly its width (1, 2 or 4 bytes, little-endian);
// strings are UTF-8 without terminator, and an empty one counts as missing.
// Setters replace the value or add the key.
#pragma once

#include "CJuxString.h"

class CPropertyBag;

class CPropertyAccess {
public:
    // Copies the value when it fits in size bytes; size is left as it was.
    static bool GetBinary(const CPropertyBag& bag, const CJuxString& key, void* buffer, unsigned size);
    static bool GetString(const CPropertyBag& bag, const CJuxString& key, CJuxString& value);
    static bool GetDword(const CPropertyBag& bag, const CJuxString& key, int& value);
    static bool GetWord(const CPropertyBag& bag, const CJuxString& key, short& value);
    static bool GetByte(const CPropertyBag& bag, const CJuxString& key, unsigned char& value);

    static void SetBinary(CPropertyBag& bag, const CJuxString& key, const void* data, int length);
    static void SetString(CPropertyBag& bag, const CJuxString& key, const CJuxString& value);
    static void SetDword(CPropertyBag& bag, const CJuxString& key, int value);
    static void SetWord(CPropertyBag& bag, const CJuxString& key, short value);
    static void SetByte(CPropertyBag& bag, const CJuxString& key, unsigned char value);

private:
    // Reads a value of exactly size bytes.
    static bool GetExact(const CPropertyBag& bag, const CJuxString& key, void* value, unsigned size);
};
