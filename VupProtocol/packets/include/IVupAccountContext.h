// What the packet classes need of the account that sends them.
#pragma once

#include "CJuxString.h"

class IVupAccountContext {
public:
    // The account's own name (its number), as the "Account name" setting holds it.
    virtual CJuxString GetAccountName() const = 0;

protected:
    ~IVupAccountContext() = default;
};
