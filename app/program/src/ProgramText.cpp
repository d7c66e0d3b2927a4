/*
 * Fetches texts through the appearance manager, using a local string so that a failed lookup
 * cannot alter the caller's text.
 */
#include "ProgramText.h"

#include "CAppearanceManager.h"

bool LookUpProgramText(int id, CJuxString& text)
{
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    CJuxString found;
    if (!appearance || !appearance->GetString(id, found))
        return false;
    text = found;
    return true;
}

CJuxString ProgramText(int id, const char16_t* fallback)
{
    CJuxString text;
    if (!LookUpProgramText(id, text))
        text = CJuxString(fallback);
    return text;
}
