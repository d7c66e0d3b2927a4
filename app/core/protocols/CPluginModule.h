// Loading a protocol plug-in's library and binding its three exports.
//
// Loading a library runs its code, so a library that other users could have
// replaced (the file or any folder above it writable by group or others, or
// owned by another user) is refused with a line on the debug output.
#pragma once

#include <windows.h>

#include "CJuxString.h"
#include "ProtocolExports.h"

struct PluginExports {
    Protocols::GetProtocolInfoProc getProtocolInfo = nullptr;
    Protocols::CreateAccountProc createAccount = nullptr;
    Protocols::DestroyAccountProc destroyAccount = nullptr;

    bool IsComplete() const { return getProtocolInfo && createAccount && destroyAccount; }
};

class CPluginModule {
public:
    // True when nobody but the owner (the current user or root) can change the
    // library or the folders it is loaded from.
    static bool IsTrusted(const CJuxString& libraryPath);

    // Loads the library after the trust check; null when refused or failed.
    static HMODULE Load(const CJuxString& libraryPath);
    static void Unload(HMODULE module);

    // Binds whichever of the three exports the library has.
    static PluginExports Bind(HMODULE module);
};
