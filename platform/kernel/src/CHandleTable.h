// Maps HANDLE values to kernel objects. Handle values are never reused, so a
// stale or forged handle is refused (ERROR_INVALID_HANDLE) instead of
// reaching a dead object. Callers hold a shared_ptr while they use an object,
// so CloseHandle from another thread never frees it under them.
// Thread-safe.
#pragma once

#include "CKernelObject.h"

#include "winbase.h"

#include <memory>
#include <mutex>
#include <unordered_map>

class CHandleTable
{
public:
    static CHandleTable& Instance();

    HANDLE Add(std::shared_ptr<CKernelObject> object);
    std::shared_ptr<CKernelObject> Get(HANDLE handle) const;
    // Sets ERROR_INVALID_HANDLE when the handle does not name a T.
    template <class T>
    std::shared_ptr<T> GetAs(HANDLE handle) const;
    // Removes the handle and returns its object, or nullptr.
    std::shared_ptr<CKernelObject> Remove(HANDLE handle);

private:
    CHandleTable() = default;

    mutable std::mutex m_lock;
    std::unordered_map<uintptr_t, std::shared_ptr<CKernelObject>> m_objects;
    uintptr_t m_next = 0x1000;
};

template <class T>
std::shared_ptr<T> CHandleTable::GetAs(HANDLE handle) const
{
    std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(Get(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}
