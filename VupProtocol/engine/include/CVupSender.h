// The one way out for an account's frames. One lock covers taking the next
// FLAP sequence number, packing the frame and queuing it on the connection,
// for every sender (the queue thread, the keep-alive thread), so numbers
// never repeat or skip. A packet that does not pack (too long for a frame)
// is refused and uses no number.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>

class CNetConnection;
class IVupNetwork;

class CVupSender {
public:
    // Packs a frame with the given sequence into buffer (MaxFrameSize bytes)
    // and returns its length, 0 when it cannot be packed.
    using Packer = std::function<int(WORD sequence, BYTE* buffer)>;

    CVupSender(IVupNetwork& network, WORD firstSequence) : m_network(network), m_sequence(firstSequence) {}

    void SetConnection(CNetConnection* connection);
    CNetConnection* GetConnection();
    // False when nothing went out: no connection, the packet refused, or
    // the network service refused the bytes.
    bool Send(const Packer& pack);
    // The sequence number of the last frame sent.
    WORD GetSequence();

private:
    IVupNetwork& m_network;
    std::mutex m_lock;
    CNetConnection* m_connection = nullptr;
    WORD m_sequence;
};
