// Decorated names by which modules bind each other's exports with
// GetProcAddress: the Itanium mangling of the declarations given beside each.
#pragma once

namespace ExportNames {

// bool MUI_GetString(int id, CJuxString& out)
inline constexpr char MUI_GetString[] = "_Z13MUI_GetStringiR10CJuxString";


// Protocol plug-ins.
// void GetProtocolInfo(Protocols::ProtocolInfo& info)
inline constexpr char GetProtocolInfo[] = "_Z15GetProtocolInfoRN9Protocols12ProtocolInfoE";
// unsigned CreateAccount(Services::CServicesManager* services, unsigned accountNumber, unsigned managerQueueId)
inline constexpr char CreateAccount[] = "_Z13CreateAccountPN8Services16CServicesManagerEjj";
// void DestroyAccount(unsigned handle)
inline constexpr char DestroyAccount[] = "_Z14DestroyAccountj";
}  // namespace ExportNames
