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
    const CUtf8Codec::Result size = CUtf8Codec::Encode(path, length, nullptr, 0);
    out->assign(size.count, '\0');
    CUtf8Codec::Encode(path, length, reinterpret_cast<BYTE*>(out->data()), out->size());
    for (char& c : *out) {
        if (c == '\\')
            c = '/';
    }
    return true;
}

std::u16string CPathName::ToWide(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
    const CUtf8Codec::Result size = CUtf8Codec::Decode(bytes, text.size(), nullptr, 0);
    std::u16string out(size.count, u'\0');
    CUtf8Codec::Decode(bytes, text.size(), out.data(), out.size());
    return out;
}
