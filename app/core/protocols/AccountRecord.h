// The manager's entry per account.
#pragma once

#include <windows.h>

#include <memory>

#include "CPropertyBag.h"
#include "JUX_GUID.h"

struct AccountRecord {
    JUX_GUID protocol{};
    unsigned handle = 0;         // the account's event queue id
    HMODULE module = nullptr;    // this account's own load reference
    std::unique_ptr<CPropertyBag> settings;
};
