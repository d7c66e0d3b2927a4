// IVupNetwork over the program's network service, fetched by its GUID at
// every call, so that a missing service only skips the step.
#pragma once

#include "IVupNetwork.h"

class CNetworkManager;
namespace Services {
class CServicesManager;
}

class CVupNetwork final : public IVupNetwork {
public:
    explicit CVupNetwork(Services::CServicesManager* services) : m_services(services) {}

    bool IsAvailable() override;
    CNetConnection* Create(int ownerQueue) override;
    bool Has(CNetConnection* connection) override;
    void Destroy(CNetConnection* connection) override;
    int Open(CNetConnection* connection, const CJuxString& host, int port) override;
    void SetKeepAlive(CNetConnection* connection) override;
    int Send(CNetConnection* connection, const BYTE* data, int size) override;
    int Read(CNetConnection* connection, BYTE* buffer, int size) override;
    int BytesAvailable(CNetConnection* connection) override;

private:
    CNetworkManager* Service();

    Services::CServicesManager* m_services;
};
