/*
 * Rebuilds the whole menu description from the given state, so a changed account list or view mode
 * needs a new call. Accounts appear twice, under finding users and under details, and the command
 * id alone tells the two apart.
 */
#include "MainMenu.h"

#include "ProgramIds.h"
#include "ProgramText.h"

namespace {

CMenuItemInfo Command(int textId, const char16_t* fallback, int id, int image)
{
    CMenuItemInfo item(ProgramText(textId, fallback), static_cast<DWORD>(id), 0);
    item.icons.Append(image);
    return item;
}

CMenuItemInfo SubMenu(int textId, const char16_t* fallback, const CMenuInfo& entries, int id, int image)
{
    CMenuItemInfo item(ProgramText(textId, fallback), entries);
    // This constructor takes the entries but no id, so the id is set afterwards.
    item.id = static_cast<DWORD>(id);
    item.icons.Append(image);
    return item;
}

}  // namespace

void FillMainMenu(CMenuInfo& menu, const MainMenuState& state)
{
    menu.RemoveAll();
    menu.title = CJuxString();
    int n = static_cast<int>(state.accountNames.size());
    if (n > 0) {
        CMenuInfo find;
        CMenuInfo details;
        // The details ids follow the n find ids: two accounts get 5007 and 5008 for finding, 5009
        // and 5010 for details. Up to 46 accounts stay below ID_MAIN_MENU_AUTO (5100).
        for (int i = 0; i < n; ++i) {
            find.Append(CMenuItemInfo(state.accountNames[i], static_cast<DWORD>(ID_ACCOUNT_ENTRY_FIRST + i), 0));
            details.Append(CMenuItemInfo(state.accountNames[i], static_cast<DWORD>(ID_ACCOUNT_ENTRY_FIRST + n + i), 0));
        }
        menu.Append(SubMenu(TXT_FIND_USERS, u"Add/find users", find, ID_FIND_USERS, IMG_FIND_USERS));
        menu.Append(SubMenu(TXT_MY_DETAILS, u"View/change my details", details, ID_MY_DETAILS, IMG_MY_DETAILS));
        menu.Append(CMenuItemInfo());
    }
    // The caption names what the command will do, not the present state; the id is the same either
    // way.
    if (state.onlineOnly)
        menu.Append(Command(TXT_SHOW_OFFLINE, u"Show offline contacts", ID_OFFLINE_CONTACTS, IMG_SHOW_OFFLINE));
    else
        menu.Append(Command(TXT_HIDE_OFFLINE, u"Hide offline contacts", ID_OFFLINE_CONTACTS, IMG_HIDE_OFFLINE));
    if (state.groupMode)
        menu.Append(Command(TXT_SIMPLE_MODE, u"Simple mode", ID_VIEW_MODE, IMG_SIMPLE_MODE));
    else
        menu.Append(Command(TXT_GROUP_MODE, u"Group mode", ID_VIEW_MODE, IMG_GROUP_MODE));
    menu.Append(Command(TXT_PREFERENCES, u"Preferences", ID_PREFERENCES, IMG_PREFERENCES));
    menu.Append(CMenuItemInfo());
    menu.Append(Command(TXT_ABOUT, u"About Jux", ID_ABOUT, IMG_ABOUT));
    menu.Append(Command(TXT_QUIT, u"Quit Jux", ID_QUIT, IMG_QUIT));
}
