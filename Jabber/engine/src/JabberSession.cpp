// The XMPP session of an account: connection, stream, compression, SASL,
// binding, session, keep-alive and going offline.
#include <chrono>
#include <cstring>

#include "Base64Text.h"
#include "CEventArgInt.h"
#include "CNetworkManager.h"
#include "CServicesManager.h"
#include "JabberAccount.h"
#include "JabberTexts.h"
#include "SaslDigestMd5.h"
#include "SaslPlain.h"
#include "ServiceGuids.h"
#include "XmlText.h"

namespace {

constexpr const char16_t* SaslNs = u"urn:ietf:params:xml:ns:xmpp-sasl";
constexpr const char16_t* CompressNs = u"http://jabber.org/protocol/compress";
constexpr const char16_t* BindNs = u"urn:ietf:params:xml:ns:xmpp-bind";
constexpr const char16_t* SessionNs = u"urn:ietf:params:xml:ns:xmpp-session";

// The null check comes first because a string_view can't be built from a null pointer with a
// length. The result is UTF-8, as the SASL mechanisms receive it.
std::string Utf8(const CJuxString& text)
{
    const WCHAR* units = text.GetUnits();
    return units ? XmlText::Utf16ToUtf8(std::u16string_view(units, static_cast<size_t>(text.GetLength())))
                 : std::string();
}

std::u16string Units(const CJuxString& text)
{
    const WCHAR* units = text.GetUnits();
    return units ? std::u16string(units, static_cast<size_t>(text.GetLength())) : std::u16string();
}

bool TextIs(const XmlNode* node, const char16_t* value)
{
    return node && node->Text() && std::u16string_view(node->Text()) == value;
}

std::string NodeTextUtf8(const XmlNode* node)
{
    return node && node->Text() ? XmlText::Utf16ToUtf8(node->Text()) : std::string();
}

// Name of the first child: the condition of a failure or error.
std::u16string Condition(const XmlNode* node)
{
    if (!node)
        return std::u16string();
    // A "text" child holds an explanation for people and is passed over wherever it stands. A
    // failure with "text" followed by "not-authorized" gives "not-authorized".
    for (const XmlNode* child : node->Children()) {
        if (child->Name() != "text")
            return XmlText::Utf8ToUtf16(child->Name());
    }
    return std::u16string();
}

}  // namespace

// Returns 0 when the status was taken over or a login was started, -2 for a status below 2, -3
// without a network service, -4 when no connection could be created, or the result of
// OpenConnection. 0 does not mean that the login succeeded; that is reported later through
// PostStatus and Fail.
int JabberAccount::ChangeStatus(int status)
{
    if (status == 4)
        status = 3;
    if (status < 2)
        return -2;
    // A login is already running. The new wish is only stored, and OnLoggedIn picks it up at the
    // end.
    if (m_state.load() == 1) {
        m_requested = status;
        return 0;
    }
    if (m_state.load() >= 2) {
        // Stored first because ApplyStatus takes the status from here and not from a parameter.
        m_requested = status;
        ApplyStatus();
        PostStatus(status);
        return 0;
    }
    CNetworkManager* network = Network();
    if (!network)
        return -3;
    {
        // m_connection and the compression state change under this lock because SendRaw uses both
        // under it, also from the keep-alive timer.
        std::lock_guard<std::mutex> lock(m_sendLock);
        if (m_connection) {
            if (network->HasConnection(m_connection))
                network->DestroyConnection(m_connection);
            m_connection = nullptr;
        }
        m_compression.End();
    }
    // Nothing of an earlier login may survive. A leftover m_authenticated, for example, would make
    // ContinueLogin skip SASL and go straight to binding.
    m_tracker.Reset();
    m_parser.Reset();
    m_receiveLength = 0;
    m_restart = false;
    m_streamOpen = false;
    m_preVersion1 = false;
    m_mechanismStarted = false;
    m_authenticated = false;
    m_compressionTried = false;
    m_sessionOffered = false;
    m_pendingFeatures = Features{};
    m_mechanism.reset();
    m_boundJid.clear();
    // The domain is fixed for the whole login. It names the server in the stream header and the
    // credentials, and may differ from the host that is connected to below.
    m_server = Units(m_settings.GetServer());

    CNetConnection* connection = network->CreateConnection(m_queueId);
    if (!connection)
        return -4;
    ConnectionSettings settings = network->GetDefaultSettings();
    settings.host = m_settings.GetConnectionHost();
    settings.port = m_settings.GetConnectionPort();
    const std::string port = std::to_string(settings.port);
    // The port consists of ASCII digits, so widening it character by character is enough. The text
    // is used in the warning about a lost connection.
    m_connectionTarget = Units(settings.host) + u":" + std::u16string(port.begin(), port.end());
    settings.secureMode = m_settings.GetSsl() ? ConnectionSettings::SecureSsl : ConnectionSettings::SecureOff;
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        m_connection = connection;
    }
    int result = network->OpenConnection(connection, settings);
    // m_state has not been raised yet, so a failed attempt posts no status change; the caller
    // learns of it from the result.
    if (result != 0) {
        std::lock_guard<std::mutex> lock(m_sendLock);
        network->DestroyConnection(connection);
        m_connection = nullptr;
        return result;
    }
    network->SetKeepAlive(connection, 1);
    m_state = 1;
    m_requested = status;
    PostStatus(1);
    StartLoginTimer();
    return 0;
}

