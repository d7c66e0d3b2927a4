// What the extended-status picker needs of a Vup account. The account
// implements it; the picker calls it on the GUI thread while the account's
// own thread may be reading its list, so the account guards its list itself.
#pragma once

#include "CJuxString.h"
#include "XStatusList.h"

class IXStatusAccount {
public:
    // The current extended-status number: 0 (none) to 35.
    virtual int GetXStatus() = 0;
    // A copy of the account's list with the texts of every row.
    virtual void GetXStatusList(XStatusList& out) = 0;
    // Replaces the texts of one row (number - 1); false, nothing changed,
    // for a row past the end.
    virtual bool SetXStatusText(unsigned row, const CJuxString& name, const CJuxString& description) = 0;
    // Stores the number and, while the account is connecting or online,
    // announces the new extended status.
    virtual void SetXStatus(int number) = 0;

protected:
    ~IXStatusAccount() = default;
};
