// Text kept protected in the settings (the proxy's and accounts' passwords):
// its UTF-8 bytes sealed by the platform's per-user data protection. A
// stored value that does not unprotect is an older plain one and is taken as
// UTF-8 text, unless it is not text at all (a protected value whose key is
// gone): then it is empty.
//
// Header-only, so that plug-ins use it as the program does: a module that
// includes it links jux_net, which holds the data protection.
#pragma once

#include <cstring>
#include <vector>

#include "CJuxString.h"
#include "wincrypt.h"
#include "wintypes.h"

class CProtectedText {
public:
    // False when the text cannot be protected; it must then not be stored.
    static bool Protect(const CJuxString& text, std::vector<BYTE>& stored)
    {
        stored.clear();
        unsigned char* utf8 = text.GetBuffer(65001);
        if (utf8 == nullptr)
            return false;
        DATA_BLOB in{static_cast<DWORD>(std::strlen(reinterpret_cast<char*>(utf8))), utf8};
        DATA_BLOB out{};
        bool ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out) != FALSE;
        std::memset(utf8, 0, in.cbData);
        text.FreeBuffer(utf8);
        if (ok) {
            stored.assign(out.pbData, out.pbData + out.cbData);
            CryptFreeDataBlob(&out);
        }
        return ok;
    }

    // *plain (when given) tells whether the value was an older plain one,
    // which the caller stores protected at once.
    static CJuxString Unprotect(const BYTE* stored, int size, bool* plain = nullptr)
    {
        if (plain != nullptr)
            *plain = false;
        if (stored == nullptr || size <= 0)
            return CJuxString();
        DATA_BLOB in{static_cast<DWORD>(size), const_cast<BYTE*>(stored)};
        DATA_BLOB out{};
        if (CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
            CJuxString text(reinterpret_cast<const char*>(out.pbData), static_cast<int>(out.cbData), 65001);
            std::memset(out.pbData, 0, out.cbData);
            CryptFreeDataBlob(&out);
            return text;
        }
        CJuxString text(reinterpret_cast<const char*>(stored), size, 65001);
        for (int i = 0; i < text.GetLength(); ++i) {
            WCHAR c = text.GetUnits()[i];
            if (c < 0x20 || c == 0x7F || c == 0xFFFD)
                return CJuxString();
        }
        if (plain != nullptr)
            *plain = true;
        return text;
    }
};
