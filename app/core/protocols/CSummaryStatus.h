// The summary status of all accounts: how it follows one account's reported
// status. Pure logic; the caller asks the accounts and announces.
#pragma once

#include <functional>
#include <vector>

struct SummaryUpdate {
    int status = 0;         // the new summary status
    bool announce = false;  // whether it is to be announced
};

class CSummaryStatus {
public:
    // reported: the status an account just reported; current: the summary.
    // askAll gives every account's current status (time-outs are negative).
    static SummaryUpdate Update(int reported, int current, const std::function<std::vector<int>()>& askAll);
};
