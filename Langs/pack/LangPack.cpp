// The one export of every language pack: the text of an id, from the table
// generated for the pack (kCodePage and kTexts, see JuxLangPack.cmake).
#include "CJuxString.h"

namespace {

#include "LangTable.inc"

constexpr unsigned kTextCount = sizeof kTexts / sizeof kTexts[0];

}  // namespace

__attribute__((visibility("default"))) bool MUI_GetString(int id, CJuxString& out)
{
    // Unsigned, so that a negative id is past the end too.
    if (static_cast<unsigned>(id) > kTextCount - 1)
        return false;
    out = CJuxString(reinterpret_cast<const unsigned char*>(kTexts[id]), kCodePage);
    return true;
}
