/*
 * Answers the callbacks of six preferences pages without touching a window or a setting: each
 * exchange reports success, so none of them holds back a dialog that checks its pages before
 * storing, and each command returns 0. The message settings sheet offers no pages.
 */
#include "PreferencesPages.h"
#include "PageControls.h"
namespace prefs {
DlgPageResult EventsExchange(HWND, int, int) { return Success(); }
int EventsCommand(HWND, int, int, LPARAM) { return 0; }
DlgPageResult HistoryExchange(HWND, int, int) { return Success(); }
int HistoryCommand(HWND, int, int, LPARAM) { return 0; }
DlgPageResult AntiSpamExchange(HWND, int, int) { return Success(); }
int AntiSpamCommand(HWND, int, int, LPARAM) { return 0; }
DlgPageResult SoundsExchange(HWND, int, int) { return Success(); }
int SoundsCommand(HWND, int, int, LPARAM) { return 0; }
DlgPageResult InterfaceExchange(HWND, int, int) { return Success(); }
int InterfaceCommand(HWND, int, int, LPARAM) { return 0; }
DlgPageResult ConnectionExchange(HWND, int, int) { return Success(); }
int ConnectionCommand(HWND, int, int, LPARAM) { return 0; }
}
#include "CMsgSettingsSheet.h"
CMsgSettingsSheet::CMsgSettingsSheet(HWND parent, CMsgWindowSettings*) : CTabDialog(parent, kApplyCancelMenu, 0) {}
// False makes the tabbed dialog end at once; the array stays untouched.
bool CMsgSettingsSheet::GetPages(CJuxArray<DlgPageInfo>&) { return false; }
void ShowMsgSettings(HWND, CMsgWindowSettings*) {}
