/*
 * Numbers outgoing packets and sends them over one connection. A single mutex covers the
 * connection, the sequence and the send itself, so packets from several threads leave in the order
 * of their numbers.
 */
#include "CVupSender.h"

#include <vector>

#include "CFlapPacket.h"
#include "IVupNetwork.h"

void CVupSender::SetConnection(CNetConnection* connection)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_connection = connection;
}

CNetConnection* CVupSender::GetConnection()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connection;
}

WORD CVupSender::GetSequence()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sequence;
}

bool CVupSender::Send(const Packer& pack)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_connection)
        return false;
    // Packets never write more than a frame's most; a longer one packs to 0.
    std::vector<BYTE> buffer(CFlapPacket::MaxFrameSize);
    const WORD sequence = CFlapPacket::NextSequence(m_sequence);
    const int length = pack(sequence, buffer.data());
    if (length <= 0 || length > CFlapPacket::MaxFrameSize)
        return false;
    if (m_network.Send(m_connection, buffer.data(), length) != 0)
        return false;
    // The number is taken only after a successful send, so a packet that failed to pack or go out
    // leaves no gap in the sequence.
    m_sequence = sequence;
    return true;
}
