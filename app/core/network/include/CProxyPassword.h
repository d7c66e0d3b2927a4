// The stored form of the proxy password: its UTF-8 bytes protected by the
// platform's per-user data protection. A stored value that does not
// unprotect is an older plain one and is taken as UTF-8 text, unless it is
// not text at all (a protected value whose key is gone): then it is empty.
#pragma once

#include <vector>

#include "CJuxString.h"
#include "wintypes.h"

class CProxyPassword {
public:
    // False when the password cannot be protected; it is then not stored.
    static bool Protect(const CJuxString& password, std::vector<BYTE>& stored);
    // *plain (when given) tells whether the value was an older plain one.
    static CJuxString Unprotect(const BYTE* stored, int size, bool* plain = nullptr);
};
