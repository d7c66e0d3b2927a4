// The preferences: nine pages of the program's own (General, Contact list,
// Events, History, Anti-spam, Sounds, Interface, Connection, Accounts) over
// the tabbed dialog, soft keys "Apply" and "Cancel". The pages hand their
// values to the modules that own them (PreferencesServices). GUI thread.
#pragma once

#include "CTabDialog.h"

class CPreferencesSheet : public CTabDialog {
public:
    static constexpr int kAccountsPage = 8;

    CPreferencesSheet(HWND parent, int startPage) : CTabDialog(parent, kApplyCancelMenu, startPage) {}
    // Gives the tab pictures back to the image service.
    ~CPreferencesSheet() override;

    bool GetPages(CJuxArray<DlgPageInfo>& pages) override;
    // Storing also writes the owners' records to the settings store, so
    // that what the pages changed is saved soon, not only at exit.
    int DoDataExchange(int direction) override;
};

// Runs the preferences modally with that page current (0 General, 8 Accounts).
void ShowPreferences(HWND parent, int page);
