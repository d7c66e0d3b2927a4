// The receiver of the queue "CL": hands every event to the service.
#pragma once

#include "CContactList.h"
#include "CEventsClient.h"

class CContactListEventsClient final : public CEventsClient {
public:
    explicit CContactListEventsClient(CContactList& list) : m_list(list) {}

    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override
    {
        return m_list.OnEvent(sender, name, first, second);
    }

private:
    CContactList& m_list;
};
