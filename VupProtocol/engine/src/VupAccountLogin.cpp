// Going online: the MD5 login, the redirect with its cookie, the start-up
// exchange of the service connection, status changes while online and the
// server's sign-off.
#include <cstdlib>

#include "CContactList.h"
#include "CEventArgInt.h"
#include "CFlapLoginCookie.h"
#include "CFlapServerClose.h"
#include "CFlapServerHello.h"
#include "CPacker.h"
#include "CSnacAuthKeyReply.h"
#include "CSnacAuthKeyRequest.h"
#include "CSnacClientReady.h"
#include "CSnacFamilyVersions.h"
#include "CSnacIcbmParams.h"
#include "CSnacLocationInfo.h"
#include "CSnacMd5Login.h"
#include "CSnacMetaRequest.h"
#include "CSnacOwnInfo.h"
#include "CSnacRateAck.h"
#include "CSnacRateInfo.h"
#include "CSnacRateRequest.h"
#include "CSnacSetStatus.h"
#include "CVupPlugin.h"
#include "ConnectionWarning.h"
#include "IVupNetwork.h"
#include "ProtocolStatus.h"
#include "VupAccount.h"
#include "VupEngineEvents.h"
#include "VupStatus.h"

namespace {

// Takes the account from offline to online over two connections in turn, both held in m_connection
// and told apart by m_serviceConnection. ChangeStatus opens the login connection, HandleSignOn and
// HandleAuthSnac answer its hello and key, and the login reply is kept in m_loginReply.
// ConnectToBos then opens the service connection to the host in that reply, where the server's
// packets prompt the next requests. m_requestedStatus carries the wanted status through to
// FinishLogin, while m_status takes the new value when HandleOwnInfo hears it from the server.
constexpr WORD StatusFlags = 0x1000;

DWORD RandomId() { return static_cast<DWORD>(std::rand()); }

// Decides whether LoginFailed schedules a reconnect: 0x18 and 0x1D do, any other error code only
// disconnects and warns.
bool IsRateLimit(WORD code) { return code == 0x18 || code == 0x1D; }

}  // namespace

// Returns 0 once a request is sent or a login is under way, -2 for a request to go offline, -3 for
// missing account data or no network, -4 when no connection could be created, and otherwise the
// error from OpenConnection.
int VupAccount::ChangeStatus(int status)
{
    if (status == Protocols::StatusOffline)
        return -2;
    if (m_status.load() != Protocols::StatusOffline) {
        // m_status is left alone here; it changes when the server's own-info packet reaches
        // HandleOwnInfo, which also reads m_requestedStatus.
        m_savedStatus.store(status);
        m_requestedStatus = status;
        Send([&](WORD sequence, BYTE* buffer) {
            CSnacSetStatus packet(sequence, RandomId(), StatusFlags, VupStatusToWire(status), true);
            return packet.Pack(buffer);
        });
        return 0;
    }

    BYTE digest[CVupAccountSettings::DigestSize];
    m_settings.GetPasswordDigest(digest);
    bool noPassword = true;
    // One non-zero byte is enough to count as a password; a digest of zeros means none is set.
    for (BYTE b : digest)
        noPassword = noPassword && b == 0;
    const CJuxString name = m_settings.GetAccountName();
    if (name.GetLength() == 0 || noPassword) {
        PostWarning(CVupPlugin::Instance().Text(109, "Please enter account data"));
        return -3;
    }

    // Stays 0 until HandleOwnInfo has taken over a status from the server.
    m_keepServer = 0;
    // ConnectToBos does nothing without a host, so a redirect left from an earlier login cannot be
    // followed.
    m_loginReply.ClearHost();
    if (!m_network->IsAvailable())
        return -3;
    if (m_connection) {
        CNetConnection* old = m_connection;
        // Detached before it is destroyed, so m_connection does not point at a dead connection in
        // between.
        SetConnection(nullptr);
        m_network->Destroy(old);
    }
    CNetConnection* connection = m_network->Create(m_queueId);
    if (!connection)
        return -4;
    SetConnection(connection);
    m_serviceConnection = false;
    m_serviceHello = false;

    const BYTE index = m_settings.GetLastServerIndex();
    CJuxString host = m_settings.GetServerName();
    // The stored index may lie beyond the list: with three servers, index 3 falls back to the
    // configured name.
    if (m_settings.GetMoveServers() && index < m_servers.Count())
        host = m_servers[index];
    const int opened = OpenConnection(connection, host, m_settings.GetServerPort());
    if (opened != 0) {
        // m_status has not been touched yet, so a failed open leaves the account offline with no
        // status event to take back.
        SetConnection(nullptr);
        m_network->Destroy(connection);
        return opened;
    }
    m_status.store(Protocols::StatusConnecting);
    m_savedStatus.store(status);
    m_requestedStatus = status;
    ++m_loginNumber;
    PostStatusChanged();
    StartLoginTimer();
    return 0;
}

