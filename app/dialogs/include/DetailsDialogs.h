// Opening the details dialogs and reloading an open one when its account
// reports fresh details. At most one dialog of each kind is open (they are
// modal). Show* run on the GUI thread; Reload* may be called from any thread
// (the GUI's event queue): they post to the open dialog, which reloads its
// pages on its own thread when it still shows that contact or account.
#pragma once

#include <windows.h>

void ShowContactDetails(HWND parent, int contact);
void ShowAccountDetails(HWND parent, int accountNo);
void ReloadContactDetails(int contact);
void ReloadAccountDetails(int accountNo);
