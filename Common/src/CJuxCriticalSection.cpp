/*
 * Wraps a Win32 critical section, created and deleted with the object, and the interlocked counter
 * calls; a thread may enter again while inside, and each successful entry needs its own Leave.
 */
#include "CJuxCriticalSection.h"

CJuxCriticalSection::CJuxCriticalSection()
{
    InitializeCriticalSection(&m_section);
}

CJuxCriticalSection::~CJuxCriticalSection()
{
    DeleteCriticalSection(&m_section);
}

void CJuxCriticalSection::Enter()
{
    EnterCriticalSection(&m_section);
}

void CJuxCriticalSection::Leave()
{
    LeaveCriticalSection(&m_section);
}

bool CJuxCriticalSection::TryEnter()
{
    return TryEnterCriticalSection(&m_section) != FALSE;
}

LONG CJuxCriticalSection::InterlockedIncrement(LONG volatile* value)
{
    // Without the leading :: the member would call itself.
    return ::InterlockedIncrement(value);
}

LONG CJuxCriticalSection::InterlockedDecrement(LONG volatile* value)
{
    return ::InterlockedDecrement(value);
}

LONG CJuxCriticalSection::InterlockedExchangeAdd(LONG volatile* value, LONG addend)
{
    return ::InterlockedExchangeAdd(value, addend);
}
