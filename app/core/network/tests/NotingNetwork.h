// The program's network service, noting the last connection it made, so a
// test can report for that connection as the service does.
#pragma once

#include <atomic>

#include "CNetworkManager.h"

class NotingNetwork final : public CNetworkManager {
public:
    using CNetworkManager::CNetworkManager;

    CNetConnection* CreateConnection(int ownerQueue) override
    {
        CNetConnection* connection = CNetworkManager::CreateConnection(ownerQueue);
        m_last.store(connection);
        return connection;
    }
    CNetConnection* Last() const { return m_last.load(); }

private:
    std::atomic<CNetConnection*> m_last{nullptr};
};
