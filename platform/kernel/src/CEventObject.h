// A manual- or auto-reset event.
#pragma once

#include "CWaitableObject.h"

// Set, Reset and Pulse take the lock themselves; IsSignaledFor and Acquire don't, so their caller
// has to guard m_signaled.
class CEventObject : public CWaitableObject
{
public:
    CEventObject(bool manualReset, bool initialState) : m_manualReset(manualReset), m_signaled(initialState) {}

    void Set();
    void Reset();
    void Pulse();

    bool IsSignaledFor(DWORD) const override { return m_signaled; }
    void Acquire(DWORD) override;

private:
    const bool m_manualReset;
    bool m_signaled;
};
