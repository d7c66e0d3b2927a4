#include "CVupNetwork.h"

#include "CNetConnection.h"
#include "ConnectionSettings.h"
#include "CServicesManager.h"
#include "ServiceGuids.h"

// The network service's table of virtual operations, in the order of
// CNetworkManager.h. That class is final, so calls through it would bind to
// the program's functions by name, which a plug-in cannot link; calls
// through this table go through the service's own table as the binary
// interface intends.
class NetworkServiceTable {
public:
    virtual CNetConnection* CreateConnection(int ownerQueue) = 0;
    virtual bool HasConnection(CNetConnection* connection) = 0;
    virtual int DestroyConnection(CNetConnection* connection) = 0;
    virtual int OpenConnection(CNetConnection* connection, const ConnectionSettings& settings) = 0;
    virtual int SendData(CNetConnection* connection, const void* data, int size) = 0;
    virtual int ReadData(CNetConnection* connection, void* buffer, int size) = 0;
    virtual void CloseConnection(CNetConnection* connection) = 0;
    virtual int SetKeepAlive(CNetConnection* connection, int on) = 0;
    virtual int GetBytesAvailable(CNetConnection* connection) = 0;
    virtual int GetReceiveBufferSize(CNetConnection* connection) = 0;
    virtual ConnectionSettings GetDefaultSettings() = 0;
    virtual void SetDefaultSettings(const ConnectionSettings& settings) = 0;

protected:
    ~NetworkServiceTable() = default;
};

NetworkServiceTable* CVupNetwork::Service()
{
    void* service = m_services ? m_services->GetClient(NetworkServiceGuid) : nullptr;
    return static_cast<NetworkServiceTable*>(service);
}

bool CVupNetwork::IsAvailable() { return Service() != nullptr; }

CNetConnection* CVupNetwork::Create(int ownerQueue)
{
    NetworkServiceTable* net = Service();
    return net ? net->CreateConnection(ownerQueue) : nullptr;
}

bool CVupNetwork::Has(CNetConnection* connection)
{
    NetworkServiceTable* net = Service();
    return net && connection && net->HasConnection(connection);
}

void CVupNetwork::Destroy(CNetConnection* connection)
{
    NetworkServiceTable* net = Service();
    if (!net || !connection || !net->HasConnection(connection))
        return;
    net->CloseConnection(connection);
    net->DestroyConnection(connection);
}

int CVupNetwork::Open(CNetConnection* connection, const CJuxString& host, int port)
{
    NetworkServiceTable* net = Service();
    if (!net)
        return -3;
    ConnectionSettings settings = net->GetDefaultSettings();
    settings.host = host;
    settings.port = port;
    settings.secureMode = ConnectionSettings::SecureOff;
    return net->OpenConnection(connection, settings);
}

void CVupNetwork::SetKeepAlive(CNetConnection* connection)
{
    if (NetworkServiceTable* net = Service())
        net->SetKeepAlive(connection, 1);
}

int CVupNetwork::Send(CNetConnection* connection, const BYTE* data, int size)
{
    NetworkServiceTable* net = Service();
    return net ? net->SendData(connection, data, size) : -2;
}

int CVupNetwork::Read(CNetConnection* connection, BYTE* buffer, int size)
{
    NetworkServiceTable* net = Service();
    return net ? net->ReadData(connection, buffer, size) : 0;
}

int CVupNetwork::BytesAvailable(CNetConnection* connection)
{
    NetworkServiceTable* net = Service();
    return net ? net->GetBytesAvailable(connection) : 0;
}
