// A main-program language pack for the appearance tests, in English (UTF-8)
// or Russian (code page 1251). Text 2 is the status name "Online".
#include "CJuxString.h"

bool MUI_GetString(int id, CJuxString& out)
{
#if defined(PACK_RUSSIAN)
    if (id != 2)
        return false;
    out = CJuxString("\xC2 \xF1\xE5\xF2\xE8", 1251);  // "В сети"
#else
    if (id != 2)
        return false;
    out = CJuxString("Online", 65001);
#endif
    return true;
}
