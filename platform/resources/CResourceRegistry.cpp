/*
 * Keeps a list of resource tables and finds entries in them by module, type and name. A
 * ResourceTable object adds its entries when constructed and removes them when destroyed. Each
 * table is tagged with the loader's link map for the module that holds it, and Find turns a module
 * handle into the same kind of pointer, so matching a module is a pointer comparison. One lock
 * guards the list.
 */
#include "CResourceRegistry.h"

#include <dlfcn.h>
#include <link.h>

#include "winbase.h"
#include "winuser.h"

namespace jux {

ResourceTable::ResourceTable(const ResourceEntry* entries, size_t count) : m_entries(entries) {
    resources::CResourceRegistry::Get().Add(entries, count);
}

ResourceTable::~ResourceTable() { resources::CResourceRegistry::Get().Remove(m_entries); }

}  // namespace jux

namespace jux::resources {

namespace {

const void* LinkMapOfAddress(const void* address) {
    Dl_info info{};
    void* map = nullptr;
    if (!dladdr1(address, &info, &map, RTLD_DL_LINKMAP)) {
        return nullptr;
    }
    return map;
}

const void* LinkMapOfModule(HMODULE module) {
    void* handle = module ? reinterpret_cast<void*>(module) : reinterpret_cast<void*>(GetModuleHandleW(nullptr));
    struct link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) {
        return nullptr;
    }
    return map;
}

// Ignores case for ASCII letters only, so "Icon" equals "ICON". A shorter name differs at its
// terminator, which ends the loop before either string is read past its end.
bool SameName(const char16_t* a, LPCWSTR b) {
    for (;; ++a, ++b) {
        char16_t x = *a >= u'a' && *a <= u'z' ? static_cast<char16_t>(*a - 32) : *a;
        char16_t y = *b >= u'a' && *b <= u'z' ? static_cast<char16_t>(*b - 32) : *b;
        if (x != y) {
            return false;
        }
        if (!x) {
            return true;
        }
    }
}

}  // namespace

// The registry is deliberately not destroyed, since ResourceTable destructors that run at program
// exit still call Remove on it.
CResourceRegistry& CResourceRegistry::Get() {
    static auto* registry = new CResourceRegistry;
    return *registry;
}

// The entries are not copied, so the array must stay in place until Remove is called with the same
// pointer.
void CResourceRegistry::Add(const ResourceEntry* entries, size_t count) {
    const void* map = LinkMapOfAddress(entries);
    std::lock_guard lock(m_lock);
    m_tables.push_back(Table{entries, count, map});
}

void CResourceRegistry::Remove(const ResourceEntry* entries) {
    std::lock_guard lock(m_lock);
    std::erase_if(m_tables, [&](const Table& t) { return t.entries == entries; });
}

const ResourceEntry* CResourceRegistry::Find(HMODULE module, LPCWSTR name, LPCWSTR type) {
    if (!name || !type || !IS_INTRESOURCE(type)) {
        return nullptr;
    }
    const void* map = LinkMapOfModule(module);
    if (!map) {
        return nullptr;
    }
    const auto wantType = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(type));
    std::lock_guard lock(m_lock);
    for (const Table& t : m_tables) {
        if (t.linkMap != map) {
            continue;
        }
        for (size_t i = 0; i < t.count; ++i) {
            const ResourceEntry& e = t.entries[i];
            if (e.type != wantType) {
                continue;
            }
            // An integer name matches only entries without a string name, and a string name only
            // entries that have one. The first match in registration order wins.
            if (IS_INTRESOURCE(name) ? (!e.name && e.id == reinterpret_cast<uintptr_t>(name))
                                     : (e.name && SameName(e.name, name))) {
                return &e;
            }
        }
    }
    return nullptr;
}

}  // namespace jux::resources