int VupAccount::OpenConnection(CNetConnection* connection, const CJuxString& host, int port)
{
    // Stored before the attempt, so that ConnectionWarning can name the host and port even when
    // opening fails.
    m_connectedHost = host;
    m_connectedPort = port;
    return m_network->Open(connection, host, port);
}

CJuxString VupAccount::ConnectionWarning(int textId, const char* fallback)
{
    return ConnectionWarningText(m_settings.GetAccountName(), CVupPlugin::Instance().Text(textId, fallback),
                                 m_connectedHost, m_connectedPort);
}

// The connection is dropped first, then the reconnect is scheduled if wanted. An empty warning is
// not shown.
void VupAccount::LoginFailed(const CJuxString& warning, bool reconnect)
{
    Disconnect();
    if (reconnect)
        ScheduleReconnect();
    if (warning.GetLength())
        PostWarning(warning);
}

// Both servers open with a hello. On the service connection it is answered once with the login
// cookie; on the login connection with our own hello and the account name.
void VupAccount::HandleSignOn(const BYTE* frame, int length)
{
    CFlapServerHello hello;
    if (!hello.Unpack(frame, length))
        return;
    if (m_serviceConnection) {
        if (m_serviceHello)
            return;
        // Set before anything is sent, so a second hello on this connection does not send the
        // cookie again.
        m_serviceHello = true;
        m_loginReply.ClearHost();
        Send([&](WORD sequence, BYTE* buffer) {
            // The packet is built from m_loginReply, which therefore has to outlive the login
            // connection.
            CFlapLoginCookie packet(sequence, m_loginReply);
            return packet.Pack(buffer);
        });
        return;
    }
    // The login connection: our own hello, then the key request.
    Send([](WORD sequence, BYTE* buffer) {
        // The 4 is the payload size in the header: four bytes holding protocol version 1, so n + 4
        // is the whole frame.
        CFlapPacket header(1, sequence, 4);
        int n = header.Pack(buffer);
        CPacker::Pack32(buffer + n, 1);
        return n + 4;
    });
    const CJuxString name = m_settings.GetAccountName();
    Send([&](WORD sequence, BYTE* buffer) {
        CSnacAuthKeyRequest packet(sequence, 0, name);
        return packet.Pack(buffer);
    });
}

// Subtype 0x07 brings the key, which is answered with the MD5 login; subtype 0x03 brings the
// outcome, either an error or the address of the service connection.
void VupAccount::HandleAuthSnac(const CSnacPacket& header, const BYTE* frame, int length)
{
    if (m_serviceConnection)
        return;  // only the login server speaks this family
    if (header.GetSubtype() == 0x07) {
        CSnacAuthKeyReply key;
        if (!key.Unpack(frame, length))
            return;
        BYTE digest[CVupAccountSettings::DigestSize];
        m_settings.GetPasswordDigest(digest);
        const CJuxString name = m_settings.GetAccountName();
        Send([&](WORD sequence, BYTE* buffer) {
            CSnacMd5Login packet(sequence, 0, name, &key, digest);
            return packet.Pack(buffer);
        });
        std::fill(digest, digest + sizeof digest, 0);
        return;
    }
    if (header.GetSubtype() != 0x03)
        return;
    if (!m_loginReply.Unpack(frame, length))
        return;
    if (!m_loginReply.IsSuccess()) {
        // Only a rate-limit code leads to another attempt; wrong account data, for instance, would
        // fail again.
        const WORD code = m_loginReply.GetErrorCode();
        m_loginReply.ClearHost();
        LoginFailed(m_loginReply.GetErrorText(), IsRateLimit(code));
        return;
    }
    // The new connection is made before the old one goes, so a late event of
    // the login connection can never carry the new one's address.
    CNetConnection* service = m_network->Create(m_queueId);
    CNetConnection* login = m_connection;
    if (!service) {
        // m_connection still holds the login connection here, so Disconnect deals with that one.
        Disconnect();
        return;
    }
    SetConnection(service);
    // From here on HandleSignOn answers with the cookie, and HandleAuthSnac ignores what it gets.
    m_serviceConnection = true;
    m_serviceHello = false;
    m_network->Destroy(login);
    // Opening goes through the account's queue, so ConnectToBos runs after this handler has
    // returned.
    PostToSelf(VupEvents::ConnectToBos, nullptr);
}

