// Interface: skin, smiley set, text smileys and language; the way to the
// colour-scheme editor of the chosen skin.
#include "AppearanceMessages.h"
#include "CAppearanceManager.h"
#include "PageControls.h"
#include "PreferencesPages.h"
#include "PreferencesServices.h"

namespace prefs {

namespace {

constexpr int kSkin = 1032;
constexpr int kColors = 1019;
constexpr int kSmileys = 1033;
constexpr int kTextSmileys = 1044;
constexpr int kLanguage = 1034;

// Fills the three combo boxes from what the appearance manager lists and selects the current
// names. The same array serves all three lists in turn, so each list must be in its combo box
// before the next one is fetched.
void Load(HWND page, CAppearanceManager& appearance)
{
    AppearanceSettings current = appearance.GetSettings();
    CJuxArray<WCHAR*> names;
    HWND skin = GetDlgItem(page, kSkin);
    SendMessageW(skin, CB_RESETCONTENT, 0, 0);
    bool anySkin = appearance.ListSkins(names);
    // A negative result means the current skin was not selected, for example because it is not
    // among the listed names.
    if (FillComboWithNames(skin, names, current.skin) < 0) {
        // With no skins to show, the current name is added by hand so that the box is not left
        // empty. If it has no text buffer, an empty string takes its place.
        if (!anySkin || SendMessageW(skin, CB_GETCOUNT, 0, 0) == 0) {
            SendMessageW(skin, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(current.skin.GetUnits() ? current.skin.GetUnits() : u""));
        }
        // Selects the first row, which is either the name just added or the first listed skin. In
        // the second case the next store sees a skin other than the current one and applies it.
        SendMessageW(skin, CB_SETCURSEL, 0, 0);
    }
    HWND smileys = GetDlgItem(page, kSmileys);
    SendMessageW(smileys, CB_RESETCONTENT, 0, 0);
    appearance.ListSmileySets(names);
    FillComboWithNames(smileys, names, current.smileys);
    SetChecked(page, kTextSmileys, current.textSmileys != 0);
    HWND language = GetDlgItem(page, kLanguage);
    SendMessageW(language, CB_RESETCONTENT, 0, 0);
    appearance.ListLanguages(names);
    FillComboWithNames(language, names, current.language);
}

void Store(HWND page, CAppearanceManager& appearance)
{
    AppearanceSettings current = appearance.GetSettings();
    // Starts as a copy, so settings without a control on this page reach ApplySettings unchanged.
    AppearanceSettings chosen = current;
    SelectedComboText(GetDlgItem(page, kSkin), chosen.skin);
    SelectedComboText(GetDlgItem(page, kSmileys), chosen.smileys);
    SelectedComboText(GetDlgItem(page, kLanguage), chosen.language);
    chosen.textSmileys = IsChecked(page, kTextSmileys) ? 1 : 0;
    // ApplySettings is skipped altogether when the four values on the page are as before, so
    // pressing Apply for another page does not reload the skin or the language.
    if (chosen.skin == current.skin && chosen.smileys == current.smileys && chosen.language == current.language &&
        chosen.textSmileys == current.textSmileys)
        return;
    // The settings are applied before the language message is posted, so the sheet finds the new
    // language in place. Posting also lets this exchange finish before the pages are loaded again.
    appearance.ApplySettings(chosen);
    // The sheet re-titles its tabs and reloads its pages in the new language.
    if (chosen.language != current.language)
        PostMessageW(GetParent(page), WM_LANG_CHANGED, 0, 0);
}

}  // namespace

DlgPageResult InterfaceExchange(HWND page, int direction, int)
{
    CAppearanceManager* appearance = GetPreferencesServices().appearance;
    if (direction == kDlgPageLoad) {
        SetLabels(page, {{1069, 92, u"Skin/Icons:"},
                         {kColors, 93, u"Colors"},
                         {1070, 94, u"- press to edit most colors"},
                         {1071, 95, u"Smilies:"},
                         {1105, 96, u"Use text smilies"},
                         {1073, 97, u"User interface language:"}});
        if (appearance)
            Load(page, *appearance);
    } else if (direction == kDlgPageStore && appearance) {
        // Reached only with a manager; without one the combo boxes were not filled either.
        Store(page, *appearance);
    }
    return Success();
}

int InterfaceCommand(HWND page, int id, int code, LPARAM)
{
    if (id != kColors || code != BN_CLICKED)
        return 0;
    CJuxString skin;
    const PreferencesServices& services = GetPreferencesServices();
    // The editor gets the skin selected in the box, which need not be applied yet. Without an
    // editor callback or a selected skin the button does nothing.
    if (services.editColors && SelectedComboText(GetDlgItem(page, kSkin), skin))
        services.editColors(page, skin);
    return 0;
}

}  // namespace prefs
