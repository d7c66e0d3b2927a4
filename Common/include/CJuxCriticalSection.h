// The lock of every service: one platform critical section, re-entrant for the
// thread that owns it (leave as often as entered), plus static interlocked
// operations on an aligned 32-bit word.
#pragma once

#include <windows.h>

class CJuxCriticalSection {
public:
    CJuxCriticalSection();
    ~CJuxCriticalSection();
    CJuxCriticalSection(const CJuxCriticalSection&) = delete;
    CJuxCriticalSection& operator=(const CJuxCriticalSection&) = delete;

    void Enter();
    void Leave();
    // True when entered without waiting; false when another thread owns it.
    bool TryEnter();

    // Return the new value.
    static LONG InterlockedIncrement(LONG volatile* value);
    static LONG InterlockedDecrement(LONG volatile* value);
    // Returns the value before the addition.
    static LONG InterlockedExchangeAdd(LONG volatile* value, LONG addend);

private:
    CRITICAL_SECTION m_section;
};

// Holds a lock for the lifetime of a scope.
class CJuxLock {
public:
    explicit CJuxLock(CJuxCriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CJuxLock() { m_section.Leave(); }
    CJuxLock(const CJuxLock&) = delete;
    CJuxLock& operator=(const CJuxLock&) = delete;

private:
    CJuxCriticalSection& m_section;
};
