// The exchange and command callbacks of the preferences' pages, one source
// file per page; their dialog templates are in Preferences.jrc.
#pragma once

#include <windows.h>

#include "DlgPageInfo.h"

namespace prefs {

// Dialog templates of the pages.
inline constexpr int kGeneralDialog = 158;
inline constexpr int kContactListDialog = 137;
inline constexpr int kEventsDialog = 148;
inline constexpr int kHistoryDialog = 154;
inline constexpr int kAntiSpamDialog = 165;
inline constexpr int kSoundsDialog = 140;
inline constexpr int kInterfaceDialog = 143;
inline constexpr int kConnectionDialog = 134;
inline constexpr int kAccountsDialog = 130;

// Sent to the main window when "CL online only" changed: its menu is rebuilt.
inline constexpr UINT kRebuildMainMenuMessage = WM_USER + 106;

DlgPageResult GeneralExchange(HWND page, int direction, int itemId);
int GeneralCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult ContactListExchange(HWND page, int direction, int itemId);
DlgPageResult EventsExchange(HWND page, int direction, int itemId);
int EventsCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult HistoryExchange(HWND page, int direction, int itemId);
int HistoryCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult AntiSpamExchange(HWND page, int direction, int itemId);
int AntiSpamCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult SoundsExchange(HWND page, int direction, int itemId);
int SoundsCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult InterfaceExchange(HWND page, int direction, int itemId);
int InterfaceCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult ConnectionExchange(HWND page, int direction, int itemId);
int ConnectionCommand(HWND page, int id, int code, LPARAM data);
DlgPageResult AccountsExchange(HWND page, int direction, int itemId);
int AccountsCommand(HWND page, int id, int code, LPARAM data);

}  // namespace prefs
