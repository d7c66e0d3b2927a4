// A small language pack for the loader tests, built in three forms: English
// texts in UTF-8, Russian texts in code page 1251, and one without the export.
#include "CJuxString.h"

namespace {

#if defined(PACK_RUSSIAN)
constexpr int kCodePage = 1251;
const char* const kTexts[] = {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xCE\xCA"};  // "Привет", "ОК"
#else
constexpr int kCodePage = 65001;
const char* const kTexts[] = {"Hello", "OK", "\xC5\xBEluou\xC4\x8Dk\xC3\xBD"};  // the last one "žluoučký"
#endif

}  // namespace

#if defined(PACK_WITHOUT_EXPORT)
bool MUI_GetText(int id, CJuxString& out)
#else
bool MUI_GetString(int id, CJuxString& out)
#endif
{
    if (static_cast<unsigned>(id) >= sizeof kTexts / sizeof kTexts[0])
        return false;
    out = CJuxString(reinterpret_cast<const unsigned char*>(kTexts[id]), kCodePage);
    return true;
}
