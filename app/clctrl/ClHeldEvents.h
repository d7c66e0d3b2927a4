// List events that come while the contact list is in a transaction (an
// account taking in its whole list): kept in their order, each with a
// reference to its argument, and handled together at the end. The control
// then reads the list after the account has finished writing it, instead of
// contending with it for the list's lock at every entry. A delete comes
// while the list still has the entry and is handled after the list freed
// it: it keeps where the entry was.
//
// Threads: the control's queue thread only.
#pragma once

#include <vector>

#include "CJuxString.h"

class CEventArg;

class ClHeldEvents {
public:
    struct Event {
        CJuxString name;
        int id = 0;
        CEventArg* second = nullptr;
        // Of a delete: the entry's account, and a contact's group, when it came.
        int account = 0;
        int group = 0;
    };

    // Most events held at once; the control handles them when it is full.
    static constexpr size_t MaxHeld = 100000;

    ClHeldEvents() = default;
    ~ClHeldEvents();
    ClHeldEvents(const ClHeldEvents&) = delete;
    ClHeldEvents& operator=(const ClHeldEvents&) = delete;

    void Start() { m_holding = true; }
    bool Holding() const { return m_holding; }
    bool Full() const { return m_events.size() >= MaxHeld; }
    // Keeps the event and a reference to its argument.
    void Hold(const CJuxString& name, int id, CEventArg* second, int account = 0, int group = 0);
    // The events held so far, oldest first; the caller releases their
    // arguments with Release. Holding goes on until Stop.
    std::vector<Event> Take();
    void Stop() { m_holding = false; }

    static void Release(std::vector<Event>& events);

private:
    bool m_holding = false;
    std::vector<Event> m_events;
};