void JabberAccount::StartLoginTimer()
{
    // Each start takes a new number and sends it along with the event, so a timeout left in the
    // queue from an earlier login can be told from the current one. Disconnect raises the number
    // as well.
    int generation = ++m_loginGeneration;
    Services::CServicesManager* services = m_services;
    int queue = m_queueId;
    // Works on copies and merely posts an event, so the timer itself does not touch the account's
    // session.
    m_loginTimer.Start(LoginTimeoutMs, false, [services, queue, generation] {
        services->PostEvent(queue, JabberProtocolGuid, CJuxString(u"Login timeout"), new CEventArgInt(generation),
                            nullptr, false);
    });
}

void JabberAccount::StopTimers()
{
    m_keepAlive.Stop();
    m_loginTimer.Stop();
}

// Ends the session in a fixed order: timers, the closing tag, the connection, then the
// announcement. With no connection and state 0 it only resets the remaining fields.
int JabberAccount::Disconnect()
{
    m_requested = 0;
    StopTimers();
    ++m_loginGeneration;
    CNetworkManager* network = Network();
    {
        std::lock_guard<std::mutex> lock(m_sendLock);
        if (m_connection && network) {
            if (m_streamOpen && m_state.load() != 0) {
                // The end of our stream, so the server need not wait.
                static const char end[] = "</stream:stream>";
                // Sent through the network directly because SendRaw would take m_sendLock again,
                // and this mutex can't be locked twice by one thread. Once compression is on, the
                // closing tag has to be compressed like everything before it.
                if (m_compression.IsOn())
                    m_compression.Compress(end, sizeof end - 1, [&](const unsigned char* data, int size) {
                        return network->SendData(m_connection, data, size) == 0;
                    });
                else
                    network->SendData(m_connection, end, sizeof end - 1);
            }
        }
        // ReceiveLoop is further up the call stack and may still use the connection, so it is not
        // destroyed here. It is kept in m_closing and a posted event asks for it to be closed
        // later.
        if (m_connection && network && m_inReceive && !m_closing) {
            m_closing = m_connection;
            m_services->PostEvent(m_queueId, JabberProtocolGuid, CJuxString(CloseLaterEvent), nullptr, nullptr,
                                  false);
        } else if (m_connection && network) {
            network->CloseConnection(m_connection);
            network->DestroyConnection(m_connection);
        }
        // This also ends ReceiveLoop, which tests the pointer before the next read.
        m_connection = nullptr;
    }
    m_streamOpen = false;
    m_restart = false;
    // The exchange lets a single call see the old state, so going offline is announced once even
    // if Disconnect runs again.
    if (m_state.exchange(0) != 0) {
        PostStatus(0);
        GoneOffline();
        m_tracker.Free();
    }
    m_parser.Reset();
    m_receiveLength = 0;
    return 0;
}

