// The dialogs the contact-list control opens from its menus (the name
// dialog, an account's options, a contact's details), the clipboard, and
// keeping the device awake while "Don't sleep" is on.
#pragma once

#include "IClAlerts.h"

class CClDialogs final : public IClDialogs {
public:
    bool AskName(HWND parent, CJuxString& name) override;
    void ShowAccountOptions(HWND parent, int account) override;
    void ShowContactDetails(HWND parent, int contact) override;
    void CopyText(const CJuxString& text) override;
    void ResetIdleTimer() override;
};
