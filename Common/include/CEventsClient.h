// Receiver of the events of one queue.
//
// OnEvent runs on the queue's worker thread (or nested, on that same thread,
// when the handler sends to its own queue). The handler must not release the
// arguments; it may keep one only by adding its own reference.
#pragma once

#include "CEventArg.h"
#include "CJuxString.h"
#include "JUX_GUID.h"

class CEventsClient {
public:
    virtual int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) = 0;

protected:
    ~CEventsClient() = default;
};
