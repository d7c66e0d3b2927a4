// A recursive mutex that can be waited on; only its owner may release it.
#pragma once

#include "CWaitableObject.h"

class CMutexObject : public CWaitableObject
{
public:
    explicit CMutexObject(DWORD initialOwner);

    // False when the calling thread does not own the mutex.
    bool Release(DWORD threadId);

    bool IsSignaledFor(DWORD threadId) const override { return m_owner == 0 || m_owner == threadId; }
    void Acquire(DWORD threadId) override;

private:
    DWORD m_owner = 0;
    DWORD m_count = 0;
};
