/*
 * Finds or creates kernel objects by name and returns a new handle to them. The map holds weak
 * pointers, so a name doesn't keep its object alive. The lock is held from lookup to registration,
 * so two threads can't both create one name, and create must not open a named object itself.
 */
#include "CNamedObjects.h"

#include "CHandleTable.h"

CNamedObjects& CNamedObjects::Instance()
{
    static CNamedObjects* names = new CNamedObjects;
    return *names;
}

HANDLE CNamedObjects::OpenObject(LPCWSTR name, const std::function<std::shared_ptr<CKernelObject>()>& create,
                                 const std::function<bool(const CKernelObject&)>& isKind)
{
    // An empty name counts as no name, and the object isn't entered in the map.
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return CHandleTable::Instance().Add(create());
    }
    std::lock_guard<std::mutex> guard(m_lock);
    std::weak_ptr<CKernelObject>& slot = m_objects[std::u16string(name)];
    if (std::shared_ptr<CKernelObject> existing = slot.lock()) {
        if (!isKind(*existing)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        SetLastError(ERROR_ALREADY_EXISTS);
        return CHandleTable::Instance().Add(existing);
    }
    // Forget names whose objects are gone.
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (it->second.expired() && &it->second != &slot)
            it = m_objects.erase(it);
        else
            ++it;
    }
    std::shared_ptr<CKernelObject> object = create();
    // slot is still valid here because the sweep skipped its entry, which is expired too until
    // this assignment.
    slot = object;
    SetLastError(ERROR_SUCCESS);
    return CHandleTable::Instance().Add(object);
}
