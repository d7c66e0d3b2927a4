#include "VupModule.h"

#include <dlfcn.h>
#include <link.h>

HINSTANCE VupModuleInstance() {
    // The loader's record of the object holding this function: the program
    // has no name there, a library its path, which finds the library's handle
    // without adding a reference.
    static const HINSTANCE instance = [] {
        Dl_info info{};
        struct link_map* map = nullptr;
        if (!dladdr1(reinterpret_cast<void*>(&VupModuleInstance), &info, reinterpret_cast<void**>(&map),
                     RTLD_DL_LINKMAP) ||
            !map || !map->l_name || !map->l_name[0]) {
            return GetModuleHandleW(nullptr);
        }
        void* handle = dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD);
        if (!handle) {
            return GetModuleHandleW(nullptr);
        }
        dlclose(handle);
        return static_cast<HINSTANCE>(handle);
    }();
    return instance;
}
