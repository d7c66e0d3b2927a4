// Loadable modules over dlopen. A module handle is the loader's handle; only
// handles this API gave out are accepted back.
#include "CPathName.h"

#include "OriginDependencies.h"
#include "jux/TrustedPath.h"
#include "winbase.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

struct ModuleRegistry {
    std::mutex lock;
    std::map<void*, int> loaded;  // LoadLibrary references per handle
    std::set<void*> known;        // every handle given out
    // A library loaded from a checked file: the file's path and the
    // descriptor of its folder it was loaded through. The loader knows the
    // library's $ORIGIN by the descriptor's /proc name, so the descriptor
    // stays open while the library stays mapped, and no other folder can
    // take that name.
    struct Opened {
        std::string path;
        int fd = -1;
    };
    std::map<void*, Opened> opened;
    // Held while a checked library is loaded (its constructors run) and
    // while one is unloaded: the loader holds a recursive lock of its own
    // there, which the thread sanitizer cannot see; this one it can.
    std::recursive_mutex loading;
};

ModuleRegistry& Registry()
{
    static ModuleRegistry* registry = new ModuleRegistry;
    return *registry;
}

void* ProgramHandle()
{
    static void* handle = dlopen(nullptr, RTLD_NOW);
    return handle;
}

std::string ProgramPath()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string ProgramFolder()
{
    const std::string path = ProgramPath();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsKnown(void* handle)
{
    if (handle == ProgramHandle())
        return true;
    ModuleRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.known.count(handle) != 0;
}

void Remember(void* handle, bool loaded)
{
    ModuleRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.known.insert(handle);
    if (loaded)
        ++registry.loaded[handle];
}

// The loader names a library by what dlopen was given; one loaded through a
// descriptor is renamed after its file, so that dladdr, and modules that find
// their own folder through it, see the real path. So are the libraries it
// brought from its folder. The loader frees the name it has at unload, so
// the new one is malloc'ed; the old one stays reachable.
struct Rename {
    link_map* map;
    const std::string& prefix;
    const std::string& folder;
};

int RenameUnderLoaderLock(dl_phdr_info*, size_t, void* data)
{
    static std::vector<char*>* replaced = new std::vector<char*>;
    const Rename& job = *static_cast<Rename*>(data);
    const std::string& prefix = job.prefix;
    const std::string& folder = job.folder;
    link_map* map = job.map;
    while (map->l_prev)
        map = map->l_prev;
    for (; map; map = map->l_next) {
        if (!map->l_name || std::strncmp(map->l_name, prefix.c_str(), prefix.size()) != 0)
            continue;
        std::string path = folder + "/" + (map->l_name + prefix.size());
        char resolved[PATH_MAX];
        char* name = ::strdup(realpath(path.c_str(), resolved) ? resolved : path.c_str());
        if (!name)
            continue;
        replaced->push_back(map->l_name);
        map->l_name = name;
    }
    return 1;  // once
}

// The loader's list is walked from dl_iterate_phdr's callback, which runs
// under the lock the loader takes to change the list, so loads and unloads on
// other threads cannot change it meanwhile.
void NameAfterFolder(void* handle, const std::string& prefix, const std::string& folder)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return;
    Rename job{map, prefix, folder};
    dl_iterate_phdr(RenameUnderLoaderLock, &job);
}

