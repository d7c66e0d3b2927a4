// The description of one status of an account or of all accounts together:
// code, display text and the pictures drawn over each other.
#pragma once

#include "CJuxArray.h"
#include "CJuxString.h"

struct AccountStatusInfo {
    int status = 0;
    CJuxString text;
    CJuxArray<int> images{10};

    AccountStatusInfo() = default;
    AccountStatusInfo(const AccountStatusInfo& other) = default;
    AccountStatusInfo& operator=(const AccountStatusInfo& other) = default;
};