void JabberAccount::CloseConnection(CNetConnection* connection)
{
    CNetworkManager* network = Network();
    // The network is asked whether it still knows the connection, so a second call with the same
    // pointer does nothing.
    if (!connection || !network || !network->HasConnection(connection))
        return;
    network->CloseConnection(connection);
    network->DestroyConnection(connection);
}

void JabberAccount::SendRaw(const std::string& text)
{
    CNetworkManager* network = Network();
    // The lock covers compression and sending together. The compressed bytes form one continuous
    // stream, and two senders mixing their output would make it unreadable for the server. Without
    // a connection the text is dropped silently.
    std::lock_guard<std::mutex> lock(m_sendLock);
    if (!network || !m_connection)
        return;
    if (m_compression.IsOn()) {
        m_compression.Compress(text.data(), static_cast<int>(text.size()), [&](const unsigned char* data, int size) {
            return network->SendData(m_connection, data, size) == 0;
        });
    } else {
        network->SendData(m_connection, text.data(), static_cast<int>(text.size()));
    }
}

void JabberAccount::SendNode(const XmlNode& node)
{
    SendRaw(node.ToUtf8String());
}

void JabberAccount::OpenStream()
{
    // Used for the first stream and again after compression or login, when XMPP requires a new
    // header. Only a restart has an old document in the parser to discard.
    if (m_restart) {
        m_restart = false;
        m_parser.Reset();
    }
    m_parser.Init();
    m_inSkippedBurst = false;
    // The first number is the depth and the second tells start from end. Depth 1 is the stream
    // element itself, and the end of an element at depth 2 is a complete stanza.
    m_parser.SetCallback(1, 0, &JabberAccount::OnStreamOpen, this);
    m_parser.SetCallback(1, 1, &JabberAccount::OnStreamClose, this);
    m_parser.SetCallback(2, 1, &JabberAccount::OnStanza, this);
    XmlNode header("stream:stream");
    header.SetPrefixText("<?xml version='1.0' encoding='UTF-8'?>");
    header.AddAttribute("to", m_server.c_str());
    header.AddAttribute("xmlns", "jabber:client");
    header.AddAttribute("xmlns:stream", "http://etherx.jabber.org/streams");
    header.AddAttribute("xml:lang", "en");
    header.AddAttribute("version", "1.0");
    // The stream element stays open for the whole session, with the stanzas as its children.
    // Disconnect sends the closing tag.
    header.SetOpenTagOnly(true);
    m_streamOpen = true;
    SendNode(header);
}

int JabberAccount::ReceiveData(unsigned char* out, int room)
{
    CNetworkManager* network = Network();
    if (!network || !m_connection)
        return 0;
    CNetConnection* connection = m_connection;
    // With compression on, the inflater fetches its own input through the callback, so the result
    // counts plain bytes and not those on the wire.
    if (m_compression.IsOn()) {
        return m_compression.Inflate(out, room, [network, connection](unsigned char* buffer, int size) {
            return network->ReadData(connection, buffer, size);
        });
    }
    return network->ReadData(connection, out, room);
}

bool JabberAccount::GrowReceiveBuffer()
{
    if (m_receiveCapacity >= MaxReceiveCapacity)
        return false;
    m_receiveCapacity *= 2;
    // One byte more than the capacity, for the zero that ProcessReceived writes after the data.
    // Resizing may move the buffer, so pointers into it must be taken anew.
    m_receive.resize(static_cast<size_t>(m_receiveCapacity) + 1);
    return true;
}

