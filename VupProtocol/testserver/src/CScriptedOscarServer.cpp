/*
 * A worker thread polls the listener, a wake pipe and the accepted sockets, cuts the input into
 * FLAP frames, records each under m_lock and hands it to the login or service handler. A
 * successful login stores a cookie, and the service connection that later presents it takes its
 * account name from there. Test calls touch only members under the lock or queue lambdas that the
 * worker runs between polls, so connections, cookies and edit counts need no lock. m_lock is not
 * recursive: handlers copy what they need and release it before sending or closing.
 */
#include "CScriptedOscarServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "CMD5.h"

using namespace OscarServerFrames;

namespace {

// A fixed challenge: it is sent in the 17/07 reply and hashed again in HandleLogin, and both must
// use the same text.
constexpr const char* kKey = "3141592653";

// Reads big-endian: 12 34 gives 0x1234. Past the end it gives 0, which callers rely on for short
// frames and for TLVs that were not sent.
uint16_t Get16(const Bytes& b, size_t at) { return at + 1 < b.size() ? static_cast<uint16_t>(b[at] << 8 | b[at + 1]) : 0; }

uint32_t Get32(const Bytes& b, size_t at) { return static_cast<uint32_t>(Get16(b, at)) << 16 | Get16(b, at + 2); }

// The TLVs of a block, by type (first of each).
std::map<uint16_t, Bytes> Tlvs(const Bytes& b, size_t at)
{
    // Starts at the given offset, since the block may follow a SNAC header (10) or a hello's
    // version (4).
    std::map<uint16_t, Bytes> out;
    while (at + 4 <= b.size()) {
        uint16_t type = Get16(b, at);
        uint16_t length = Get16(b, at + 2);
        // A TLV whose length runs past the block ends the parsing, and those read before it are
        // kept.
        if (at + 4 + length > b.size())
            break;
        // emplace leaves an existing entry alone, which is what keeps the first TLV of a type.
        out.emplace(type, Bytes(b.begin() + static_cast<long>(at) + 4, b.begin() + static_cast<long>(at + 4 + length)));
        at += 4 + length;
    }
    return out;
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

// The worker's state for one socket. An fd of -1 marks it closed; the object itself stays in the
// list until the end of the poll pass, so loops over the connections remain valid.
struct CScriptedOscarServer::Connection {
    int fd = -1;
    int number = 0;
    bool service = false;
    bool greeted = false;  // the client's first frame came
    // Empty until the key request 17/06 names the account, or until the cookie does on a service
    // connection.
    std::string account;
    // Counts the frames sent on this connection and wraps from 0xFFFF to 0.
    uint16_t sequence = 0x1000;
    // Bytes received but not yet cut into frames, possibly ending in part of one.
    Bytes input;
    // Presence, once the session set a status.
    bool online = false;
    // The low half of the four-byte status in TLV 6.
    uint16_t statusWord = 0;
    Bytes connectionBlock;  // TLV 0x0C of 01/1E
    Bytes capabilities;     // TLV 5 of 02/04
};

std::string CScriptedOscarServer::Frame::Name() const
{
    if (channel != 2)
        return std::to_string(channel);
    char name[8];
    // The masks keep each half at two digits, so "15/02" and its closing zero fit the buffer.
    std::snprintf(name, sizeof name, "%02X/%02X", Family() & 0xFF, Subtype() & 0xFF);
    return name;
}

// The SNAC header holds the family at 0, the subtype at 2, flags at 4 and the request id at 6; its
// data starts at 10. A frame too short for a field reads as 0.
uint16_t CScriptedOscarServer::Frame::Family() const { return Get16(data, 0); }
uint16_t CScriptedOscarServer::Frame::Subtype() const { return Get16(data, 2); }
uint32_t CScriptedOscarServer::Frame::RequestId() const { return Get32(data, 6); }

CScriptedOscarServer::CScriptedOscarServer()
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname then reads the choice back into the
    // same address.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Leaves m_port at 0 and starts no thread, which is how IsListening tells that a step
        // failed.
        return;
    }
    m_port = ntohs(address.sin_port);
    // Started last, because Run uses the listener and the pipe at once.
    m_thread = std::thread([this] { Run(); });
}

// Sets the flag, wakes the poll and joins before closing any descriptor, as the worker may be
// using them until it returns.
CScriptedOscarServer::~CScriptedOscarServer()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    if (m_wake[1] >= 0)
        (void)!write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    for (auto& c : m_connections)
        close(c->fd);
    for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            close(fd);
    }
}

