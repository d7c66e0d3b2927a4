// The details pages of a Jabber account in the program's details dialogs:
// seven own pages (dialogs 144 to 150) that show and edit the details kept
// in the account's settings, the last of which, About, publishes them as the
// account's vCard when it stores; and seven contact pages (137 to 143) that
// show a contact's details from its properties, of which the user writes
// only the note. Opening them while online asks the server for the vCard,
// and the dialog reloads them when it arrives.
// GUI thread only (the page builder runs on the account's queue thread).
#pragma once

#include <windows.h>

#include "CJuxArray.h"
#include "DlgPageInfo.h"

class JabberAccount;

namespace DetailsPages {

inline constexpr int FirstOwnDialog = 144;
inline constexpr int OwnDialogCount = 7;

// Appends the own pages (contact 0) or a contact's, and asks for the vCard
// when online.
void AppendDetailsPages(JabberAccount& account, int contact, CJuxArray<DlgPageInfo>* pages);

}  // namespace DetailsPages
