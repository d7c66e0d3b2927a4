/*
 * Gives out texts by id from one shared localization object, or the caller's fallback when none is
 * set or the lookup fails. One mutex covers the pointer and the calls made here; calls through the
 * pointer that Localization() returns run outside it.
 */
#include "JabberTexts.h"

#include <atomic>
#include <mutex>

#include "CLocalization.h"

namespace JabberTexts {

namespace {

std::mutex g_lock;  // ChangeLang must not run beside GetString
CLocalization* g_localization = nullptr;

}  // namespace

void SetLocalization(CLocalization* localization)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_localization = localization;
}

CLocalization* Localization()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_localization;
}

CJuxString Get(int id, const char16_t* fallback)
{
    std::lock_guard<std::mutex> lock(g_lock);
    CJuxString text;
    if (g_localization && g_localization->GetString(id, text))
        return text;
    return CJuxString(fallback);
}

bool ChangeLanguage(const CJuxString& language)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_localization && g_localization->ChangeLang(language);
}

}  // namespace JabberTexts