// Replaces the whole script of that account. Service frames look the account up anew each time, so
// a change also reaches sessions that are already open.
void CScriptedOscarServer::SetAccount(const std::string& name, const Account& account)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_accounts[name] = account;
}

void CScriptedOscarServer::SetRelaying(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_relaying = on;
}

// The accounts, the relaying switch and the open connections stay as they are. Open connections
// also keep their old numbers while new ones count from 1 again.
void CScriptedOscarServer::Reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_frames.clear();
    m_muted.clear();
    m_accepted = 0;
    m_holdHelloFrom = 0;
    // The edit counts belong to the worker, so clearing them is queued to it.
    m_commands.push_back([this] { m_editsAnswered.clear(); });
}

std::vector<CScriptedOscarServer::Frame> CScriptedOscarServer::Frames()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames;
}

std::vector<std::string> CScriptedOscarServer::FrameNames()
{
    std::vector<std::string> names;
    // Goes through Frames, which takes the lock, and so must not hold it here.
    for (const Frame& f : Frames())
        names.push_back(f.Name());
    return names;
}

int CScriptedOscarServer::Accepted()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_accepted;
}

bool CScriptedOscarServer::WaitFor(const std::function<bool(const std::vector<Frame>&)>& done, int ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate runs with m_lock held, so it must look only at the frames passed to it:
    // calling Frames or another locking method from it would deadlock. After a timeout the result
    // is its last verdict.
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done(m_frames); });
}

bool CScriptedOscarServer::WaitForFrame(const std::string& name, size_t count, int ms)
{
    return WaitFor(
        [&](const std::vector<Frame>& frames) {
            size_t seen = 0;
            for (const Frame& f : frames)
                seen += f.Name() == name;
            return seen >= count;
        },
        ms);
}

void CScriptedOscarServer::Push(bool service, uint8_t channel, const Bytes& data)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The data is captured by value, because the command runs later on the worker. With no
    // matching connection open by then, nothing is sent.
    m_commands.push_back([this, service, channel, data] {
        if (Connection* c = Newest(service))
            Send(*c, channel, data);
    });
    (void)!write(m_wake[1], "x", 1);
}

void CScriptedOscarServer::PushTo(const std::string& account, uint8_t channel, const Bytes& data)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_commands.push_back([this, account, channel, data] {
        // Searches from the newest connection back and stops at the first match, so an older
        // session of the same account gets nothing.
        for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
            Connection& c = **it;
            if (c.fd >= 0 && c.service && c.greeted && c.account == account) {
                Send(c, channel, data);
                return;
            }
        }
    });
    (void)!write(m_wake[1], "x", 1);
}

void CScriptedOscarServer::PushRaw(bool service, const Bytes& bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Skips Flap, so the connection's sequence does not advance. This allows broken or partial
    // frames to be sent.
    m_commands.push_back([this, service, bytes] {
        if (Connection* c = Newest(service))
            Write(*c, bytes);
    });
    (void)!write(m_wake[1], "x", 1);
}

void CScriptedOscarServer::Drop(bool service)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_commands.push_back([this, service] {
        if (Connection* c = Newest(service))
            Close(*c);
    });
    (void)!write(m_wake[1], "x", 1);
}

int CScriptedOscarServer::OpenConnections()
{
    // A counter kept under the lock stands in for the list of connections, which this thread may
    // not read.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_open;
}

void CScriptedOscarServer::DropNumber(int number)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_commands.push_back([this, number] {
        for (auto& c : m_connections) {
            if (c->number == number)
                Close(*c);
        }
    });
    (void)!write(m_wake[1], "x", 1);
}

void CScriptedOscarServer::HoldHelloFrom(int number)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Looked at when a connection is accepted, so it does not affect those already open. With 2,
    // connection 1 is greeted and the later ones hear nothing.
    m_holdHelloFrom = number;
}

void CScriptedOscarServer::Mute(const std::string& name, bool mute)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_muted[name] = mute;
}

CScriptedOscarServer::Connection* CScriptedOscarServer::Newest(bool service)
{
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
        // Until its first frame a connection has service false merely by default, so greeted is
        // required before its kind counts.
        if ((*it)->fd >= 0 && (*it)->service == service && (*it)->greeted)
            return it->get();
    }
    return nullptr;
}