void JabberAccount::ReceiveLoop()
{
    m_inReceive = true;
    // Clears the flag on each way out of the loop. If it stayed set, Disconnect would go on
    // postponing the closing of connections.
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{m_inReceive};
    // Limits the time spent in one call, so that a busy server can't keep the account's queue from
    // its other events.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ReadSliceMs.load());
    while (m_connection) {
        // The buffer is still full after the last parse, so a single unfinished piece fills it. It
        // grows up to the maximum, and then the session fails.
        if (m_receiveLength == m_receiveCapacity && !GrowReceiveBuffer()) {
            Fail(JabberTexts::WarningStreamError, u"The server sent invalid data", u"too large");
            return;
        }
        int got = ReceiveData(reinterpret_cast<unsigned char*>(m_receive.data()) + m_receiveLength,
                              m_receiveCapacity - m_receiveLength);
        if (got == StreamCompression::InflateError) {
            Fail(JabberTexts::WarningStreamError, u"The server sent invalid data", u"compression");
            return;
        }
        // Nothing more to read for now. This ends the loop without failing the session.
        if (got <= 0)
            return;
        m_receiveLength += got;
        ProcessReceived();
        // Tested after the data was processed, so a call makes progress even if its time is very
        // short. The connection is tested first because a handler may have ended the session.
        if (m_connection && std::chrono::steady_clock::now() >= deadline) {
            // The flag keeps several continuation events from piling up in the queue.
            if (!m_readOnPosted && m_services && m_queueId) {
                m_readOnPosted = true;
                m_services->PostEvent(m_queueId, JabberProtocolGuid, CJuxString(ReadOnEvent), nullptr, nullptr, false);
            }
            return;
        }
    }
}

// Feeds bytes through the same buffer and parser as ReceiveLoop, but without reading from a
// connection.
void JabberAccount::ReceiveBytes(const char* data, int size)
{
    while (size > 0) {
        if (m_receiveLength == m_receiveCapacity && !GrowReceiveBuffer()) {
            Fail(JabberTexts::WarningStreamError, u"The server sent invalid data", u"too large");
            return;
        }
        // Takes what fits and leaves the rest for the next round, after ProcessReceived has made
        // room or the buffer has grown.
        int n = std::min(size, m_receiveCapacity - m_receiveLength);
        std::memcpy(m_receive.data() + m_receiveLength, data, static_cast<size_t>(n));
        m_receiveLength += n;
        data += n;
        size -= n;
        ProcessReceived();
    }
}

void JabberAccount::ProcessReceived()
{
    m_receive[static_cast<size_t>(m_receiveLength)] = 0;
    // The parser runs the stanza handlers from within this call and returns how many bytes it used
    // up. Of 100 bytes with 80 used, the last 20 move to the front and wait for more data.
    int used = m_parser.Feed(m_receive.data(), static_cast<size_t>(m_receiveLength));
    ReportSkipped();
    if (m_parser.GetError() != XmlParser::ErrorNone) {
        Fail(JabberTexts::WarningStreamError, u"The server sent invalid data", u"XML");
        return;
    }
    // A handler may have called Disconnect during Feed, which sets the length to 0. The check and
    // the min keep the move within what is left.
    if (used > 0 && m_receiveLength > 0) {
        used = std::min(used, m_receiveLength);
        std::memmove(m_receive.data(), m_receive.data() + used, static_cast<size_t>(m_receiveLength - used));
        m_receiveLength -= used;
    }
    // OnCompressed and OnSaslSuccess only set the flag because they run inside the parser, which
    // can't be reset under its own feet. The new stream is opened here, after Feed has returned,
    // unless the session has ended meanwhile.
    if (m_restart && m_state.load() != 0)
        OpenStream();
}

// After Disconnect there is no connection, so SendRaw drops what the session sends. Input comes
// through ReceiveBytes, and the login steps run as usual.
void JabberAccount::BeginSessionWithoutNetwork(const char16_t* server)
{
    Disconnect();
    m_server = server;
    m_state = 1;
    m_requested = 2;
    OpenStream();
}

void JabberAccount::OnStreamOpen(XmlNode* node, void* self)
{
    auto* account = static_cast<JabberAccount*>(self);
    if (node->Name() != "stream:stream")
        return;
    // A header without a version marks a server older than XMPP 1.0, which would send no stream
    // features, so the login could not go on.
    if (!node->FindAttribute("version"))
        account->m_preVersion1 = true;
    if (account->m_preVersion1)
        account->Fail(JabberTexts::WarningNoMechanism, u"The server offers no supported way to log in",
                      u"pre-1.0 server");
}

