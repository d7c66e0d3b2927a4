// Event argument carrying a copy of a MessageRecord. Header-only: every module
// that sends one gets its own class of this layout.
#pragma once

#include <new>

#include "CEventArg.h"
#include "MessageRecord.h"

class CMessageEventArg : public CEventArg {
public:
    explicit CMessageEventArg(const MessageRecord& message) : m_message(message) {}

    const MessageRecord& GetMessage() const { return m_message; }

protected:
    ~CMessageEventArg() override = default;

private:
    MessageRecord m_message;
};

inline CMessageEventArg* CreateMessageEventArg(const MessageRecord& message)
{
    return new (std::nothrow) CMessageEventArg(message);
}
