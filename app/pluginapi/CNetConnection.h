// One TCP connection of the network service, with a worker thread of its own.
//
// The worker connects (directly or through a proxy, then the secure
// handshake), posts "Connect", then moves bytes: queued blocks are sent in
// order, each followed by "Write"; incoming bytes are gathered in the
// receive buffer and announced with a synchronous "Receive", during which
// the owner empties the buffer with Read. The connection ends with one
// "Close" (none after a failed "Connect").
//
// Threads: any thread may call the public operations (a keep-alive thread
// may send while the owner reconnects); each takes its own reference to the
// current worker, so a worker replaced by Open or Close stays alive until
// the call is done. The worker only touches the shared state below. Close
// shuts the socket down, waits
// for the worker and only then closes the descriptor. When the worker cannot
// end yet (Close called from inside the owner's "Receive" handler, or a
// name lookup that is still running), the worker finishes on its own and
// closes the descriptor itself; the object may be freed meanwhile.
#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "ConnectionSettings.h"
#include "NetEvents.h"

class CNetWorker;

class CNetConnection {
public:
    static constexpr int CloseWaitMs = 600;

    explicit CNetConnection(const NetEventTarget& target);
    virtual ~CNetConnection();
    CNetConnection(const CNetConnection&) = delete;
    CNetConnection& operator=(const CNetConnection&) = delete;

    // 0 when the worker started; the socket error when no socket can be
    // made; E_FAIL when the worker cannot start.
    int Open(const ConnectionSettings& settings);
    void Close();

    int QueueSend(const void* data, int size);
    // Moves up to size bytes from the front of the receive buffer.
    int Read(void* buffer, int size);
    int GetBytesAvailable() const;
    int SetKeepAlive(int on);
    int GetReceiveBufferSize() const;

    int GetOwnerQueue() const { return m_target.ownerQueue; }

private:
    static void ThreadEntry(std::shared_ptr<CNetWorker> worker);

    void CloseLocked();
    // The current worker, or none; held by the caller for one operation.
    std::shared_ptr<CNetWorker> Worker() const;

    NetEventTarget m_target;
    // Serialises Open and Close, so a connection destroyed from its owner's
    // handler while another thread is still opening it waits for the open.
    std::mutex m_openLock;
    // Guards m_worker alone, for as long as it is read or replaced.
    mutable std::mutex m_workerLock;
    std::shared_ptr<CNetWorker> m_worker;
    std::thread m_thread;
};
