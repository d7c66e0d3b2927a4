#include "AppBackground.h"

#include "CAppearanceManager.h"

HBRUSH GetAppBackgroundBrush() {
    if (CAppearanceManager* appearance = CAppearanceManager::Instance()) {
        return appearance->GetBackgroundBrush(0);
    }
    return GetSysColorBrush(COLOR_WINDOW);
}
