// The plug-in's exports and its plug-in-wide state: the accounts by handle
// and the language pack.
#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

#include "CLocalization.h"
#include "JabberAccount.h"
#include "JabberAccounts.h"
#include "JabberImages.h"
#include "JabberPlugin.h"
#include "JabberTexts.h"
#include "ProtocolExports.h"
#include "ServiceGuids.h"

namespace {

// Made when the library loads, freed when it unloads.
struct PluginState {
    std::unique_ptr<CLocalization> localization;

    // JabberTexts is handed a plain pointer while this object keeps the ownership, so the pointer
    // is valid only as long as the state lives.
    PluginState()
    {
        localization = std::make_unique<CLocalization>(GetPluginFolder() + CJuxString(u"Langs"),
                                                       CJuxString(u"Jabber_"));
        JabberTexts::SetLocalization(localization.get());
    }
    // The destructor body runs before the members are destroyed, so JabberTexts lets go of the
    // pointer before the localization is freed.
    ~PluginState() { JabberTexts::SetLocalization(nullptr); }
};

PluginState g_state;

}  // namespace

CJuxString GetPluginFolder()
{
    // Looking up the address of this very function yields the path of the library that contains
    // it, not that of the host program.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&GetPluginFolder), &info) || !info.dli_fname)
        return CJuxString();
    CJuxString path(info.dli_fname, 65001);
    const WCHAR* units = path.GetUnits();
    // Keeps the index of the last separator of either kind. For "/a/Jabber.so" that is 2, and the
    // first 3 characters, "/a/", are returned; a path without a separator gives an empty string.
    int cut = -1;
    for (int i = 0; units && i < path.GetLength(); ++i) {
        if (units[i] == u'/' || units[i] == u'\\')
            cut = i;
    }
    return cut < 0 ? CJuxString() : path.Substring(0, cut + 1);
}

void GetProtocolInfo(Protocols::ProtocolInfo& info)
{
    info.guid = JabberProtocolGuid;
    info.picture = CJuxString(u"jbr_jabber.png");
    info.name = CJuxString(u"Jabber");
    info.authors = CJuxString(u"The Jux team");
}

unsigned CreateAccount(Services::CServicesManager* services, unsigned accountNumber, unsigned managerQueueId)
{
    auto account = std::make_unique<JabberAccount>(services, static_cast<int>(accountNumber),
                                                   static_cast<int>(managerQueueId));
    // The handle is read before the account is moved into the table. A zero handle means failure:
    // the account is destroyed on return and never inserted.
    unsigned handle = account->Handle();
    if (!handle)
        return 0;
    JabberAccounts::Insert(handle, std::move(account));
    return handle;
}

void DestroyAccount(unsigned handle)
{
    std::unique_ptr<JabberAccount> account = JabberAccounts::Take(handle);
    if (!account)
        return;
    // The services pointer is fetched first because the account that supplies it is destroyed on
    // the next line, and the release below still needs it.
    Services::CServicesManager* services = account->Services();
    account.reset();
    // The pictures go with the last account, while the program's image
    // service is still there.
    if (JabberAccounts::IsEmpty())
        JabberImages::ReleaseAll(services);
}
