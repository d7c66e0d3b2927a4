// The main menu behind the left soft key, as a description.
#pragma once

#include <vector>

#include "CJuxString.h"
#include "CMenuInfo.h"

struct MainMenuState {
    std::vector<CJuxString> accountNames;  // in account index order
    bool onlineOnly = false;               // "CL online only"
    bool groupMode = true;                 // "CL mode"
};

// Empties menu and fills it in the main menu's order.
void FillMainMenu(CMenuInfo& menu, const MainMenuState& state);