void VupAccount::ConnectToBos()
{
    // The event was queued, so the login may have been dropped or started anew since; then there
    // is no service connection or no host to open.
    if (!m_connection || !m_serviceConnection || m_loginReply.GetHost().GetLength() == 0)
        return;
    if (OpenConnection(m_connection, m_loginReply.GetHost(), static_cast<int>(m_loginReply.GetPort())) != 0) {
        Disconnect();
        return;
    }
    m_network->SetKeepAlive(m_connection);
}

void VupAccount::SendBareSnac(WORD family, WORD subtype, DWORD requestId)
{
    Send([&](WORD sequence, BYTE* buffer) {
        // 10 is the size of a SNAC header alone: family, subtype and flags at two bytes each, and
        // a request id of four.
        CSnacPacket packet(sequence, 10, family, subtype, 0, requestId);
        return packet.Pack(buffer);
    });
}

// Each step waits for the server: its family list (0x03) is answered with our versions, its
// versions (0x18) with a rate request, and its rates (0x07) with the acknowledgement and the
// rights requests.
void VupAccount::HandleServiceSnac(const CSnacPacket& header, const BYTE* frame, int length)
{
    switch (header.GetSubtype()) {
    case 0x03:
        Send([](WORD sequence, BYTE* buffer) {
            CSnacFamilyVersions packet(sequence, RandomId());
            static const WORD kFamilies[10][2] = {{0x01, 4}, {0x13, 4}, {0x02, 1}, {0x03, 1}, {0x15, 1},
                                                  {0x04, 1}, {0x06, 1}, {0x09, 1}, {0x0A, 1}, {0x0B, 1}};
            for (const auto& pair : kFamilies)
                packet.AddFamily(pair[0], pair[1]);
            return packet.Pack(buffer);
        });
        break;
    case 0x18:
        Send([](WORD sequence, BYTE* buffer) {
            CSnacRateRequest packet(sequence, RandomId());
            return packet.Pack(buffer);
        });
        break;
    case 0x07: {
        CSnacRateInfo rates;
        // The acknowledgement is built from the unpacked rates, so without them the exchange stops
        // here.
        if (!rates.Unpack(frame, length))
            return;
        Send([&](WORD sequence, BYTE* buffer) {
            CSnacRateAck packet(rates, sequence);
            return packet.Pack(buffer);
        });
        // List rights: request id 2, TLV 0x0B = 0x000F.
        Send([](WORD sequence, BYTE* buffer) {
            // 16 is the 10-byte SNAC header plus the 6-byte TLV: type, length and value at two
            // bytes each.
            CSnacPacket packet(sequence, 16, 0x13, 0x02, 0, 2);
            int n = packet.Pack(buffer);
            CPacker::Pack16(buffer + n, 0x000B);
            CPacker::Pack16(buffer + n + 2, 2);
            CPacker::Pack16(buffer + n + 4, 0x000F);
            return n + 6;
        });
        // The reply to this one arrives in HandleLocationSnac, which then sends our location info.
        SendBareSnac(0x02, 0x02, RandomId());
        SendBareSnac(0x03, 0x02, RandomId());
        SendBareSnac(0x04, 0x04, RandomId());
        SendBareSnac(0x09, 0x02, RandomId());
        break;
    }
    case 0x0F:
        HandleOwnInfo(frame, length);
        break;
    case 0x0B:
        LoginFailed(CVupPlugin::Instance().Text(110, "Server pause"), true);
        break;
    default:
        break;
    }
}

void VupAccount::HandleLocationSnac(const CSnacPacket& header, const BYTE*, int)
{
    if (header.GetSubtype() != 0x03)
        return;
    Send([](WORD sequence, BYTE* buffer) {
        CSnacLocationInfo packet(sequence, RandomId(), 1);
        return packet.Pack(buffer);
    });
}

