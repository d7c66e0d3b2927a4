/*
 * Loads a plug-in's library once the check of its path has passed and looks up its exports by
 * name. Load runs the check itself, Bind works on the handle Load returned, and Unload gives back
 * one such load.
 */
#include "CPluginModule.h"

#include <cerrno>
#include <string>

#include "jux/TrustedPath.h"

#include "ExportNames.h"

namespace {

std::string ToUtf8(const CJuxString& text)
{
    unsigned char* bytes = text.GetBuffer(65001);
    if (!bytes)
        return {};
    std::string result(reinterpret_cast<const char*>(bytes));
    // The buffer belongs to the string class and is freed after its bytes are copied.
    text.FreeBuffer(bytes);
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    return result;
}

void Warn(const std::string& path)
{
    std::string line = "Protocol plug-in refused, writable by other users: " + path + "\n";
    CJuxString text(line.c_str(), 65001);
    OutputDebugString(text);
}

}  // namespace

bool CPluginModule::IsTrusted(const CJuxString& libraryPath)
{
    std::string library = ToUtf8(libraryPath);
    if (library.empty())
        return false;
    bool trusted = jux::OpenTrustedFile(library, nullptr);
    // errno has to be read before another call can change it.
    if (!trusted && errno == EACCES)  // a missing library is no warning
        Warn(library);
    return trusted;
}

HMODULE CPluginModule::Load(const CJuxString& libraryPath)
{
    if (!IsTrusted(libraryPath))
        return nullptr;
    CJuxString path(libraryPath);
    return LoadLibrary(path);
}

void CPluginModule::Unload(HMODULE module)
{
    // Drops one reference; the library stays in the process while another load of it is held.
    if (module)
        FreeLibrary(module);
}

namespace {

template <class Proc>
Proc Lookup(HMODULE module, const char* name)
{
    // The step through void (*)() avoids compiler warnings about casts between unlike function
    // types. A missing export gives null.
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

PluginExports CPluginModule::Bind(HMODULE module)
{
    PluginExports exports;
    if (!module)
        return exports;
    exports.getProtocolInfo = Lookup<Protocols::GetProtocolInfoProc>(module, ExportNames::GetProtocolInfo);
    exports.createAccount = Lookup<Protocols::CreateAccountProc>(module, ExportNames::CreateAccount);
    exports.destroyAccount = Lookup<Protocols::DestroyAccountProc>(module, ExportNames::DestroyAccount);
    return exports;
}
