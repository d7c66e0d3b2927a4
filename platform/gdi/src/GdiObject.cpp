/*
 * Keeps one process-wide map from handle to shared object. A handle is the object's own address,
 * so the map's reference also stops that address from being reused while the handle is live.
 */
#include "GdiObject.h"

#include <unordered_map>

namespace jux::gdi {

std::recursive_mutex& GdiLock() {
    static std::recursive_mutex lock;
    return lock;
}

namespace {
std::unordered_map<const void*, std::shared_ptr<GdiObject>>& Table() {
    // The map is never freed, so it stays usable while other statics are being destroyed at exit.
    static auto* table = new std::unordered_map<const void*, std::shared_ptr<GdiObject>>();
    return *table;
}
}  // namespace

void* AddObject(std::shared_ptr<GdiObject> object) {
    GdiGuard guard(GdiLock());
    void* handle = object.get();
    Table()[handle] = std::move(object);
    return handle;
}

std::shared_ptr<GdiObject> FindObject(const void* handle) {
    if (!handle) return nullptr;
    GdiGuard guard(GdiLock());
    auto it = Table().find(handle);
    return it == Table().end() ? nullptr : it->second;
}

bool RemoveObject(const void* handle) {
    GdiGuard guard(GdiLock());
    return Table().erase(handle) != 0;
}

}  // namespace jux::gdi