void VupAccount::FinishLogin()
{
    int xStatus;
    {
        // The index is copied so that the lock is not held during ApplyXStatus and the sends
        // below.
        std::lock_guard<std::mutex> lock(m_xStatusLock);
        xStatus = m_xStatusIndex;
    }
    ApplyXStatus(xStatus);
    static const WORD kIcbm[3][2] = {{1, 0x0B}, {2, 3}, {4, 3}};
    for (const auto& channel : kIcbm) {
        Send([&](WORD sequence, BYTE* buffer) {
            CSnacIcbmParams packet(sequence, RandomId(), channel[0], channel[1], 8000, 999, 999, 0);
            return packet.Pack(buffer);
        });
    }
    // The status last given to ChangeStatus, so a change made during the login is the one sent.
    const int requested = m_requestedStatus;
    Send([&](WORD sequence, BYTE* buffer) {
        CSnacSetStatus packet(sequence, RandomId(), StatusFlags, VupStatusToWire(requested), true);
        return packet.Pack(buffer);
    });
    Send([](WORD sequence, BYTE* buffer) {
        CSnacClientReady packet(sequence, RandomId());
        return packet.Pack(buffer);
    });
    // A mode already set here is sent to the server; with none set, the server's stored mode is
    // adopted.
    if (m_privacyMode != 0) {
        SetPrivacyStatus(m_privacyMode, false);
    } else if (ServerListEntry* privacy = FindPrivacyEntry()) {
        const CTLV* tlv = privacy->item.data.GetTLV(0x00CA);
        // Only modes 1 to 5 are taken over; a stored 0 or 6 leaves m_privacyMode at 0.
        if (tlv && tlv->GetDataLength() >= 1 && tlv->GetData() && tlv->GetData()[0] >= 1 && tlv->GetData()[0] <= 5)
            m_privacyMode = tlv->GetData()[0];
    }
    SendBareSnac(0x13, 0x07, RandomId());
    if (!m_network->IsAvailable())
        return;
    // Idle time 0.
    Send([](WORD sequence, BYTE* buffer) {
        // 14 is the 10-byte SNAC header plus the four bytes of idle time.
        CSnacPacket packet(sequence, 14, 0x01, 0x11, 0, RandomId());
        int n = packet.Pack(buffer);
        CPacker::Pack32(buffer + n, 0);
        return n + 4;
    });
    const DWORD owner = OwnerNumber();
    Send([&](WORD sequence, BYTE* buffer) {
        CSnacMetaRequest packet(sequence, RandomId(), 10, owner, CSnacMetaRequest::RequestOfflineMessages,
                                static_cast<WORD>(std::rand()));
        return packet.Pack(buffer);
    });
    if (m_settings.GetKeepAlive())
        StartKeepAlive();
}

void VupAccount::HandleOwnInfo(const BYTE* frame, int length)
{
    CSnacOwnInfo info;
    // TLV 0x0006 holds the status; own info without it says nothing about a change.
    if (!info.Unpack(frame, length) || !info.GetTLVs().GetTLV(0x0006))
        return;
    int status = VupStatusFromWire(info.GetStatus());
    // The server's answer reads as plain invisible, so the stricter status is restored from what
    // was requested.
    if (status == Protocols::StatusInvisible && m_requestedStatus == Protocols::StatusInvisibleForAll)
        status = Protocols::StatusInvisibleForAll;
    // During a login m_status is still connecting, so the first status reported passes this check
    // and stops the login timer.
    if (status == m_status.load())
        return;
    m_status.store(status);
    m_loginTimer.Stop();
    if (m_settings.GetAutoSwitchPrivacy() || status == Protocols::StatusInvisibleForAll) {
        // Chosen by the requested status: 2 for invisible to all, 3 for invisible, 4 for the rest.
        // Going online with the automatic switch on therefore sets 4.
        const BYTE privacy = m_requestedStatus == Protocols::StatusInvisibleForAll ? 2
                             : m_requestedStatus == Protocols::StatusInvisible     ? 3
                                                                                    : 4;
        SetPrivacyStatus(privacy, false);
    }
    PostStatusChanged();
    m_keepServer = 1;
}

void VupAccount::HandleServerClose(const BYTE* frame, int length)
{
    if (!m_network->IsAvailable())
        return;
    CFlapServerClose close;
    if (!close.Unpack(frame, length))
        return;
    // An error code takes precedence over a reason code, and a reason does not lead to a
    // reconnect. With both zero nothing is done here.
    if (const WORD code = close.GetErrorCode()) {
        LoginFailed(close.GetErrorText(), IsRateLimit(code));
    } else if (close.GetReasonCode()) {
        LoginFailed(close.GetReasonText(), false);
    }
}