// The newest open service connection of the account is the one that counts as its session. Close
// and the presence loop compare against it to leave older ones out.
CScriptedOscarServer::Connection* CScriptedOscarServer::Session(const std::string& account)
{
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
        if ((*it)->fd >= 0 && (*it)->service && (*it)->greeted && (*it)->account == account)
            return it->get();
    }
    return nullptr;
}

// Handles 02/04 and 01/1E. TLVs missing from a frame leave the earlier values standing.
// Capabilities sent before the first status are stored and go out once that status arrives.
void CScriptedOscarServer::SetPresence(Connection& c, const Frame& frame)
{
    auto tlvs = Tlvs(frame.data, 10);
    if (frame.Name() == "02/04") {
        if (tlvs.count(0x0005))
            c.capabilities = tlvs[0x0005];
    } else {
        // The status is four bytes and its low word starts at offset 2.
        if (tlvs.count(0x0006))
            c.statusWord = Get16(tlvs[0x0006], 2);
        if (tlvs.count(0x000C))
            c.connectionBlock = tlvs[0x000C];
        c.online = true;
    }
    if (c.online)
        Broadcast(c);
}

Bytes CScriptedOscarServer::Presence(const Connection& c) const
{
    // Bit 0x0100 is the invisible one: such a user looks offline to the others though the session
    // goes on. Close relies on the fd test to announce the end of a session.
    if (!c.online || (c.statusWord & 0x0100) || c.fd < 0)
        return UserOffline(c.account);
    std::vector<Tlv> more;
    if (!c.connectionBlock.empty())
        more.push_back({0x000C, c.connectionBlock});
    // Capabilities come in as TLV 5 of 02/04 and go out as TLV 0x0D.
    if (!c.capabilities.empty())
        more.push_back({0x000D, c.capabilities});
    return UserOnline(c.account, c.statusWord, more);
}

void CScriptedOscarServer::Broadcast(const Connection& from)
{
    const Bytes presence = Presence(from);
    for (auto& other : m_connections) {
        // Other sessions of the same account are skipped, as are those that have not set a status
        // yet.
        if (other.get() != &from && other->fd >= 0 && other->service && other->online && other->account != from.account)
            Send(*other, 2, presence);
    }
}

void CScriptedOscarServer::Relay(Connection& from, const Frame& frame)
{
    const std::string name = frame.Name();
    // The peer's name follows the cookie and channel in family 4, and opens
    // the data in family 0x13.
    const size_t at = frame.Family() == 0x04 ? 20 : 10;
    // Checks first that the length byte exists, then that the whole name fits. In family 4 the
    // name starts at 20: 10 bytes of header, 8 of cookie and 2 of channel.
    if (frame.data.size() <= at || frame.data.size() < at + 1 + frame.data[at])
        return;
    const std::string peer(frame.data.begin() + static_cast<long>(at) + 1,
                           frame.data.begin() + static_cast<long>(at) + 1 + frame.data[at]);
    Connection* to = Session(peer);
    // A message to someone who is not online is dropped without an answer to the sender.
    if (!to || !to->online)
        return;
    // Keeps what stands before the name (the cookie and channel, or nothing in family 0x13) and
    // puts the sender's name where the recipient's was. From 10001 that is 05 and the five digits.
    Bytes data(frame.data.begin() + 10, frame.data.begin() + static_cast<long>(at));
    data.push_back(static_cast<uint8_t>(from.account.size()));
    data.insert(data.end(), from.account.begin(), from.account.end());
    size_t rest = at + 1 + frame.data[at];
    if (name == "04/06") {
        // The sender's user block, then only the message's own TLVs: what
        // the sender asked of the server (store, acknowledge) stays here.
        Put16(data, 0);
        // The count of the TLVs in the user block, which is the single one written next.
        Put16(data, 1);
        PutTlv(data, 0x0001, Word(0x0050));
        while (rest + 4 <= frame.data.size()) {
            const uint16_t type = Get16(frame.data, rest);
            const size_t end = rest + 4 + Get16(frame.data, rest + 2);
            if (end > frame.data.size())
                break;
            if (type == 0x0002 || type == 0x0005)
                data.insert(data.end(), frame.data.begin() + static_cast<long>(rest),
                            frame.data.begin() + static_cast<long>(end));
            rest = end;
        }
        Send(*to, 2, Snac(0x04, 0x07, 0, 0, data));
        return;
    }
    data.insert(data.end(), frame.data.begin() + static_cast<long>(rest), frame.data.end());
    // Requests and answers change subtype on the way, while a client response keeps its own.
    const uint16_t subtype = name == "13/18" ? 0x19 : name == "13/1A" ? 0x1B : frame.Subtype();
    Send(*to, 2, Snac(frame.Family(), subtype, 0, 0, data));
}

