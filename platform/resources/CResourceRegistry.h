// Every loaded module's resource table, found by the module's handle.
// Tables register and leave while their module loads and unloads; lookups
// from any thread. An entry stays valid while its module is loaded.
#pragma once

#include <mutex>
#include <vector>

#include "jux/ResourceTable.h"
#include "wintypes.h"

namespace jux::resources {

class CResourceRegistry {
public:
    static CResourceRegistry& Get();

    void Add(const ResourceEntry* entries, size_t count);
    void Remove(const ResourceEntry* entries);
    // The entry of `type` named by `name` (an integer resource or a string)
    // in the module; a null module is the program.
    const ResourceEntry* Find(HMODULE module, LPCWSTR name, LPCWSTR type);

private:
    struct Table {
        const ResourceEntry* entries;
        size_t count;
        const void* linkMap;  // the loader's record of the owning module
    };

    std::mutex m_lock;
    std::vector<Table> m_tables;
};

}  // namespace jux::resources
