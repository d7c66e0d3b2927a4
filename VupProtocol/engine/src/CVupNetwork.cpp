/*
 * Carries an account's connection calls to the program's network service, which is looked up on
 * each call and not kept. Every method copes with a missing service by returning null, false, zero
 * or a negative code, or by doing nothing.
 */
#include "CVupNetwork.h"

#include "CNetConnection.h"
#include "CNetworkManager.h"
#include "ConnectionSettings.h"
#include "CServicesManager.h"
#include "ServiceGuids.h"

CNetworkManager* CVupNetwork::Service()
{
    void* service = m_services ? m_services->GetClient(NetworkServiceGuid) : nullptr;
    return static_cast<CNetworkManager*>(service);
}

bool CVupNetwork::IsAvailable() { return Service() != nullptr; }

CNetConnection* CVupNetwork::Create(int ownerQueue)
{
    CNetworkManager* net = Service();
    return net ? net->CreateConnection(ownerQueue) : nullptr;
}

bool CVupNetwork::Has(CNetConnection* connection)
{
    CNetworkManager* net = Service();
    return net && connection && net->HasConnection(connection);
}

void CVupNetwork::Destroy(CNetConnection* connection)
{
    CNetworkManager* net = Service();
    // A connection the service no longer lists is left alone, so destroying one twice does nothing
    // the second time.
    if (!net || !connection || !net->HasConnection(connection))
        return;
    net->CloseConnection(connection);
    net->DestroyConnection(connection);
}

int CVupNetwork::Open(CNetConnection* connection, const CJuxString& host, int port)
{
    CNetworkManager* net = Service();
    if (!net)
        return -3;
    // Starts from a copy of the service's default settings, so whatever is not set below keeps the
    // user's general network choices.
    ConnectionSettings settings = net->GetDefaultSettings();
    settings.host = host;
    settings.port = port;
    settings.secureMode = ConnectionSettings::SecureOff;
    return net->OpenConnection(connection, settings);
}

void CVupNetwork::SetKeepAlive(CNetConnection* connection)
{
    if (CNetworkManager* net = Service())
        net->SetKeepAlive(connection, 1);
}

int CVupNetwork::Send(CNetConnection* connection, const BYTE* data, int size)
{
    CNetworkManager* net = Service();
    return net ? net->SendData(connection, data, size) : -2;
}

int CVupNetwork::Read(CNetConnection* connection, BYTE* buffer, int size)
{
    CNetworkManager* net = Service();
    // Zero without a service looks like a connection with nothing waiting, so a reading loop
    // simply ends.
    return net ? net->ReadData(connection, buffer, size) : 0;
}

int CVupNetwork::BytesAvailable(CNetConnection* connection)
{
    CNetworkManager* net = Service();
    return net ? net->GetBytesAvailable(connection) : 0;
}
