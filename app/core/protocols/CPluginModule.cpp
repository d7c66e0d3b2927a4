#include "CPluginModule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ExportNames.h"

namespace {

std::string ToUtf8(const CJuxString& text)
{
    unsigned char* bytes = text.GetBuffer(65001);
    if (!bytes)
        return {};
    std::string result(reinterpret_cast<const char*>(bytes));
    text.FreeBuffer(bytes);
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    return result;
}

// Owned by us or root, and not writable by group or others.
bool IsSafeEntry(const std::string& path, bool directory)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    if (directory != S_ISDIR(info.st_mode))
        return false;
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string ParentOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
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
    std::string folder = ParentOf(library);   // Protos/<name>
    std::string protos = ParentOf(folder);    // Protos
    bool trusted = IsSafeEntry(library, false) && IsSafeEntry(folder, true) && IsSafeEntry(protos, true);
    if (!trusted) {
        struct stat info {};
        if (::stat(library.c_str(), &info) == 0)  // a missing library is no warning
            Warn(library);
    }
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
    if (module)
        FreeLibrary(module);
}

namespace {

template <class Proc>
Proc Lookup(HMODULE module, const char* name)
{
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
