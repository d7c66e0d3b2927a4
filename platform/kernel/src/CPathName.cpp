/*
 * Converts paths between UTF-16 and UTF-8.
 */
#include "CPathName.h"

#include "CUtf8Codec.h"

#include "winbase.h"

bool CPathName::FromWide(LPCWSTR path, std::string* out)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    size_t length = 0;
    while (path[length])
        ++length;
    if (length == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    *out = CUtf8Codec::ToUtf8(path, length);
    // Replacing byte by byte can't damage other characters, as every byte of a multi-byte UTF-8
    // sequence is 0x80 or above.
    for (char& c : *out) {
        if (c == '\\')
            c = '/';
    }
    return true;
}

std::u16string CPathName::ToWide(const std::string& text)
{
    return CUtf8Codec::ToUtf16(text.data(), text.size());
}
