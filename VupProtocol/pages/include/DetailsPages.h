// The Vup details pages in the program's details dialogs: nine own pages
// (dialogs 146 to 154, item id the account number) that show and edit the
// account's own details and save changes on the network, and nine contact
// pages (137 to 145, item id the contact id) that show a contact's details
// and let the user write only a note. GUI thread only; the page lists are
// built on the account's queue thread.
#pragma once

#include <windows.h>

#include "CJuxArray.h"
#include "DlgPageInfo.h"

class VupAccount;

namespace DetailsPages {

inline constexpr int PageCount = 9;
inline constexpr int FirstContactDialog = 137;
inline constexpr int FirstOwnDialog = 146;
// The own pages' note on why they cannot be edited.
inline constexpr int OfflineNote = 1110;

// Appends the nine pages of a contact's details or of the own ones.
void AppendPages(bool contactPages, CJuxArray<DlgPageInfo>& pages);

// The exchange callbacks, by page (0 General to 8 About).
DlgPageExchangeProc OwnPageExchange(int index);
DlgPageExchangeProc ContactPageExchange(int index);

// The page's label texts: the plug-in's language texts with their English
// fallbacks.
struct Label {
    int control;
    int textId;
    const char* fallback;
};
void SetLabels(HWND page, const Label* labels, int count);

}  // namespace DetailsPages