void JabberAccount::OnStreamClose(XmlNode*, void* self)
{
    auto* account = static_cast<JabberAccount*>(self);
    // After our own Disconnect the state is 0, and the end of the stream is then no reason for a
    // warning.
    if (account->m_state.load() != 0)
        account->Fail(JabberTexts::WarningConnectionLost, u"The connection to the server was lost",
                      account->m_connectionTarget);
}

void JabberAccount::ReportSkipped()
{
    std::vector<std::string> skipped = m_parser.TakeSkipped();
    // One warning covers a run of skipped stanzas and names the first. The next stanza that gets
    // through ends the run, and a new stream does so too.
    if (skipped.empty() || m_inSkippedBurst)
        return;
    m_inSkippedBurst = true;
    Warn(JabberTexts::WarningStanzaSkipped, u"The server sent a stanza too large to read; it was skipped",
         XmlText::Utf8ToUtf16(skipped.front()));
}

void JabberAccount::OnStanza(XmlNode* node, void* self)
{
    auto* account = static_cast<JabberAccount*>(self);
    // The stanzas skipped before this one were a burst of their own.
    account->ReportSkipped();
    // Lowered only after the report above. The other way round, stanzas skipped before this one
    // would count as a new run and warn a second time.
    account->m_inSkippedBurst = false;
    account->DispatchStanza(node);
}

void JabberAccount::DispatchStanza(XmlNode* node)
{
    // Names are compared with their prefix as written, and stanzas with other names are ignored.
    // The handlers check the namespace themselves where it matters.
    std::string_view name = node->Name();
    if (name == "compressed")
        OnCompressed(node);
    else if (name == "stream:features")
        OnStreamFeatures(node);
    else if (name == "success")
        OnSaslSuccess(node);
    else if (name == "failure")
        OnFailure(node);
    else if (name == "stream:error")
        OnStreamError(node);
    else if (name == "challenge")
        OnSaslChallenge(node);
    else if (name == "iq")
        OnIq(node);
    else if (name == "presence")
        OnPresence(node);
    else if (name == "message")
        OnMessage(node);
}

void JabberAccount::OnStreamFeatures(XmlNode* featuresNode)
{
    // Features count only during login. They can arrive several times: on the first stream, after
    // compression was switched on and after SASL succeeded.
    if (m_state.load() != 1)
        return;
    Features features;
    // Compression is tried once per login, so a refusal or a failed start does not lead to another
    // request on the next stream.
    bool compressionWanted = m_settings.GetCompression() && !m_compression.IsOn() && !m_compressionTried;
    for (const XmlNode* child : featuresNode->Children()) {
        std::string_view name = child->Name();
        if (name == "compression") {
            for (const XmlNode* method : child->Children()) {
                if (method->Name() == "method" && TextIs(method, u"zlib"))
                    features.compression = true;
            }
        } else if (name == "mechanisms") {
            features.mechanisms = true;
            for (const XmlNode* mechanism : child->Children()) {
                if (mechanism->Name() != "mechanism")
                    continue;
                if (TextIs(mechanism, u"PLAIN"))
                    features.plain = true;
                else if (TextIs(mechanism, u"DIGEST-MD5"))
                    features.digest = true;
            }
        } else if (name == "auth") {
            features.legacy = true;
        } else if (name == "session") {
            features.session = true;
        }
    }
    // Remembered beyond this call, because the session is requested only after the bind answer, in
    // OnBindResult.
    if (features.session)
        m_sessionOffered = true;
    if (features.compression && compressionWanted) {
        m_compressionTried = true;
        bool started;
        {
            std::lock_guard<std::mutex> lock(m_sendLock);
            started = m_compression.Init();
        }
        if (started) {
            // Kept for a refusal: the server does not repeat its features then, and OnFailure
            // continues with these. If it agrees, the new stream brings fresh ones.
            m_pendingFeatures = features;
            XmlNode compress("compress");
            compress.AddAttribute("xmlns", CompressNs);
            compress.NewChild("method", u"zlib");
            SendNode(compress);
            return;
        }
    }
    ContinueLogin(features);
}