// Loads exactly the file that passed the trust check, through a descriptor
// of its folder: "/proc/self/fd/<folder>/<file>". The folder is opened once
// and checked to hold the checked file, so swapping a folder above after the
// check cannot change what is loaded, and $ORIGIN, which the loader takes
// from that name, is the checked folder. What the library finds through
// $ORIGIN is checked first as well.
void* LoadChecked(const std::string& path, int* error, std::string* why)
{
    int fd = -1;
    if (!jux::OpenTrustedFile(path, &fd)) {
        *error = errno;
        return nullptr;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string file = path.substr(slash + 1);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat checked {};
    struct stat inFolder {};
    struct stat folderInfo {};
    bool held = dir >= 0 && ::fstat(fd, &checked) == 0 &&
                ::fstatat(dir, file.c_str(), &inFolder, AT_SYMLINK_NOFOLLOW) == 0 &&
                inFolder.st_dev == checked.st_dev && inFolder.st_ino == checked.st_ino &&
                ::fstat(dir, &folderInfo) == 0 && (folderInfo.st_uid == 0 || folderInfo.st_uid == geteuid()) &&
                ((folderInfo.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (folderInfo.st_mode & S_ISVTX) != 0);
    if (!held) {
        *error = EACCES;
        *why = path + " changed while it was checked";
    } else if (!jux::OriginDependenciesTrusted(fd, path, why)) {
        *error = EACCES;
    }
    ::close(fd);
    if (*error != 0) {
        if (dir >= 0)
            ::close(dir);
        return nullptr;
    }
    const std::string prefix = "/proc/self/fd/" + std::to_string(dir) + "/";
    ModuleRegistry& registry = Registry();
    std::lock_guard<std::recursive_mutex> loading(registry.loading);
    void* handle = dlopen((prefix + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = ENOEXEC;
        const char* text = dlerror();
        *why = text ? text : path;
        ::close(dir);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(registry.lock);
    auto [it, added] = registry.opened.try_emplace(handle, ModuleRegistry::Opened{path, dir});
    if (!added)
        ::close(dir);  // already loaded through the first descriptor
    else
        NameAfterFolder(handle, prefix, folder);
    return handle;
}

// After the last FreeLibrary: the descriptor closes only when the loader
// really let the library go (libraries with unique symbols stay mapped).
void ForgetOpened(const ModuleRegistry::Opened& opened)
{
    if (void* still = dlopen(opened.path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        return;
    }
    ::close(opened.fd);
}

// Where a name is looked for: a path as given (made absolute, so the module
// keeps its file name); a bare name in the program's folder, then by the
// loader's own search.
std::vector<std::string> Candidates(const std::string& name)
{
    if (name.find('/') != std::string::npos) {
        char resolved[PATH_MAX];
        return {realpath(name.c_str(), resolved) ? std::string(resolved) : name};
    }
    return {ProgramFolder() + name, name};
}

// The device's core library: its exports are the program's own (the device
// API is linked into the program), so its name gives the program's handle.
bool IsCoreLibraryName(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    for (char& c : base)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return base == "coredll.dll" || base == "coredll";
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR lpLibFileName)
{
    std::string name;
    if (!CPathName::FromWide(lpLibFileName, &name))
        return nullptr;
    if (IsCoreLibraryName(name)) {
        void* handle = dlopen(nullptr, RTLD_NOW);
        if (handle)
            Remember(handle, true);
        return static_cast<HMODULE>(handle);
    }
    std::string failure;
    for (const std::string& candidate : Candidates(name)) {
        // A path is loaded only after the trust check; a bare name is left
        // to the loader's search of the system's folders.
        if (candidate.find('/') != std::string::npos) {
            int error = 0;
            std::string why;
            if (void* handle = LoadChecked(candidate, &error, &why)) {
                Remember(handle, true);
                return static_cast<HMODULE>(handle);
            }
            if (error == EACCES) {
                OutputDebugStringA(
                    ("LoadLibrary: refused " + candidate + ", other users could change " + (why.empty() ? candidate : why) + "\n")
                        .c_str());
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            if (error == ENOEXEC && failure.empty())
                failure = why;
            continue;
        }
        if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            Remember(handle, true);
            return static_cast<HMODULE>(handle);
        }
        const char* error = dlerror();
        struct stat info {};
        if (failure.empty() && stat(candidate.c_str(), &info) == 0)
            failure = error ? error : candidate;
    }
    // A file that exists but does not load (missing symbols, wrong format)
    // says why on the debug output.
    if (!failure.empty()) {
        OutputDebugStringA(("LoadLibrary: " + failure + "\n").c_str());
        SetLastError(ERROR_BAD_EXE_FORMAT);
    } else {
        SetLastError(ERROR_MOD_NOT_FOUND);
    }
    return nullptr;
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    void* handle = hLibModule;
    ModuleRegistry& registry = Registry();
    bool last = false;
    ModuleRegistry::Opened opened;
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.loaded.find(handle);
        if (it == registry.loaded.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (--it->second == 0) {
            registry.loaded.erase(it);
            registry.known.erase(handle);
            auto file = registry.opened.find(handle);
            if (file != registry.opened.end()) {
                last = true;
                opened = file->second;
                registry.opened.erase(file);
            }
        }
    }
    std::lock_guard<std::recursive_mutex> loading(registry.loading);
    dlclose(handle);
    if (last)
        ForgetOpened(opened);
    return TRUE;
}

FARPROC GetProcAddressA(HMODULE hModule, LPCSTR lpProcName)
{
    void* handle = hModule ? static_cast<void*>(hModule) : ProgramHandle();
    if (!IsKnown(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Exports by ordinal do not exist here.
    if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(handle, lpProcName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName)
{
    if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000)
        return GetProcAddressA(hModule, reinterpret_cast<LPCSTR>(lpProcName));
    std::string name;
    if (!CPathName::FromWide(lpProcName, &name))
        return nullptr;
    return GetProcAddressA(hModule, name.c_str());
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    void* handle = hModule;
    std::string path;
    if (!handle || handle == ProgramHandle()) {
        path = ProgramPath();
    } else {
        if (!IsKnown(handle)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        link_map* map = nullptr;
        {
            ModuleRegistry& registry = Registry();
            std::lock_guard<std::mutex> guard(registry.lock);
            auto it = registry.opened.find(handle);
            if (it != registry.opened.end())
                path = it->second.path;
        }
        if (!path.empty()) {
            // loaded from a checked file
        } else if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
            path = map->l_name;
        else
            path = ProgramPath();
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string wide = CPathName::ToWide(path);
    if (wide.size() < nSize) {
        wide.copy(lpFilename, wide.size());
        lpFilename[wide.size()] = 0;
        return static_cast<DWORD>(wide.size());
    }
    wide.copy(lpFilename, nSize - 1);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName)
{
    if (!lpModuleName)
        return static_cast<HMODULE>(ProgramHandle());
    std::string name;
    if (!CPathName::FromWide(lpModuleName, &name))
        return nullptr;
    for (const std::string& candidate : Candidates(name)) {
        if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(handle);  // no reference is added
            Remember(handle, false);
            return static_cast<HMODULE>(handle);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
