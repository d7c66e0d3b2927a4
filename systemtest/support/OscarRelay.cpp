/*
 * Polls the scripted server's recorded frames from a worker thread and pushes each forwardable
 * message on to its addressee. Run picks the candidates and Forward, which touches no members,
 * rebuilds the body. The worker runs from construction until the destructor joins it, so the
 * server must outlive the relay.
 */
#include "OscarRelay.h"

#include <chrono>

using OscarServerFrames::Bytes;

// m_thread is declared last, so the flag and the counter that Run uses are initialised before it
// starts.
OscarRelay::OscarRelay(CScriptedOscarServer& server) : m_server(server), m_thread([this] { Run(); }) {}

OscarRelay::~OscarRelay()
{
    m_stop = true;
    m_thread.join();
}

void OscarRelay::ShowOnline(const std::string& to, const std::string& who)
{
    m_server.PushTo(to, 2, OscarServerFrames::UserOnline(who, 0, {}));
}

bool OscarRelay::Forward(const Bytes& sent, const std::string& sender, std::string* recipient, Bytes* incoming)
{
    // SNAC header (10), cookie (8), channel (2), name length (1) and name.
    constexpr size_t kName = 10 + 8 + 2;
    // The size test guarantees that byte 20, the name length, exists; bytes 18 and 19 hold the
    // channel, high byte first.
    if (sent.size() < kName + 1 || sent[kName - 1] != 1 || sent[kName - 2] != 0)
        return false;
    const size_t nameLength = sent[kName];
    // With a 4-byte name, at becomes 25: the name fills bytes 21 to 24 and the TLVs follow.
    size_t at = kName + 1 + nameLength;
    if (sent.size() < at)
        return false;
    *recipient = std::string(sent.begin() + kName + 1, sent.begin() + static_cast<long>(at));
    Bytes block;
    while (at + 4 <= sent.size()) {
        const uint16_t type = static_cast<uint16_t>(sent[at] << 8 | sent[at + 1]);
        const size_t length = static_cast<size_t>(sent[at + 2] << 8 | sent[at + 3]);
        // A TLV that claims more bytes than remain rejects the whole message.
        if (at + 4 + length > sent.size())
            return false;
        if (type == 0x0002)
            block.assign(sent.begin() + static_cast<long>(at + 4), sent.begin() + static_cast<long>(at + 4 + length));
        at += 4 + length;
    }
    if (block.empty())
        return false;
    Bytes data(sent.begin() + 10, sent.begin() + 20);  // the sender's cookie and channel
    data.push_back(static_cast<uint8_t>(sender.size()));
    data.insert(data.end(), sender.begin(), sender.end());
    OscarServerFrames::Put16(data, 0);  // warning level
    OscarServerFrames::Put16(data, 1);  // TLVs in the user block
    OscarServerFrames::PutTlv(data, 0x0001, OscarServerFrames::Word(0x0050));
    OscarServerFrames::PutTlv(data, 0x0002, block);
    *incoming = OscarServerFrames::Snac(0x04, 0x07, 0, 0, data);
    return true;
}

void OscarRelay::Run()
{
    size_t seen = 0;
    while (!m_stop) {
        std::vector<CScriptedOscarServer::Frame> frames = m_server.Frames();
        if (frames.size() < seen)
            seen = 0;  // the server was reset
        for (; seen < frames.size(); ++seen) {
            const CScriptedOscarServer::Frame& frame = frames[seen];
            std::string recipient;
            Bytes incoming;
            if (frame.channel == 2 && frame.Name() == "04/06" && !frame.account.empty() &&
                Forward(frame.data, frame.account, &recipient, &incoming)) {
                m_server.PushTo(recipient, 2, incoming);
                // Counted after the push, so whoever sees the new count knows that PushTo has
                // returned.
                ++m_relayed;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
