// The resources of one module, as the resource compiler (jrc.py) writes them.
// A module's table registers itself while the module loads and is found again
// by the module's handle (HINSTANCE), so modules may use the same ids.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jux {

struct ResourceEntry {
    uint16_t type;         // RT_DIALOG, RT_MENU, ...
    uint16_t id;           // 0 when the resource has a name
    const char16_t* name;  // nullptr for a numbered resource
    const unsigned char* data;
    uint32_t size;
};

// Lives as a static object in the module that owns `entries`.
class ResourceTable {
public:
    ResourceTable(const ResourceEntry* entries, size_t count);
    ~ResourceTable();
    ResourceTable(const ResourceTable&) = delete;
    ResourceTable& operator=(const ResourceTable&) = delete;

private:
    const ResourceEntry* m_entries;
};

}  // namespace jux
