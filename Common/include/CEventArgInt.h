// Event argument holding one integer: an account number, an id, a status
// code, or the address of a record owned by the sender (pointer-wide).
#pragma once

#include <cstdint>

#include "CEventArg.h"

class CEventArgInt : public CEventArg {
public:
    explicit CEventArgInt(intptr_t value);

    intptr_t GetValue() const { return m_value; }

    template <typename T>
    T* GetPointer() const { return reinterpret_cast<T*>(m_value); }

protected:
    ~CEventArgInt() override;

private:
    intptr_t m_value;
};
