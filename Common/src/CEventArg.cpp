/*
 * Counts the references to an event argument from 0; the Release that drops the last one deletes
 * the object, which must therefore come from new.
 */
#include "CEventArg.h"

CEventArg::CEventArg() : m_refCount(0) {}

CEventArg::CEventArg(const CEventArg& other) : m_refCount(other.m_refCount.load()) {}

CEventArg& CEventArg::operator=(const CEventArg& other)
{
    m_refCount.store(other.m_refCount.load());
    return *this;
}

CEventArg::~CEventArg() = default;

void CEventArg::AddRef(LONG n)
{
    m_refCount.fetch_add(n, std::memory_order_relaxed);
}

void CEventArg::Release()
{
    // fetch_sub returns the earlier count, so 1 means none remain.
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

LONG CEventArg::GetRefCount() const
{
    return m_refCount.load(std::memory_order_acquire);
}
