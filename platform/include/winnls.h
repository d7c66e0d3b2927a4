// Code page conversion between UTF-16 and byte strings.
// Supported code pages: CP_UTF8 (65001), 1251 (Cyrillic) and CP_ACP, which is
// Windows-1252 here (as are CP_OEMCP and CP_THREAD_ACP).
#pragma once

#include "wintypes.h"

// The kernel library hides everything but these declarations.
#pragma GCC visibility push(default)

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

using LPBOOL = BOOL*;

// Byte string -> UTF-16. cbMultiByte -1 converts up to and including the
// terminating zero. cchWideChar 0 returns the number of units needed.
// Returns 0 on failure (GetLastError: ERROR_INVALID_PARAMETER,
// ERROR_INSUFFICIENT_BUFFER, ERROR_NO_UNICODE_TRANSLATION).
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);

// UTF-16 -> byte string. cchWideChar -1 converts up to and including the
// terminating zero. cbMultiByte 0 returns the number of bytes needed.
// Characters a single-byte code page lacks become lpDefaultChar[0] (or '?')
// and set *lpUsedDefaultChar; UTF-8 has no default character (the flag is
// reported FALSE).
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT CodePage);

#pragma GCC visibility pop
