// What the Vup engine needs of the network service: connections owned by an
// account's queue, opened with the service's proxy settings. The plug-in
// speaks to the real service (CVupNetwork); tests and the fuzz target hand
// an account their own.
#pragma once

#include <windows.h>

#include "CJuxString.h"

class CNetConnection;

class IVupNetwork {
public:
    virtual ~IVupNetwork() = default;

    // False when the network service cannot be reached.
    virtual bool IsAvailable() = 0;
    virtual CNetConnection* Create(int ownerQueue) = 0;
    virtual bool Has(CNetConnection* connection) = 0;
    // Closes and destroys a live connection; nothing for an unknown one.
    virtual void Destroy(CNetConnection* connection) = 0;
    // Opens a plain TCP connection through the user's proxy settings: 0 when
    // the attempt started (its outcome comes as "Connect").
    virtual int Open(CNetConnection* connection, const CJuxString& host, int port) = 0;
    virtual void SetKeepAlive(CNetConnection* connection) = 0;
    // 0 when a copy was queued.
    virtual int Send(CNetConnection* connection, const BYTE* data, int size) = 0;
    virtual int Read(CNetConnection* connection, BYTE* buffer, int size) = 0;
    virtual int BytesAvailable(CNetConnection* connection) = 0;
};