void CScriptedOscarServer::RunCommands()
{
    std::vector<std::function<void()>> commands;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Swapping the queue out lets the commands run without the lock. Some of them call Close,
        // which takes it, and tests can queue more in the meantime.
        commands.swap(m_commands);
    }
    for (auto& command : commands)
        command();
}

void CScriptedOscarServer::Run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stop)
                return;
        }
        // The listener and the wake pipe have the fixed places 0 and 1; the connections follow
        // from 2.
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (auto& c : m_connections)
            fds.push_back({c->fd, POLLIN, 0});
        // The timeout bounds how long a command queued without a wake byte, as in Reset, has to
        // wait.
        if (poll(fds.data(), fds.size(), 200) < 0)
            continue;
        if (fds[1].revents) {
            char drain[64];
            // The pipe does not block, so read fails once it is empty and the loop ends. Several
            // wake-ups collapse into one pass. Draining before RunCommands means that a command
            // queued after the swap still has its byte in the pipe for the next poll.
            while (read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        RunCommands();
        if (fds[0].revents & POLLIN)
            Accept();
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            // Matched by descriptor and not by index, since a command may have closed connections
            // and Accept may have added one after the poll list was built. Closed ones are only
            // marked here and erased after the loop.
            for (auto& c : m_connections) {
                if (c->fd == fds[i].fd && !ReadFrom(*c))
                    Close(*c);
            }
        }
        // Forget closed connections.
        for (auto it = m_connections.begin(); it != m_connections.end();)
            it = (*it)->fd < 0 ? m_connections.erase(it) : it + 1;
    }
}

void CScriptedOscarServer::Accept()
{
    int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    bool hello;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Numbers start at 1, as the counter is raised before it is read.
        c->number = ++m_accepted;
        ++m_open;
        hello = m_holdHelloFrom == 0 || c->number < m_holdHelloFrom;
    }
    // The server speaks first: the hello goes out before the client has sent anything.
    if (hello)
        Send(*c, 1, Hello());
    m_connections.push_back(std::move(c));
}

// Returns false when the caller should close the connection: at end of stream, on a read error or
// when the framing is lost.
bool CScriptedOscarServer::ReadFrom(Connection& c)
{
    uint8_t buffer[4096];
    ssize_t got = read(c.fd, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    // TCP keeps no frame borders, so one read may bring part of a frame or several. Everything is
    // collected and the loop takes out the complete ones.
    c.input.insert(c.input.end(), buffer, buffer + got);
    while (c.input.size() >= 6) {
        if (c.input[0] != 0x2A)
            return false;
        // The big-endian length at offset 4 does not count the six header bytes: 00 04 makes a
        // frame of 10 bytes in all.
        const size_t length = 6 + Get16(c.input, 4);
        if (c.input.size() < length)
            break;
        Frame frame;
        frame.connection = c.number;
        frame.channel = c.input[1];
        frame.sequence = Get16(c.input, 2);
        frame.data.assign(c.input.begin() + 6, c.input.begin() + static_cast<long>(length));
        c.input.erase(c.input.begin(), c.input.begin() + static_cast<long>(length));
        // The bare hello is 4 bytes long, so a longer first frame on channel 1 carries TLVs and
        // marks a service connection.
        if (!c.greeted && frame.channel == 1 && frame.data.size() > 4)
            c.service = true;
        frame.service = c.service;
        // Taken before the frame is handled, so a key request or a cookie frame is recorded with
        // the account still empty.
        frame.account = c.account;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Recorded before it is handled, so muted frames count too, and a waiting test may
            // wake before the answer has been sent.
            m_frames.push_back(frame);
        }
        m_changed.notify_all();
        Handle(c, frame);
        // Handling closed the connection. There is nothing left for the caller to close, and any
        // further input is dropped.
        if (c.fd < 0)
            return true;
    }
    return true;
}

