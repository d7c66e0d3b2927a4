// The three functions every protocol plug-in exports. The program binds them
// by their mangled names, kept with the other export names in ExportNames.h.
#pragma once

#include "ProtocolInfo.h"

namespace Services {
class CServicesManager;
}

// Fills the record describing the protocol.
void GetProtocolInfo(Protocols::ProtocolInfo& info);
// Creates one account; returns its handle, the id of the account's own event
// queue (0 when the account could not be created).
unsigned CreateAccount(Services::CServicesManager* services, unsigned accountNumber, unsigned managerQueueId);
// Destroys the account created with that handle; an unknown handle is ignored.
void DestroyAccount(unsigned handle);

namespace Protocols {

using GetProtocolInfoProc = void (*)(ProtocolInfo& info);
using CreateAccountProc = unsigned (*)(Services::CServicesManager* services, unsigned accountNumber,
                                       unsigned managerQueueId);
using DestroyAccountProc = void (*)(unsigned handle);

// The symbol names to bind them by are in ExportNames.h.

}  // namespace Protocols
