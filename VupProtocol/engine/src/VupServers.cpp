/*
 * Supplies the built-in login servers in their fixed order, and the default name.
 */
#include "VupServers.h"

namespace VupServers {

void Fill(CJuxArray<CJuxString>& servers)
{
    // Count sets the size; fewer names would leave null pointers at the end.
    static const char16_t* const kServers[Count] = {
        u"login.vup.example",  u"login1.vup.example", u"login2.vup.example", u"login3.vup.example",
        u"login4.vup.example", u"192.0.2.10",         u"198.51.100.10",      u"203.0.113.10",
    };
    for (const char16_t* server : kServers)
        servers.Append(CJuxString(server));
}

CJuxString DefaultServerName() { return CJuxString(u"login.vup.example"); }

}  // namespace VupServers
