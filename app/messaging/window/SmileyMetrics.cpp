/*
 * Measures smileys in the set current at each call, keeping no set pointer between calls.
 */
#include "SmileyMetrics.h"

#include "CAnimationManager.h"
#include "CAppearanceManager.h"
#include "CSmileySet.h"

namespace SmileyMetrics {

CSmileySet* CurrentSet()
{
    // An existing animation manager decides alone: even its null set is returned without asking
    // the appearance manager.
    if (CAnimationManager* manager = CAnimationManager::Instance())
        return manager->GetSmileySet();
    CAppearanceManager* appearance = CAppearanceManager::Instance();
    return appearance ? appearance->GetSmileySet() : nullptr;
}

int Width(int index)
{
    CSmileySet* set = CurrentSet();
    // In a set of 20, index 19 is measured while -1 and 20 give 0.
    return set && index >= 0 && index < set->Count() ? set->At(index)->GetWidth() : 0;
}

int Height(int index)
{
    CSmileySet* set = CurrentSet();
    return set && index >= 0 && index < set->Count() ? set->At(index)->GetHeight() : 0;
}

}  // namespace SmileyMetrics
