// An integer event argument whose value is the address of a record the
// argument itself owns. Synchronous requests hand these to accounts instead
// of the caller's own record: an account that answers after the caller gave up
// waiting still writes into live memory, and the record dies with the
// argument's last reference.
#pragma once

#include <new>

#include "CEventArgInt.h"

template <class T>
class CRecordEventArg : public CEventArgInt {
public:
    explicit CRecordEventArg(const T& initial)
        : CEventArgInt(reinterpret_cast<intptr_t>(&m_record)), m_record(initial)
    {
    }

    static CRecordEventArg* Create(const T& initial) { return new (std::nothrow) CRecordEventArg(initial); }

    T& Record() { return m_record; }

protected:
    ~CRecordEventArg() override = default;

private:
    T m_record;
};
