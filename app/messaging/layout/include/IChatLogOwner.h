// The chat page a chat log view belongs to: it takes the characters typed in
// the log and the quotes made from it. A history viewer's log has none.
#pragma once

#include <windows.h>

class IChatLogOwner {
public:
    virtual HWND GetOwnerWindow() = 0;
    // Puts text into the page's input at its caret.
    virtual void InsertText(const WCHAR* text) = 0;

protected:
    ~IChatLogOwner() = default;
};
