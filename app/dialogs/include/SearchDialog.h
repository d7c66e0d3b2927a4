// The user search dialog of one account: opening it, and handing it the
// account's "Search result" reports. At most one is open (it is modal).
// ShowSearchDialog and the setters run on the GUI thread; AddSearchResult
// runs on the GUI events client's thread.
#pragma once

#include <windows.h>

#include <functional>

#include "SearchResultInfo.h"

void ShowSearchDialog(HWND parent, int accountNo);
// A found user, or the end of the search (contact 0). Ignored while no
// search dialog is open or no search runs.
void AddSearchResult(const SearchResultInfo& result);

// What "Send message" on a found user does with the contact: opens the chat
// (the program sets this to its message window).
void SetSearchChatOpener(std::function<void(int contact)> opener);
// Tracks the result list's popup menu and returns the chosen command; empty
// runs TrackPopupMenuEx.
using SearchMenuTracker = std::function<UINT(HMENU menu, UINT flags, int x, int y, HWND owner)>;
void SetSearchMenuTracker(SearchMenuTracker tracker);
