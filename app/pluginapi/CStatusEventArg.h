// Event argument carrying a copy of a ContactStatus ("Contact status
// changed"). Header-only: every module that sends one gets its own class of
// this layout.
#pragma once

#include <new>

#include "CEventArg.h"
#include "ContactStatus.h"

class CStatusEventArg : public CEventArg {
public:
    explicit CStatusEventArg(const ContactStatus& status) : m_status(status) {}

    const ContactStatus& GetStatus() const { return m_status; }

protected:
    ~CStatusEventArg() override = default;

private:
    ContactStatus m_status;
};

// A new heap argument holding a deep copy of the status; null when memory runs out.
inline CStatusEventArg* CreateStatusEventArg(const ContactStatus& status)
{
    return new (std::nothrow) CStatusEventArg(status);
}
