// Base of every drawing object and the table that turns handles into objects.
// All of it is used under GdiLock(); handles are the objects' addresses, and a
// handle that is not in the table (deleted, never made, wrong kind) is refused.
#pragma once

#include <memory>
#include <mutex>

#include <wingdi.h>

namespace jux::gdi {

// One lock for all drawing state: objects, DCs and the glyph cache.
std::recursive_mutex& GdiLock();
using GdiGuard = std::lock_guard<std::recursive_mutex>;

enum class ObjectKind { Pen, Brush, Font, Bitmap, Region, Dc, Icon };

class GdiObject {
public:
    explicit GdiObject(ObjectKind kind) : m_kind(kind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    ObjectKind Kind() const { return m_kind; }
    bool IsStock() const { return m_stock; }
    void MarkStock() { m_stock = true; }

private:
    ObjectKind m_kind;
    bool m_stock = false;
};

// Registers a new object and returns its handle.
void* AddObject(std::shared_ptr<GdiObject> object);
// The live object of a handle, or null.
std::shared_ptr<GdiObject> FindObject(const void* handle);
// Removes the handle; the object lives on while a DC still holds it.
bool RemoveObject(const void* handle);

template <class T>
T* Find(const void* handle, ObjectKind kind) {
    auto object = FindObject(handle);
    if (!object || object->Kind() != kind) return nullptr;
    return static_cast<T*>(object.get());
}

template <class T>
std::shared_ptr<T> FindShared(const void* handle, ObjectKind kind) {
    auto object = FindObject(handle);
    if (!object || object->Kind() != kind) return nullptr;
    return std::static_pointer_cast<T>(object);
}

template <class H, class T>
H AddAs(std::shared_ptr<T> object) {
    return static_cast<H>(AddObject(std::move(object)));
}

}  // namespace jux::gdi