void JabberAccount::ContinueLogin(const Features& features)
{
    // After SASL the mechanisms no longer matter, and binding a resource is the next step.
    if (m_authenticated) {
        SendBind();
        return;
    }
    // DIGEST-MD5 is preferred because it does not send the password itself. PLAIN does, so it is
    // used only over SSL or when the account's settings allow it.
    if (features.digest) {
        StartSasl(std::make_unique<SaslDigestMd5>(Credentials()));
    } else if (features.plain) {
        if (!m_settings.GetSsl() && !m_settings.GetAllowPlain()) {
            Fail(JabberTexts::WarningPlainRefused,
                 u"The server asks for the password in clear over an unencrypted connection; use SSL or allow it "
                 u"in the account's settings");
            return;
        }
        StartSasl(std::make_unique<SaslPlain>(Credentials()));
    } else {
        Fail(JabberTexts::WarningNoMechanism, u"The server offers no supported way to log in",
             features.legacy ? u"legacy authentication" : u"");
    }
}

SaslCredentials JabberAccount::Credentials() const
{
    SaslCredentials credentials;
    credentials.user = Utf8(m_settings.GetName());
    credentials.password = Utf8(m_settings.GetPassword());
    credentials.server = XmlText::Utf16ToUtf8(m_server);
    return credentials;
}

void JabberAccount::StartSasl(std::unique_ptr<SaslMechanism> mechanism)
{
    m_mechanism = std::move(mechanism);
    m_mechanismStarted = true;
    XmlNode auth("auth");
    auth.AddAttribute("xmlns", SaslNs);
    auth.AddAttribute("mechanism", m_mechanism->Name());
    // A mechanism that waits for the server's challenge returns an empty text, and the element is
    // then sent without content.
    std::string initial = m_mechanism->GetInitialResponse();
    if (!initial.empty())
        auth.SetText(XmlText::Utf8ToUtf16(initial));
    SendNode(auth);
}

void JabberAccount::OnCompressed(XmlNode* node)
{
    // Accepted only as the answer to our own request and only once. Switching on uninvited would
    // make the plain data that follows unreadable.
    if (!node->AttributeIs("xmlns", CompressNs) || !m_compression.IsStarted() || m_compression.IsOn())
        return;
    {
        // Under the lock, so that no other sender's text is caught between the plain and the
        // compressed part of the stream.
        std::lock_guard<std::mutex> lock(m_sendLock);
        m_compression.SwitchOn();
    }
    m_restart = true;
}

void JabberAccount::OnSaslChallenge(XmlNode* node)
{
    if (!m_mechanism || !node->AttributeIs("xmlns", SaslNs) || m_authenticated)
        return;
    std::string response;
    if (!m_mechanism->GetResponse(NodeTextUtf8(node), response)) {
        // The server is told that the exchange is over before Fail reports the reason to the user.
        XmlNode abort("abort");
        abort.AddAttribute("xmlns", SaslNs);
        SendNode(abort);
        Fail(JabberTexts::WarningServerUnverified, u"The server could not prove that it knows the password");
        return;
    }
    XmlNode answer("response");
    answer.AddAttribute("xmlns", SaslNs);
    // An empty response is still sent, as an empty element, because the server waits for an answer
    // to its challenge.
    if (!response.empty())
        answer.SetText(XmlText::Utf8ToUtf16(response));
    SendNode(answer);
}

void JabberAccount::OnSaslSuccess(XmlNode* node)
{
    if (!node->AttributeIs("xmlns", SaslNs) || !m_mechanism || m_authenticated)
        return;
    // The mechanism has the last word, since the success element can carry the server's own proof.
    // Until it agrees, the account does not count as logged in.
    if (!m_mechanism->AcceptSuccess(NodeTextUtf8(node))) {
        Fail(JabberTexts::WarningServerUnverified, u"The server could not prove that it knows the password");
        return;
    }
    // Set before the new stream opens, so that the features arriving on it lead to binding and not
    // to a second SASL exchange.
    m_authenticated = true;
    m_restart = true;
}

