/*
 * Issues handle values and looks up the objects behind them under one lock. The table's shared_ptr
 * keeps an object alive until Remove; one object may be added repeatedly and then has several
 * handles.
 */
#include "CHandleTable.h"

CHandleTable& CHandleTable::Instance()
{
    // Never destroyed: detached threads may still close handles at exit.
    static CHandleTable* table = new CHandleTable;
    return *table;
}

HANDLE CHandleTable::Add(std::shared_ptr<CKernelObject> object)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const uintptr_t value = m_next;
    m_next += 4;
    m_objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<CKernelObject> CHandleTable::Get(HANDLE handle) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_objects.find(reinterpret_cast<uintptr_t>(handle));
    // The shared_ptr is copied while the lock is held, so a concurrent Remove can't destroy the
    // object first.
    return it == m_objects.end() ? nullptr : it->second;
}

std::shared_ptr<CKernelObject> CHandleTable::Remove(HANDLE handle)
{
    std::shared_ptr<CKernelObject> object;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == m_objects.end())
            return nullptr;
        // Moving the object out lets its destructor, which may close files or take other locks,
        // run after this lock is released.
        object = std::move(it->second);
        m_objects.erase(it);
    }
    return object;
}
