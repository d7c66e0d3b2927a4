/*
 * Turns byte strings into Base64 text and back, copying through the UTF-16 units that CBase64
 * works on.
 */
#include "Base64Text.h"

#include <vector>

#include "CBase64.h"

namespace Base64Text {

std::string Encode(const std::string& bytes)
{
    int n = static_cast<int>(bytes.size());
    // The extra unit is room beyond the text; the return copies only the encoded length.
    std::vector<WCHAR> units(static_cast<size_t>(CBase64::EncodedLength(n)) + 1);
    CBase64::Encode(reinterpret_cast<const unsigned char*>(bytes.data()), n, units.data());
    return std::string(units.begin(), units.begin() + CBase64::EncodedLength(n));
}

bool Decode(const std::string& text, std::string& bytes)
{
    bytes.clear();
    if (text.empty())
        return true;
    std::u16string units(text.begin(), text.end());
    int size = 0;
    // The buffer belongs to this function: it is copied, then freed with delete[].
    unsigned char* decoded = CBase64::Decode(units.c_str(), static_cast<int>(units.size()), size);
    if (!decoded)
        return false;
    bytes.assign(reinterpret_cast<char*>(decoded), static_cast<size_t>(size));
    delete[] decoded;
    return true;
}

}  // namespace Base64Text
