// Resource numbers, command ids and private messages of the main program.
#pragma once

#include <windows.h>

#include "AppearanceMessages.h"
#include "ResourceIds.h"

// Private messages of the main window.
inline constexpr UINT WM_TRAY_NOTIFY = WM_USER + 100;
inline constexpr UINT WM_REBUILD_MAIN_MENU = WM_USER + 106;
// A later start of the program asks this copy to come to the front.
inline constexpr UINT WM_RAISE_MAIN_WINDOW = WM_USER + 110;
// Opens the preferences at the page in wParam (posted at start-up).
inline constexpr UINT WM_SHOW_PREFERENCES = WM_USER + 111;
inline constexpr int kAccountsPreferencesPage = 8;

// Controls of the main window.
inline constexpr int IDC_STATUS_TOOLBAR = 1;

// Commands.
inline constexpr int ID_STATUS_BUTTON_FIRST = 500;
inline constexpr int ID_STATUS_BUTTON_LAST = 599;
inline constexpr int ID_STATUS_MENU_FIRST = 600;
inline constexpr int ID_STATUS_MENU_LAST = 699;
inline constexpr int ID_ITEM_MENU_AUTO = 4050;
inline constexpr int ID_QUIT = 5000;
inline constexpr int ID_ABOUT = 5001;
inline constexpr int ID_PREFERENCES = 5002;
inline constexpr int ID_OFFLINE_CONTACTS = 5003;
inline constexpr int ID_VIEW_MODE = 5004;
inline constexpr int ID_MY_DETAILS = 5005;
inline constexpr int ID_FIND_USERS = 5006;
inline constexpr int ID_ACCOUNT_ENTRY_FIRST = 5007;
inline constexpr int ID_MAIN_MENU_AUTO = 5100;
inline constexpr int ID_SOFTKEY_LEFT = 32779;
inline constexpr int ID_SOFTKEY_RIGHT = 32778;
inline constexpr int ID_ACCEL_SELECT_ALL = 40002;
inline constexpr int ID_ACCEL_QUIT = 40000;

// Whether a command belongs to the right soft key's menu.
inline bool IsItemMenuCommand(int id)
{
    return (id >= 1000 && id <= 1099) || (id >= 2000 && id <= 2099) || (id >= 4000 && id <= 4099);
}

// Texts of the main program's language pack.
inline constexpr int TXT_MENU = 15;
inline constexpr int TXT_FIND_USERS = 16;
inline constexpr int TXT_MY_DETAILS = 17;
inline constexpr int TXT_SHOW_OFFLINE = 18;
inline constexpr int TXT_HIDE_OFFLINE = 19;
inline constexpr int TXT_SIMPLE_MODE = 20;
inline constexpr int TXT_GROUP_MODE = 21;
inline constexpr int TXT_PREFERENCES = 22;
inline constexpr int TXT_ABOUT = 23;
inline constexpr int TXT_QUIT = 24;
inline constexpr int TXT_LEGAL = 194;
inline constexpr int TXT_OK = 208;
inline constexpr int TXT_CANCEL = 209;
inline constexpr int TXT_UPDATE = 212;
inline constexpr int TXT_CLOSE = 213;

// Skin pictures of the main menu.
inline constexpr int IMG_QUIT = 60;
inline constexpr int IMG_ABOUT = 61;
inline constexpr int IMG_PREFERENCES = 62;
inline constexpr int IMG_SIMPLE_MODE = 63;
inline constexpr int IMG_GROUP_MODE = 64;
inline constexpr int IMG_SHOW_OFFLINE = 65;
inline constexpr int IMG_HIDE_OFFLINE = 66;
inline constexpr int IMG_MY_DETAILS = 67;
inline constexpr int IMG_FIND_USERS = 68;
