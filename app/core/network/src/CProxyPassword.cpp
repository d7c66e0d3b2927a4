/*
 * Encrypts the proxy password for storage with CryptProtectData and opens it again. Unprotect also
 * takes a value kept as plain text and reports that through plain, so the caller can protect it.
 */
#include "CProxyPassword.h"

#include <cstring>

#include "wincrypt.h"

bool CProxyPassword::Protect(const CJuxString& password, std::vector<BYTE>& stored)
{
    stored.clear();
    unsigned char* utf8 = password.GetBuffer(65001);
    if (utf8 == nullptr) {
        return false;
    }
    DATA_BLOB in{static_cast<DWORD>(std::strlen(reinterpret_cast<char*>(utf8))), utf8};
    DATA_BLOB out{};
    bool ok = CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out) != FALSE;
    // The clear copy is wiped before its memory is given back.
    std::memset(utf8, 0, in.cbData);
    password.FreeBuffer(utf8);
    if (ok) {
        stored.assign(out.pbData, out.pbData + out.cbData);
        CryptFreeDataBlob(&out);
    }
    return ok;
}

CJuxString CProxyPassword::Unprotect(const BYTE* stored, int size, bool* plain)
{
    // Set to false first, so each early return below leaves a defined answer.
    if (plain != nullptr) {
        *plain = false;
    }
    if (stored == nullptr || size <= 0) {
        return CJuxString();
    }
    DATA_BLOB in{static_cast<DWORD>(size), const_cast<BYTE*>(stored)};
    DATA_BLOB out{};
    if (CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        CJuxString password(reinterpret_cast<const char*>(out.pbData), static_cast<int>(out.cbData), 65001);
        CryptFreeDataBlob(&out);
        return password;
    }
    // An older value stored as text. A protected value that no longer opens
    // (its key is gone) is not text: the password is then empty.
    CJuxString text(reinterpret_cast<const char*>(stored), size, 65001);
    for (int i = 0; i < text.GetLength(); ++i) {
        WCHAR c = text.GetUnits()[i];
        // 0xFFFD is the replacement character for bytes that are not valid UTF-8, which an
        // encrypted blob will normally contain; it and control characters rule out text.
        if (c < 0x20 || c == 0x7F || c == 0xFFFD) {
            return CJuxString();
        }
    }
    if (plain != nullptr) {
        *plain = true;
    }
    return text;
}
