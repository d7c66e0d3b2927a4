// Typed reads and writes of one account's settings bag. A getter leaves its
// output untouched and returns false when the key is missing or the stored
// width does not fit; a setter replaces the value with exactly the new bytes.
#pragma once

#include "CJuxString.h"

class CPropertyBag;

class CAccountSettings {
public:
    static bool GetSize(CPropertyBag& bag, const CJuxString& key, int* size);
    static bool GetBinary(CPropertyBag& bag, const CJuxString& key, void* buffer, unsigned* size);
    static bool GetString(CPropertyBag& bag, const CJuxString& key, CJuxString& value);
    // Exactly width bytes (1, 2 or 4), little-endian.
    static bool GetFixed(CPropertyBag& bag, const CJuxString& key, void* value, unsigned width);

    static void SetBinary(CPropertyBag& bag, const CJuxString& key, const void* data, int size);
    static void SetString(CPropertyBag& bag, const CJuxString& key, const CJuxString& value);
};
