// Names of events, mutexes and semaphores, shared within the process.
// Thread-safe.
#pragma once

#include "CKernelObject.h"

#include "wintypes.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CNamedObjects
{
public:
    static CNamedObjects& Instance();

    // Returns a handle to the object of that name, made by create when no
    // live object has it (nullptr name = always a new object). Sets
    // ERROR_ALREADY_EXISTS (or ERROR_SUCCESS) as the device does; a name held
    // by an object of another kind fails with ERROR_INVALID_HANDLE.
    template <class T>
    HANDLE Open(LPCWSTR name, const std::function<std::shared_ptr<T>()>& create);

private:
    CNamedObjects() = default;
    HANDLE OpenObject(LPCWSTR name, const std::function<std::shared_ptr<CKernelObject>()>& create,
                      const std::function<bool(const CKernelObject&)>& isKind);

    std::mutex m_lock;
    std::map<std::u16string, std::weak_ptr<CKernelObject>> m_objects;
};

template <class T>
HANDLE CNamedObjects::Open(LPCWSTR name, const std::function<std::shared_ptr<T>()>& create)
{
    return OpenObject(
        name, [&create]() -> std::shared_ptr<CKernelObject> { return create(); },
        [](const CKernelObject& object) { return dynamic_cast<const T*>(&object) != nullptr; });
}
