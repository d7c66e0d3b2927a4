// The network service: opens TCP connections for the plug-ins, each with a
// worker thread of its own, and keeps the system-wide proxy settings.
//
// The virtual operations are called by plug-ins through the table of virtual
// operations: their order is a binary interface, and the table has no
// destructor slot. Not final: a final class would let plug-ins bind the
// operations by name instead of through the table.
//
// Threads: any thread may call; the lock guards only the set of connections
// and is held while a connection is checked, added or removed. Each other
// operation checks the connection first and then works on it outside the
// lock; only a connection's owner destroys it.
#pragma once

#include <atomic>
#include <mutex>
#include <set>

#include "CNetConnection.h"
#include "ConnectionSettings.h"
#include "ExactDelete.h"
#include "NetEvents.h"

namespace Services {
class CServicesManager;
}

class CNetworkManager {
public:
    static constexpr int ResultUnknown = -2;

    // Starts sockets, registers under NetworkServiceGuid and loads the proxy
    // settings.
    explicit CNetworkManager(Services::CServicesManager& services);
    // Saves the proxy settings, unregisters and destroys what is left.
    // Not virtual: the table has no destructor slot (see ExactDelete.h).
    ~CNetworkManager();
    CNetworkManager(const CNetworkManager&) = delete;
    CNetworkManager& operator=(const CNetworkManager&) = delete;

    virtual CNetConnection* CreateConnection(int ownerQueue);
    virtual bool HasConnection(CNetConnection* connection);
    virtual int DestroyConnection(CNetConnection* connection);
    virtual int OpenConnection(CNetConnection* connection, const ConnectionSettings& settings);
    virtual int SendData(CNetConnection* connection, const void* data, int size);
    virtual int ReadData(CNetConnection* connection, void* buffer, int size);
    virtual void CloseConnection(CNetConnection* connection);
    virtual int SetKeepAlive(CNetConnection* connection, int on);
    virtual int GetBytesAvailable(CNetConnection* connection);
    virtual int GetReceiveBufferSize(CNetConnection* connection);
    virtual ConnectionSettings GetDefaultSettings();
    virtual void SetDefaultSettings(const ConnectionSettings& settings);

    // Where connection warnings go (the notifications manager's warning);
    // set before connections are created.
    void SetWarningHandler(NetWarningHandler handler);
    // Where the warnings' texts come from (the program's language pack);
    // set before connections are created. Without it they are in English.
    void SetTextSource(NetTextSource texts);
    // Who owns a connection, asked by its owner queue as it opens (the
    // protocols manager's accounts); set before connections are created.
    // Without it the warnings name host and port alone.
    void SetOwnerNames(NetOwnerNameSource names);

    // At quit: connections give their owners no more of what they received,
    // so an owner working through a backlog stops at its next read. Sending
    // still works.
    void StopReading();

    void LoadProxySettings();
    void SaveProxySettings();

private:
    Services::CServicesManager& m_services;
    int m_clientId = 0;
    NetWarningHandler m_warn;
    NetTextSource m_texts;
    NetOwnerNameSource m_ownerNames;
    std::mutex m_lock;
    std::set<CNetConnection*> m_connections;
    std::atomic<bool> m_reading{true};
    std::mutex m_settingsLock;
    ConnectionSettings m_defaults;
};

template <>
struct std::default_delete<CNetworkManager> : ExactDelete<CNetworkManager> {};
