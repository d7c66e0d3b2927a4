// A counting semaphore with a maximum count.
#pragma once

#include "CWaitableObject.h"

class CSemaphoreObject : public CWaitableObject
{
public:
    CSemaphoreObject(LONG initialCount, LONG maximumCount) : m_count(initialCount), m_maximum(maximumCount) {}

    // False when the count would pass the maximum; *previous gets the old count.
    bool Release(LONG count, LONG* previous);

    bool IsSignaledFor(DWORD) const override { return m_count > 0; }
    void Acquire(DWORD) override { --m_count; }

private:
    LONG m_count;
    const LONG m_maximum;
};
