// The worker of one connection and everything it shares with the owner: the
// socket, the send list, the receive buffer and the stop signal. It is held
// by the connection and by its thread, so a worker that cannot end at once
// outlives the connection object safely.
//
// Locks: m_lock guards the socket value, the stop and end flags; m_sendLock
// the send list; m_receiveLock the receive buffer. None is held while an
// event is delivered or a socket call may block.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "ConnectionSettings.h"
#include "NetEvents.h"
#include "winsock2.h"

class CNetWorker {
public:
    // The receive buffer starts at 8096 bytes and doubles, up to
    // MaxReceiveBuffer, when the owner leaves it full: a message larger than
    // the buffer still arrives. At the limit, reading pauses until the owner
    // reads.
    static constexpr int InitialReceiveBuffer = 8096;
    static constexpr int MaxReceiveBuffer = 1 << 20;
    // While every receive fills the buffer (a fast stream), it doubles up to
    // this size, so that each "Receive" carries more.
    static constexpr int StreamingReceiveBuffer = 256 * 1024;
    // A proxy or secure handshake that gets no answer for this long fails
    // (tests shorten it).
    static inline std::atomic<int> HandshakeTimeoutMs{30000};

    CNetWorker(const NetEventTarget& target, const ConnectionSettings& settings, const void* connection);
    ~CNetWorker();
    CNetWorker(const CNetWorker&) = delete;
    CNetWorker& operator=(const CNetWorker&) = delete;

    // Makes the first socket; 0 or the socket error.
    int Prepare();
    // The thread's body.
    void Run();

    // Owner side.
    void RequestStop();
    // True once the thread ended; false after the time-out, or at once when
    // called on the owner's thread while this worker waits for it to take a
    // synchronous event.
    bool WaitEnded(int timeoutMs);
    // After the thread ended: closes the descriptor. When it has not ended,
    // the worker closes it when it does.
    void ReleaseSocket(bool workerEnded);
    int QueueSend(const void* data, int size);
    int Read(void* buffer, int size);
    int BytesAvailable() const;
    int SetKeepAlive(int on);
    int ReceiveBufferSize() const;

    // Text of a connection-manager status in the user's language, empty when
    // it has none.
    CJuxString GetConnMgrStatusText(DWORD status) const;

private:
    struct Block {
        std::vector<char> bytes;
    };

    bool Stopped() const { return m_stop.load(); }
    void Wake();
    void DrainWake();
    int Deliver(const WCHAR* name, bool hasValue, intptr_t value, bool sync = false) const;

    // A warning for the user naming the connection's owner and the host and
    // port it went to.
    void Warn(const CJuxString& text, const CJuxString& host, int port) const;
    int EstablishDataConnection();
    int FailDataConnection(const CJuxString& detail);
    void ReleaseDataConnection();
    int ConnectToDestination();
    int ConnectDirect(const CJuxString& host, int port);
    bool SetUpSecure(SOCKET s);
    static void SetHandshakeTimeout(SOCKET s, int timeoutMs);
    int SecureHandshake();
    void Rounds();
    bool SendQueued();
    int ReceiveRound();
    int WaitWhileSuspended();

    static int ValidateCertificate(DWORD type, LPVOID context, DWORD chainLength, const struct SSL_CERT_BLOB* chain,
                                   DWORD flags);

    NetEventTarget m_target;
    ConnectionSettings m_settings;
    const void* m_connection;
    std::string m_hostUtf8;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_endedSignal;
    SOCKET m_socket = INVALID_SOCKET;
    std::atomic<bool> m_stop{false};
    bool m_ended = false;
    mutable bool m_delivering = false;  // inside a synchronous event
    bool m_abandoned = false;
    int m_wakeFd = -1;
    HANDLE m_dataConnection = nullptr;

    std::mutex m_sendLock;
    std::deque<Block> m_sendList;

    mutable std::mutex m_receiveLock;
    std::vector<char> m_receive;
    // The unread bytes: m_fill of them from m_start.
    int m_start = 0;
    int m_fill = 0;
    std::vector<char> m_scratch;
};
