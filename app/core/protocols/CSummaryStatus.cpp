#include "CSummaryStatus.h"

#include <algorithm>

#include "ProtocolStatus.h"

SummaryUpdate CSummaryStatus::Update(int reported, int current, const std::function<std::vector<int>()>& askAll)
{
    // Leaving offline, or getting from connecting to connected.
    if ((reported > 0 && current == 0) || (reported > 1 && current == 1))
        return {reported, true};

    std::vector<int> statuses = askAll();

    if (reported != 0 || current <= 0) {
        // The summary is the connected status all connected accounts share.
        int shared = -1;
        for (int status : statuses) {
            if (!Protocols::IsConnected(status))
                continue;
            if (shared >= 0 && shared != status)
                return {current, false};
            shared = status;
        }
        if (shared < 0)
            return {current, false};
        return {shared, true};
    }

    // An account went offline while the summary was not offline.
    int highest = 0;
    for (int status : statuses)
        highest = std::max(highest, status);
    if ((current > 1 && highest < 2) || (current == 1 && highest == 0))
        return {highest, true};
    return {current, false};
}
