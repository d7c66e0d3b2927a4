/*
 * Hold takes a reference to each argument and Release gives it back, in the destructor too, so a
 * batch from Take must go through Release once.
 */
#include "ClHeldEvents.h"

#include <utility>

#include "CEventArg.h"

ClHeldEvents::~ClHeldEvents()
{
    Release(m_events);
}

void ClHeldEvents::Hold(const CJuxString& name, int id, CEventArg* second, int account, int group)
{
    if (second)
        second->AddRef();
    m_events.push_back(Event{name, id, second, account, group});
}

std::vector<ClHeldEvents::Event> ClHeldEvents::Take()
{
    return std::exchange(m_events, {});
}

void ClHeldEvents::Release(std::vector<Event>& events)
{
    for (Event& event : events) {
        if (event.second)
            event.second->Release();
    }
    events.clear();
}
