// The About dialog: the program's name, its build number and a read-only text
// of the rights and legal notices, the credits and one paragraph per
// installed protocol plug-in.
#pragma once

#include <windows.h>

#include "CJuxString.h"

class CProtocolsManager;

class CAboutDialog {
public:
    static constexpr int kBuild = 2041;
    // The About text; protocols may be null (no plug-in paragraphs).
    static CJuxString BuildText(CProtocolsManager* protocols);
    // Soft-key captions: key 0 "OK", key 1 empty.
    static bool GetSoftKeyCap(int key, CJuxString& text);
};

// Runs the About dialog modally over parent.
void ShowAboutDialog(HWND parent);
