// Event argument carrying a copy of an AccountStatusInfo ("Status changed").
// Header-only: every module that sends one gets its own class of this layout.
#pragma once

#include <new>

#include "AccountStatusInfo.h"
#include "CEventArg.h"

class CAccountStatusEventArg : public CEventArg {
public:
    explicit CAccountStatusEventArg(const AccountStatusInfo& info) : m_info(info) {}

    const AccountStatusInfo& GetInfo() const { return m_info; }

protected:
    ~CAccountStatusEventArg() override = default;

private:
    AccountStatusInfo m_info;
};

// A new heap argument holding a copy of the record; null when memory runs out.
inline CAccountStatusEventArg* CreateAccountStatusEventArg(const AccountStatusInfo& info)
{
    return new (std::nothrow) CAccountStatusEventArg(info);
}
