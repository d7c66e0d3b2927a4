// MultiByteToWideChar / WideCharToMultiByte over our own code page tables.
#include "CSingleByteCodePage.h"
#include "CUtf8Codec.h"

#include "winbase.h"
#include "winnls.h"

#include <climits>
#include <cstring>

namespace {

// Zero is free to mean failure in both conversions, because empty input is rejected and a success
// counts at least one unit.
int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

size_t WideLength(LPCWSTR s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

}  // namespace

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar)
{
    // A length of -1 means null-terminated, and a zero output size asks only for the count.
    // Identical buffers are refused because the output would overwrite input not yet read.
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr) ||
        static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr))
        return Fail(ERROR_INVALID_PARAMETER);

    const auto* src = reinterpret_cast<const BYTE*>(lpMultiByteStr);
    // The terminator counts as input when the length is -1, so "ab" converts to three units, the
    // last being zero.
    const size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    WCHAR* dst = cchWideChar > 0 ? lpWideCharStr : nullptr;
    const size_t cap = static_cast<size_t>(cchWideChar);

    if (CodePage == CP_UTF8) {
        const CUtf8Codec::Result r = CUtf8Codec::Decode(src, n, dst, cap);
        // Tested before overflow, so when both are reported the strict caller gets the translation
        // error.
        if (r.invalid && (dwFlags & MB_ERR_INVALID_CHARS))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        if (r.overflow)
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<int>(r.count);  // never more units than input bytes
    }

    const CSingleByteCodePage* page = CSingleByteCodePage::ForCodePage(CodePage);
    if (!page)
        return Fail(ERROR_INVALID_PARAMETER);
    // One byte always yields one unit, so the fit is known beforehand and a buffer that is too
    // small is left untouched.
    if (dst) {
        if (n > cap)
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        for (size_t i = 0; i < n; ++i)
            dst[i] = page->ToWide(src[i]);
    }
    return static_cast<int>(n);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar)
{
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr) ||
        static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr))
        return Fail(ERROR_INVALID_PARAMETER);

    const size_t n = cchWideChar == -1 ? WideLength(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    auto* dst = cbMultiByte > 0 ? reinterpret_cast<BYTE*>(lpMultiByteStr) : nullptr;
    const size_t cap = static_cast<size_t>(cbMultiByte);

    if (CodePage == CP_UTF8) {
        // This branch never uses the default character, so the flag is cleared whatever the input
        // holds.
        if (lpUsedDefaultChar)
            *lpUsedDefaultChar = FALSE;
        const CUtf8Codec::Result r = CUtf8Codec::Encode(lpWideCharStr, n, dst, cap);
        if (r.invalid && (dwFlags & WC_ERR_INVALID_CHARS))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        if (r.overflow)
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        // One unit can take three bytes, so the count can outgrow int: 800,000,000 units of U+20AC
        // need 2,400,000,000 bytes, above INT_MAX.
        if (r.count > static_cast<size_t>(INT_MAX))
            return Fail(ERROR_INVALID_PARAMETER);
        return static_cast<int>(r.count);
    }

    const CSingleByteCodePage* page = CSingleByteCodePage::ForCodePage(CodePage);
    if (!page)
        return Fail(ERROR_INVALID_PARAMETER);
    // Only the first byte of the caller's default string is used.
    const BYTE fallback = lpDefaultChar ? static_cast<BYTE>(lpDefaultChar[0]) : static_cast<BYTE>('?');
    bool usedDefault = false;
    size_t o = 0;
    for (size_t i = 0; i < n; ++i) {
        BYTE b;
        if (!page->FromWide(lpWideCharStr[i], &b)) {
            b = fallback;
            usedDefault = true;
            // A surrogate pair is one character: one default byte.
            const WCHAR ch = lpWideCharStr[i];
            if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < n && lpWideCharStr[i + 1] >= 0xDC00 &&
                lpWideCharStr[i + 1] <= 0xDFFF)
                ++i;
        }
        // The count alone cannot predict the fit here, since pairs shrink to one byte, so space is
        // checked per byte. On overflow the bytes already written stay in the buffer and the
        // used-default flag is not set.
        if (dst) {
            if (o >= cap)
                return Fail(ERROR_INSUFFICIENT_BUFFER);
            dst[o] = b;
        }
        ++o;
    }
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    return static_cast<int>(o);
}

UINT GetACP()
{
    return 1252;
}

UINT GetOEMCP()
{
    return 1252;
}

// CP_ACP, CP_OEMCP and CP_THREAD_ACP select a current setting rather than name a page, so they are
// ruled out before the lookup.
BOOL IsValidCodePage(UINT CodePage)
{
    return CodePage == CP_UTF8 || (CodePage != CP_ACP && CodePage != CP_OEMCP && CodePage != CP_THREAD_ACP &&
                                   CSingleByteCodePage::ForCodePage(CodePage) != nullptr);
}
