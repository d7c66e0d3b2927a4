// The Jabber plug-in's language pack, shared by its accounts and pages.
// The plug-in sets it when it loads and clears it before it unloads.
#pragma once

#include "CJuxString.h"

class CLocalization;

namespace JabberTexts {

void SetLocalization(CLocalization* localization);
CLocalization* Localization();
// The pack's text of the id, or the built-in English text.
CJuxString Get(int id, const char16_t* fallback);
// Switches the pack's language; false when no pack could be loaded.
bool ChangeLanguage(const CJuxString& language);

// Ids of the plug-in's texts.
enum : int {
    StatusOffline = 12,
    StatusOnline = 13,
    WarningConnectFailed = 69,
    WarningConnectionLost = 70,
    WarningAuthFailed = 71,
    WarningPlainRefused = 72,
    WarningNoMechanism = 73,
    WarningLoginTimeout = 74,
    WarningSessionFailed = 75,
    WarningStreamError = 76,
    WarningConflict = 77,
    WarningServerUnverified = 78,
    WarningInvisibleRefused = 79,
    WarningStanzaSkipped = 81,
    WarningDetailsNotPublished = 82,
};

}  // namespace JabberTexts
