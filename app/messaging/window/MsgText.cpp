#include "MsgText.h"

#include "CAppearanceManager.h"

CJuxString MsgText(int id, const char16_t* fallback)
{
    CJuxString text;
    if (CAppearanceManager* appearance = CAppearanceManager::Instance()) {
        if (appearance->GetString(id, text) && text.GetLength() > 0)
            return text;
    }
    return CJuxString(fallback);
}
