// Small helpers shared by the protocols manager's sources.
#pragma once

#include <cstdint>

#include "CEventArg.h"
#include "CEventArgInt.h"
#include "CJuxString.h"

namespace ProtocolsInternal {

// Events the manager posts to its own queue.
inline constexpr const char16_t* OwnStatusChanged = u"Own status changed";
inline constexpr const char16_t* OwnDeleteAccount = u"Own delete account";
inline constexpr const char16_t* AccountsDataKey = u"Accounts data";
inline constexpr const char16_t* LogonDateKey = u"Logon date";
inline constexpr const char16_t* QueueName = u"Protocols manager";

inline intptr_t IntValue(CEventArg* arg)
{
    return static_cast<CEventArgInt*>(arg)->GetValue();
}

inline CEventArgInt* NewIntArg(intptr_t value)
{
    return new (std::nothrow) CEventArgInt(value);
}

// Holds one reference of the caller's own on an argument, so an argument that
// no delivery took is freed and one that was delivered lives as long as its
// deliveries need it.
class CArgRef {
public:
    explicit CArgRef(CEventArg* arg) : m_arg(arg)
    {
        if (m_arg)
            m_arg->AddRef(1);
    }
    ~CArgRef()
    {
        if (m_arg)
            m_arg->Release();
    }
    CArgRef(const CArgRef&) = delete;
    CArgRef& operator=(const CArgRef&) = delete;

private:
    CEventArg* m_arg;
};

}  // namespace ProtocolsInternal
