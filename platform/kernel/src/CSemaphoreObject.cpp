/*
 * Raises the semaphore's count and wakes waiters.
 */
#include "CSemaphoreObject.h"

bool CSemaphoreObject::Release(LONG count, LONG* previous)
{
    std::lock_guard<std::mutex> guard(Lock());
    // Subtracting avoids overflow in m_count + count.
    if (count <= 0 || count > m_maximum - m_count)
        return false;
    if (previous)
        *previous = m_count;
    m_count += count;
    WakeWaiters();
    return true;
}
