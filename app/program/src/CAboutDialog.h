// The About dialog: the program's name, its build number and a read-only text
// of the rights and legal notices, the credits and one paragraph per
// installed protocol plug-in.
#pragma once

#include <windows.h>

#include "CAppModalDialog.h"
#include "CJuxString.h"

class CProtocolsManager;

class CAboutDialog : public CAppModalDialog {
public:
    static constexpr int kBuild = 2041;

    explicit CAboutDialog(HWND parent);
    ~CAboutDialog() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnInitDialog() override;
    void OnChangeWindowSize() override;
    // Key 0 "OK" from the language pack, key 1 empty.
    int GetSoftKeyCap(int key, CJuxString& text) override;

    // The About text; protocols may be null (no plug-in paragraphs).
    static CJuxString BuildText(CProtocolsManager* protocols);

private:
    // The texts take the dialog's width; the About text runs down to its
    // bottom in whole lines and scrolls when it is longer.
    void LayoutTexts();

    HFONT m_titleFont = nullptr;
};

// Runs the About dialog modally over parent.
void ShowAboutDialog(HWND parent);
