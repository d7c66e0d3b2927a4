// The plug-in's three exports and what happens when the library is loaded
// and unloaded.
#include <memory>
#include <new>

#include "CVupPlugin.h"
#include "ProtocolExports.h"
#include "ServiceGuids.h"
#include "VupAccount.h"

void GetProtocolInfo(Protocols::ProtocolInfo& info)
{
    info.guid = VupProtocolGuid;
    info.picture = CJuxString(u"vup_proto.png");
    info.name = CJuxString(u"Vup");
    info.authors = CJuxString(u"The Jux developers");
}

unsigned CreateAccount(Services::CServicesManager* services, unsigned accountNumber, unsigned managerQueueId)
{
    if (!services)
        return 0;
    CVupPlugin& plugin = CVupPlugin::Instance();
    plugin.SetServices(services);
    VupAccountEnv env;
    env.services = services;
    std::unique_ptr<VupAccount> account(new (std::nothrow) VupAccount(
        static_cast<int>(accountNumber), static_cast<int>(managerQueueId), env));
    return plugin.AddAccount(std::move(account));
}

void DestroyAccount(unsigned handle) { CVupPlugin::Instance().RemoveAccount(handle); }

namespace {

// Made after the plug-in's shared state, so it goes before it.
struct LibraryLifetime {
    LibraryLifetime() { CVupPlugin::Instance().Load(); }
    ~LibraryLifetime() { CVupPlugin::Instance().Unload(); }
} g_lifetime;

}  // namespace