// A muted frame returns before any handling, so its effects on the server's state, such as
// presence, are left out along with the answer. The first frame only settles who is calling; later
// ones go to the handler for the connection's kind.
void CScriptedOscarServer::Handle(Connection& c, const Frame& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto muted = m_muted.find(frame.Name());
        if (muted != m_muted.end() && muted->second)
            return;
    }
    if (!c.greeted) {
        c.greeted = true;
        if (c.service) {
            // The TLVs of the first frame follow its four-byte version.
            auto tlvs = Tlvs(frame.data, 4);
            auto cookie = m_cookies.find(Str(tlvs[0x0006]));
            // A missing cookie TLV reads as an empty text, which matches no issued cookie, so it
            // ends here as well.
            if (cookie == m_cookies.end()) {
                Close(c);
                return;
            }
            c.account = cookie->second;
            Send(c, 2, ServerFamilies());
        }
        return;
    }
    if (c.service)
        HandleService(c, frame);
    else
        HandleLogin(c, frame);
}

// Two steps on one connection: 17/06 asks for the key, and 17/02 brings the hash. Either outcome
// of the second ends with a sign-off and a close, so the client has to open a new connection for
// the service.
void CScriptedOscarServer::HandleLogin(Connection& c, const Frame& frame)
{
    if (frame.channel != 2 || frame.Family() != 0x17)
        return;
    auto tlvs = Tlvs(frame.data, 10);
    const std::string name = Str(tlvs[0x0001]);
    if (frame.Subtype() == 0x06) {
        c.account = name;
        Send(c, 2, AuthKeyReply(kKey));
        return;
    }
    if (frame.Subtype() != 0x02)
        return;
    Account account;
    bool known;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_accounts.find(name);
        known = it != m_accounts.end();
        if (known)
            account = it->second;
    }
    // MD5(key, MD5(password), client text), computed here on its own.
    uint8_t expected[16] = {};
    if (known) {
        uint8_t digest[16];
        CMD5::Hash(account.password.data(), static_cast<unsigned>(account.password.size()), digest);
        std::string block = kKey + std::string(reinterpret_cast<char*>(digest), 16) + "AOL Instant Messenger (SM)";
        CMD5::Hash(block.data(), static_cast<unsigned>(block.size()), expected);
    }
    const Bytes& hash = tlvs[0x0025];
    // An unknown account leaves the expected hash all zero, so known is tested first to keep a
    // hash of zeros from matching.
    const bool matches = known && hash.size() == 16 && std::memcmp(hash.data(), expected, 16) == 0;
    if (!matches) {
        Send(c, 2, LoginError(name, 5));
    } else if (account.loginError) {
        Send(c, 2, LoginError(name, account.loginError));
    } else {
        // The connection's number makes cookies of repeated logins differ: account 10001 on
        // connection 3 gets "cookie-10001-3".
        const std::string cookie = "cookie-" + name + "-" + std::to_string(c.number);
        m_cookies[cookie] = name;
        // The redirect leads back to this same port, where the cookie tells the new connection
        // apart from a login.
        Send(c, 2, LoginRedirect(name, "127.0.0.1:" + std::to_string(m_port), Text(cookie)));
    }
    Send(c, 4, SignOff(0, 0));
    Close(c);
}