void JabberAccount::OnFailure(XmlNode* node)
{
    // SASL and compression both report problems with an element named "failure"; the namespace
    // tells which step was refused. A failed login ends the session, while refused compression
    // does not.
    if (node->AttributeIs("xmlns", SaslNs)) {
        Fail(JabberTexts::WarningAuthFailed, u"Wrong user name or password", Condition(node));
    } else if (node->AttributeIs("xmlns", CompressNs) && m_compression.IsStarted() && !m_compression.IsOn()) {
        // Refused compression: the login goes on without it.
        {
            std::lock_guard<std::mutex> lock(m_sendLock);
            m_compression.End();
        }
        ContinueLogin(m_pendingFeatures);
    }
}

void JabberAccount::OnStreamError(XmlNode* node)
{
    if (node->FindFirstChild("conflict")) {
        Fail(JabberTexts::WarningConflict, u"Another login with the same resource replaced this one");
        return;
    }
    Fail(JabberTexts::WarningStreamError, u"The server ended the stream", Condition(node));
}

void JabberAccount::SendBind()
{
    auto iq = MakeIq("set", nullptr, nullptr);
    XmlNode* bind = iq->NewChild("bind");
    bind->AddAttribute("xmlns", BindNs);
    // The resource is only a wish. The server may assign another, so the address in use is taken
    // from its answer.
    bind->NewChild("resource", Units(m_settings.GetResource()).c_str());
    SendTrackedIq(std::move(iq), 0, nullptr, [this](XmlNode* answer) { OnBindResult(answer); });
}

void JabberAccount::OnBindResult(XmlNode* answer)
{
    XmlNode* bind = answer->FindFirstChild("bind");
    if (!answer->AttributeIs("type", u"result") || !bind) {
        Fail(JabberTexts::WarningSessionFailed, u"The server refused the session",
             Condition(answer->FindFirstChild("error")));
        return;
    }
    XmlNode* jid = bind->FindFirstChild("jid");
    // An answer without an address does not end the login; m_boundJid just stays empty, and
    // OnPresence tests for that before using it to remove a resource.
    m_boundJid = jid && jid->Text() ? std::u16string(jid->Text()).substr(0, 255) : std::u16string();
    if (m_sessionOffered) {
        auto iq = MakeIq("set", nullptr, nullptr);
        iq->NewChild("session")->AddAttribute("xmlns", SessionNs);
        SendTrackedIq(std::move(iq), 0, nullptr, [this](XmlNode* result) { OnSessionResult(result); });
    } else {
        OnLoggedIn();
    }
}

void JabberAccount::OnSessionResult(XmlNode* answer)
{
    if (answer->AttributeIs("type", u"result"))
        OnLoggedIn();
    else
        Fail(JabberTexts::WarningSessionFailed, u"The server refused the session",
             Condition(answer->FindFirstChild("error")));
}

void JabberAccount::OnLoggedIn()
{
    // Ignores an answer that comes in after the session has ended or is already up.
    if (m_state.load() != 1)
        return;
    m_loginTimer.Stop();
    // The wish may have changed during the login through ChangeStatus, so it is read only now.
    // Anything below 2 counts as 2.
    m_state = m_requested.load() >= 2 ? m_requested.load() : 2;
    PostStatus(m_state.load());
    // A single space between stanzas means nothing in XML but keeps the connection from looking
    // idle. The callback uses the account itself, so StopTimers has to run before the account goes
    // away.
    m_keepAlive.Start(KeepAliveMs, true, [this] {
        if (m_state.load() >= 2)
            SendRaw(" ");
    });
    auto iq = MakeIq("get", nullptr, nullptr);
    iq->AddQuery(u"jabber:iq:roster");
    SendTrackedIq(std::move(iq), 0, nullptr, [this](XmlNode* answer) { OnRosterResult(answer); });
}
