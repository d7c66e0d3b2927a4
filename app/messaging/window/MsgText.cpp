/*
 * Looks texts up through the appearance manager, handing the fallback along.
 */
#include "MsgText.h"

#include "CAppearanceManager.h"

CJuxString MsgText(int id, const char16_t* fallback)
{
    return CAppearanceManager::TextOf(id, fallback);
}
