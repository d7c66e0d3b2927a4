// The look the user chose: the Interface page copies the manager's record,
// edits the copy and hands it back to CAppearanceManager::ApplySettings.
#pragma once

#include "CJuxString.h"

struct AppearanceSettings {
    CJuxString skin;      // folder under Skins
    CJuxString smileys;   // folder under Smilies
    int textSmileys = 0;  // 1: smileys shown as text
    CJuxString language;  // the pack is Langs/Jux_<language>
};
