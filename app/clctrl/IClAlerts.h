// Sounds and notification bubbles the contact-list control raises, and the
// other dialogs its menus open. Each may be null.
#pragma once

#include <windows.h>

#include "CJuxString.h"

class IClAlerts {
public:
    virtual void PlaySound(int sound) = 0;
    virtual void NotifyMessage(int serial, int image, int contact, const CJuxString& text) = 0;
    virtual void NotifyContactOnline(int contact) = 0;
    virtual void NotifyContactOffline(int contact) = 0;
    virtual void RemoveContact(int contact) = 0;
    // A warning for the user.
    virtual void Warn(const CJuxString&) {}

protected:
    ~IClAlerts() = default;
};

class IClDialogs {
public:
    // Asks for a group or contact name; false when cancelled.
    virtual bool AskName(HWND parent, CJuxString& name) = 0;
    virtual void ShowAccountOptions(HWND parent, int account) = 0;
    virtual void ShowContactDetails(HWND parent, int contact) = 0;
    virtual void CopyText(const CJuxString& text) = 0;
    virtual void ResetIdleTimer() = 0;

protected:
    ~IClDialogs() = default;
};
