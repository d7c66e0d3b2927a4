/*
 * Supplies the brush that dialogs and their controls are painted with, falling back to the system
 * window colour while there is no appearance manager.
 */
#include "AppBackground.h"

#include "CAppearanceManager.h"

HBRUSH GetAppBackgroundBrush() {
    if (CAppearanceManager* appearance = CAppearanceManager::Instance()) {
        return appearance->GetBackgroundBrush(0);
    }
    return GetSysColorBrush(COLOR_WINDOW);
}

HBRUSH AlignedAppBackground(HDC dc, HWND control)
{
    POINT origin{0, 0};
    if (control)
        ClientToScreen(control, &origin);
    // With a control at screen position (10, 40) the brush origin becomes (-10, -40), so a
    // patterned brush lines up with the screen and continues across neighbouring controls.
    SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
    SetBkMode(dc, TRANSPARENT);
    return GetAppBackgroundBrush();
}
