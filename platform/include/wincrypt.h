// The platform's per-user data protection: a block protected by one user can
// be unprotected only with that user's key. Here the key is 32 random bytes in
// a 0600 file of the user's configuration folder ($XDG_CONFIG_HOME or
// ~/.config, subfolder jux), made on first use; blocks are sealed with
// AES-256-GCM.
#pragma once

#include "wintypes.h"

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};
using CRYPT_INTEGER_BLOB = DATA_BLOB;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1

// The output block is allocated by the call; free it with CryptFreeDataBlob.
BOOL CryptProtectData(const DATA_BLOB* dataIn, LPCWSTR description, const DATA_BLOB* entropy, PVOID reserved,
                      PVOID prompt, DWORD flags, DATA_BLOB* dataOut);
// Fails (FALSE) for a block that was not protected, was changed, or was
// protected under another key.
BOOL CryptUnprotectData(const DATA_BLOB* dataIn, LPWSTR* description, const DATA_BLOB* entropy, PVOID reserved,
                        PVOID prompt, DWORD flags, DATA_BLOB* dataOut);
void CryptFreeDataBlob(DATA_BLOB* blob);
