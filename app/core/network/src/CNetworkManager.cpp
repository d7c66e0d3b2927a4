/*
 * Keeps the set of live connections and the default connection settings. Callers hold raw
 * CNetConnection pointers, and the calls that take one look it up in the set first, so a pointer
 * that is no longer there yields ResultUnknown, 0 or no action instead of being dereferenced. The
 * set is guarded by m_lock and the settings by m_settingsLock, and neither is held while a
 * connection works or the settings store is read or written. The proxy settings are loaded at
 * construction and saved at destruction.
 */
#include "CNetworkManager.h"

#include <vector>

#include "CProtectedText.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ServiceGuids.h"
#include "winsock2.h"

namespace {

CSettingsManager* Settings(Services::CServicesManager& services)
{
    return static_cast<CSettingsManager*>(services.GetClient(SettingsServiceGuid));
}

}  // namespace

CNetworkManager::CNetworkManager(Services::CServicesManager& services) : m_services(services)
{
    // Winsock has to be started before a socket can be used, so this comes before the service is
    // registered and can be called. WSACleanup in the destructor is its counterpart.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_clientId = m_services.RegisterClient(NetworkServiceGuid, this);
    LoadProxySettings();
}

CNetworkManager::~CNetworkManager()
{
    // The settings go out first, while the manager is still registered; the connections follow,
    // and Winsock is shut down last because closing a connection still needs it.
    SaveProxySettings();
    m_services.UnregisterClient(m_clientId);
    std::set<CNetConnection*> left;
    {
        // The set is emptied under the lock, but the connections are deleted after it is released.
        // std::mutex is not recursive, so a handler that calls HasConnection while a connection
        // closes could otherwise block on m_lock.
        std::lock_guard<std::mutex> guard(m_lock);
        left.swap(m_connections);
    }
    for (CNetConnection* connection : left) {
        delete connection;
    }
    WSACleanup();
}

void CNetworkManager::SetWarningHandler(NetWarningHandler handler)
{
    m_warn = std::move(handler);
}

void CNetworkManager::SetTextSource(NetTextSource texts)
{
    m_texts = std::move(texts);
}

void CNetworkManager::SetOwnerNames(NetOwnerNameSource names)
{
    m_ownerNames = std::move(names);
}

CNetConnection* CNetworkManager::CreateConnection(int ownerQueue)
{
    // The handlers are handed to the connection here, so they should be set before it is created.
    NetEventTarget target{&m_services, ownerQueue, m_warn, m_texts, m_ownerNames, CJuxString()};
    auto* connection = new (std::nothrow) CNetConnection(target);
    // The nothrow new gives null when memory runs out; that null is returned and does not enter
    // the set.
    if (connection != nullptr) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_connections.insert(connection);
    }
    return connection;
}

bool CNetworkManager::HasConnection(CNetConnection* connection)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_connections.count(connection) != 0;
}

int CNetworkManager::DestroyConnection(CNetConnection* connection)
{
    {
        // erase returns the number of entries removed, so of two threads destroying the same
        // connection one gets 1 and deletes it, and the other gets 0 and ResultUnknown. The inner
        // block ends the lock before the delete, as in the destructor.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_connections.erase(connection) == 0) {
            return ResultUnknown;
        }
    }
    delete connection;  // closes it
    return 0;
}

int CNetworkManager::OpenConnection(CNetConnection* connection, const ConnectionSettings& settings)
{
    return HasConnection(connection) ? connection->Open(settings) : ResultUnknown;
}

int CNetworkManager::SendData(CNetConnection* connection, const void* data, int size)
{
    return HasConnection(connection) ? connection->QueueSend(data, size) : ResultUnknown;
}

int CNetworkManager::ReadData(CNetConnection* connection, void* buffer, int size)
{
    if (!HasConnection(connection))
        return ResultUnknown;
    return m_reading ? connection->Read(buffer, size) : 0;
}

void CNetworkManager::CloseConnection(CNetConnection* connection)
{
    if (HasConnection(connection)) {
        connection->Close();
    }
}

int CNetworkManager::SetKeepAlive(CNetConnection* connection, int on)
{
    return HasConnection(connection) ? connection->SetKeepAlive(on) : ResultUnknown;
}

