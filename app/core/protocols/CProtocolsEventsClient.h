// The manager's receiver on its queue "Protocols manager": "Loaded", "Lan
// changed", the manager's own posts and the accounts' reports, one at a time
// on the queue's thread.
#pragma once

#include "CEventsClient.h"

class CProtocolsManager;

class CProtocolsEventsClient final : public CEventsClient {
public:
    explicit CProtocolsEventsClient(CProtocolsManager& manager) : m_manager(manager) {}

    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override;

private:
    CProtocolsManager& m_manager;
};
