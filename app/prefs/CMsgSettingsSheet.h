// The message window's settings: formatting and fonts of the log (History),
// the input (Editor), smileys and the toolbar (Smilies), predefined replies
// and the keys (Controlling). Every page stores through the record's
// setters, which re-apply only what changed; the replies are written into
// the record directly. One sheet is open at a time. GUI thread.
#pragma once

#include "CTabDialog.h"

class CMsgWindowSettings;

class CMsgSettingsSheet : public CTabDialog {
public:
    CMsgSettingsSheet(HWND parent, CMsgWindowSettings* settings);
    bool GetPages(CJuxArray<DlgPageInfo>& pages) override;
    // Storing also writes the record to the settings store (saved soon).
    int DoDataExchange(int direction) override;

    // The record the pages edit: the one the last sheet was made for.
    static CMsgWindowSettings* Settings();
};

// Runs the sheet modally for the record.
void ShowMsgSettings(HWND parent, CMsgWindowSettings* settings);