int CNetworkManager::GetBytesAvailable(CNetConnection* connection)
{
    return m_reading && HasConnection(connection) ? connection->GetBytesAvailable() : 0;
}

// From here on ReadData and GetBytesAvailable give 0 for known connections, while opening, sending
// and closing go on as before. ReadData still reports an unknown connection.
void CNetworkManager::StopReading() { m_reading = false; }

int CNetworkManager::GetReceiveBufferSize(CNetConnection* connection)
{
    return HasConnection(connection) ? connection->GetReceiveBufferSize() : 0;
}

ConnectionSettings CNetworkManager::GetDefaultSettings()
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    return m_defaults;
}

void CNetworkManager::SetDefaultSettings(const ConnectionSettings& settings)
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_defaults = settings;
}

void CNetworkManager::LoadProxySettings()
{
    CSettingsManager* store = Settings(m_services);
    if (store == nullptr) {
        return;
    }
    // Filled as a local value so that anything the store lacks keeps its default, and other
    // threads see either the old settings or the complete new ones.
    ConnectionSettings loaded;
    char byte = 0;
    if (store->ReadByte(NetworkServiceGuid, CJuxString(u"Proxy type"), &byte)) {
        // The cast keeps bytes from 0x80 up positive where char is signed: 0xFF becomes 255 and
        // not -1.
        loaded.proxyType = static_cast<unsigned char>(byte);
    }
    store->ReadString(NetworkServiceGuid, CJuxString(u"Proxy hostname"), loaded.proxyHost);
    int port = 0;
    if (store->ReadDword(NetworkServiceGuid, CJuxString(u"Proxy port"), &port)) {
        loaded.proxyPort = port;
    }
    byte = 0;
    if (store->ReadByte(NetworkServiceGuid, CJuxString(u"Proxy auth"), &byte)) {
        loaded.proxyAuthentication = byte != 0 ? 1 : 0;
    }
    store->ReadString(NetworkServiceGuid, CJuxString(u"Proxy login"), loaded.proxyLogin);
    int size = 0;
    // The size is asked first to allocate the buffer. A missing or empty value leaves the password
    // at its default, and nothing is written back.
    if (store->ReadSize(NetworkServiceGuid, CJuxString(u"Proxy password"), &size) && size > 0) {
        std::vector<BYTE> stored(static_cast<size_t>(size));
        unsigned length = static_cast<unsigned>(size);
        bool plain = false;
        if (store->ReadBinary(NetworkServiceGuid, CJuxString(u"Proxy password"), stored.data(), &length)) {
            loaded.proxyPassword = CProtectedText::Unprotect(stored.data(), static_cast<int>(length), &plain);
        }
        // An older plain password is protected at once, not left in clear
        // until some later save.
        std::vector<BYTE> sealed;
        if (plain && CProtectedText::Protect(loaded.proxyPassword, sealed)) {
            int sealedSize = static_cast<int>(sealed.size());
            store->WriteBinary(NetworkServiceGuid, CJuxString(u"Proxy password"), sealed.data(), &sealedSize);
        }
    }
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_defaults = loaded;
}

void CNetworkManager::SaveProxySettings()
{
    CSettingsManager* store = Settings(m_services);
    if (store == nullptr) {
        return;
    }
    ConnectionSettings s = GetDefaultSettings();
    // Only the low byte is stored, which the load reads back as 0 to 255.
    char type = static_cast<char>(s.proxyType & 0xFF);
    char auth = static_cast<char>(s.proxyAuthentication & 0xFF);
    store->WriteByte(NetworkServiceGuid, CJuxString(u"Proxy type"), &type);
    store->WriteString(NetworkServiceGuid, CJuxString(u"Proxy hostname"), s.proxyHost);
    store->WriteDword(NetworkServiceGuid, CJuxString(u"Proxy port"), &s.proxyPort);
    store->WriteByte(NetworkServiceGuid, CJuxString(u"Proxy auth"), &auth);
    store->WriteString(NetworkServiceGuid, CJuxString(u"Proxy login"), s.proxyLogin);
    std::vector<BYTE> stored;
    // A password that cannot be protected is not written; the stored one stays.
    if (CProtectedText::Protect(s.proxyPassword, stored)) {
        int size = static_cast<int>(stored.size());
        store->WriteBinary(NetworkServiceGuid, CJuxString(u"Proxy password"), stored.data(), &size);
    }
}
