// Base of every event argument: a reference-counted heap object.
//
// An argument is created with count 0. Whoever hands it to a queue adds one
// reference per delivery (AddRef); the queue releases one after each delivery
// or when it drops the event. The last Release deletes the argument through
// its virtual destructor. Counts change only atomically, so one argument may
// be delivered to several queues at once.
#pragma once

#include <atomic>

#include "wintypes.h"

class CEventArg {
public:
    CEventArg();
    CEventArg(const CEventArg& other);
    CEventArg& operator=(const CEventArg& other);

    void AddRef(LONG n = 1);
    void Release();

    // Current count; only meaningful while the caller holds a reference.
    LONG GetRefCount() const;

protected:
    // Only the last Release destroys an argument.
    virtual ~CEventArg();

private:
    std::atomic<LONG> m_refCount;
};
