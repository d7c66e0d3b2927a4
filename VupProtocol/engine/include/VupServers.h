// The built-in login servers and the default "Server name". They are
// placeholders: a user reaches a real server through "Server name" and
// "Server port" with "Move servers" off.
#pragma once

#include "CJuxArray.h"
#include "CJuxString.h"

namespace VupServers {

inline constexpr int Count = 8;

// Five host names, then three IPv4 addresses, in this fixed order.
void Fill(CJuxArray<CJuxString>& servers);
CJuxString DefaultServerName();

}  // namespace VupServers