void CScriptedOscarServer::HandleService(Connection& c, const Frame& frame)
{
    if (frame.channel != 2)
        return;
    Account account;
    bool relaying;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        account = m_accounts[c.account];
        relaying = m_relaying;
    }
    // The meta replies carry the owner as a number. A name that does not start with digits gives
    // 0.
    const uint32_t owner = static_cast<uint32_t>(std::strtoul(c.account.c_str(), nullptr, 10));
    const std::string name = frame.Name();
    if (name == "15/02") {
        // Searches are tried first. An empty result means that the request was no search, and it
        // goes on to the 15/02 branch below for offline messages and details.
        const std::vector<Bytes> found = SearchReplies(owner, Tlvs(frame.data, 10)[0x0001], account.directory);
        for (const Bytes& reply : found)
            Send(c, 2, reply);
        if (!found.empty())
            return;
    }
    if (name == "01/17") {
        Send(c, 2, HostVersions());
    } else if (name == "01/06") {
        Send(c, 2, RateInfo());
    } else if (name == "02/02") {
        Send(c, 2, LocationRights());
    } else if (name == "13/02") {
        Send(c, 2, ListRights());
    } else if (name == "13/04") {
        const size_t packets = account.listPackets ? account.listPackets : 1;
        // Rounds up so that no item is left over: 5 items in 2 packets give 3 per packet, sent as
        // 3 and 2. An empty list still sends its packets, so the client sees the end of the list.
        const size_t per = (account.list.size() + packets - 1) / packets;
        for (size_t p = 0; p < packets; ++p) {
            std::vector<ListItem> part;
            for (size_t i = p * per; i < account.list.size() && i < (p + 1) * per; ++i)
                part.push_back(account.list[i]);
            Send(c, 2, List(part, p + 1 < packets));
        }
    } else if (name == "13/08" || name == "13/09" || name == "13/0A") {
        const uint16_t nameLength = Get16(frame.data, 10);
        // The name is followed by the group and item ids, four bytes together, and then the type.
        // With "20002" the length is 5 and the type stands at 21.
        const uint16_t type = Get16(frame.data, 12 + nameLength + 4);
        uint16_t result = 0;
        // Type 4, the privacy item, succeeds without using up one of the scripted results.
        if (type != 4) {
            size_t& answered = m_editsAnswered[c.account];
            if (answered < account.editResults.size())
                result = account.editResults[answered];
            ++answered;
        }
        Send(c, 2, ListEditAck(frame.RequestId(), result));
    } else if (name == "01/1E") {
        if (account.reportStatus) {
            // Repeats the status word the client asked for as its own confirmed one.
            auto tlvs = Tlvs(frame.data, 10);
            Send(c, 2, OwnInfo(c.account, Get16(tlvs[0x0006], 2)));
        }
        if (relaying)
            SetPresence(c, frame);
    } else if (name == "15/02") {
        auto tlvs = Tlvs(frame.data, 10);
        const Bytes& inner = tlvs[0x0001];
        // The block holds a little-endian length at 0, the owner at 2, the command at 6, the
        // sequence at 8, the subtype at 10 and, in a details request, the number at 12.
        const uint16_t command = inner.size() >= 10 ? static_cast<uint16_t>(inner[6] | inner[7] << 8) : 0;
        if (command == 0x003C) {
            for (const OfflineMessage& message : account.offline)
                Send(c, 2, OfflineMessageReply(owner, message));
            Send(c, 2, EndOfOfflineMessages(owner));
        } else if (command == 0x07D0 && inner.size() >= 16 && (inner[10] | inner[11] << 8) == 0x04D0) {
            // Little-endian: 11 27 00 00 is 10001. The top byte is cast before its shift because a
            // value from 0x80 up would not fit a signed int.
            const uint32_t number = static_cast<uint32_t>(inner[12] | inner[13] << 8 | inner[14] << 16) |
                                    static_cast<uint32_t>(inner[15]) << 24;
            auto found = account.details.find(number);
            if (found != account.details.end()) {
                // The request's own sequence is repeated so that the client can match the replies
                // to it. A number without details gets no reply.
                for (const Bytes& reply : DetailsReplies(owner, static_cast<uint16_t>(inner[8] | inner[9] << 8),
                                                         found->second))
                    Send(c, 2, reply);
            }
        }
    } else if (relaying && name == "02/04") {
        SetPresence(c, frame);
    } else if (relaying && name == "01/02") {
        // Tells a session that has just become ready about the others. The Session test leaves out
        // older connections, so each account is announced once.
        for (auto& other : m_connections) {
            if (other.get() != &c && other->fd >= 0 && other->service && other->online && other->account != c.account &&
                Session(other->account) == other.get())
                Send(c, 2, Presence(*other));
        }
    } else if (relaying && (name == "04/06" || name == "04/0B" || name == "13/18" || name == "13/1A")) {
        Relay(c, frame);
    }
}

void CScriptedOscarServer::Send(Connection& c, uint8_t channel, const Bytes& data)
{
    Write(c, Flap(channel, c.sequence++, data));
}

void CScriptedOscarServer::Write(Connection& c, const Bytes& frame)
{
    if (c.fd < 0)
        return;
    size_t sent = 0;
    // A write may take only part of the bytes, so it goes on from where the last one stopped.
    while (sent < frame.size()) {
        ssize_t n = write(c.fd, frame.data() + sent, frame.size() - sent);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

void CScriptedOscarServer::Close(Connection& c)
{
    // Makes a second call harmless, so the count of open connections falls once for each
    // connection.
    if (c.fd < 0)
        return;
    close(c.fd);
    // Cleared before the broadcast: Session then no longer finds this connection, and Presence
    // reports the account as offline.
    c.fd = -1;
    // Offline to the others, unless the account has a newer session.
    if (c.service && c.online && !Session(c.account))
        Broadcast(c);
    c.online = false;
    // Taken last and only for the counter. Callers must not hold m_lock when they call Close.
    std::lock_guard<std::mutex> lock(m_lock);
    --m_open;
}
