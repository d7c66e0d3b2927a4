// The search dialog's own "Result" page (dialog 160): its list of found
// users, their drawing and their tap-and-hold menu. GUI thread only.
#pragma once

#include <windows.h>

#include "DlgPageInfo.h"

class CSearchDialog;

namespace SearchResultPage {

// Menu commands of a found user.
constexpr int kCopyAccountName = 1001;
constexpr int kSendMessage = 1002;
constexpr int kContactDetails = 1003;
constexpr int kClear = 1004;
// Commands of the account's own items count up from here.
constexpr int kFirstAutoId = 1100;

DlgPageResult Exchange(HWND page, int direction, int itemId);
int Command(HWND page, int id, int code, LPARAM data);
// Runs a menu command on the result row (-1: none).
void RunCommand(CSearchDialog& dialog, HWND page, int command, int row);

}  // namespace SearchResultPage

// The open search dialog; null when none is open. GUI thread.
CSearchDialog* CurrentSearchDialog();
// What SetSearchChatOpener and SetSearchMenuTracker set.
void OpenSearchChat(int contact);
UINT TrackSearchMenu(HMENU menu, UINT flags, int x, int y, HWND owner);
