// One Jabber account: the protocols manager's requests and the network
// service's reports arrive at OnEvent on the account's own event queue, and
// the account speaks XMPP over its connection: stream, zlib compression,
// SASL, resource binding and session, iq routing.
//
// Threads: everything runs on the account's queue thread, except the
// keep-alive and login timers, which only send (under the send lock) or post
// to the queue, and the page and menu callbacks of the GUI thread, which read
// the state through the atomic getters. Disconnect stops and joins both
// timers before the connection goes.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CEventsClient.h"
#include "CJuxArray.h"
#include "ContactStore.h"
#include "IqRouter.h"
#include "IqTracker.h"
#include "JabberSettings.h"
#include "PeriodicTimer.h"
#include "SaslMechanism.h"
#include "StreamCompression.h"
#include "XmlParser.h"

class CNetConnection;
class CNetworkManager;
class CEventArg;
class CContactList;
class CMenuItemInfo;
struct AccountStatusInfo;
struct ContactStatus;

namespace Services {
class CServicesManager;
}

class JabberAccount : public CEventsClient {
public:
    static constexpr int InitialReceiveCapacity = 2048;
    static constexpr int MaxReceiveCapacity = 2 << 20;
    static constexpr int KeepAliveMs = 120000;
    static constexpr int LoginTimeoutMs = 30000;

    JabberAccount(Services::CServicesManager* services, int accountNumber, int managerQueue);
    virtual ~JabberAccount();
    JabberAccount(const JabberAccount&) = delete;
    JabberAccount& operator=(const JabberAccount&) = delete;

    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override;

    // The account handle: the id of its own queue (0 when it has none).
    unsigned Handle() const { return static_cast<unsigned>(m_queueId); }
    int AccountNumber() const { return m_accountNumber; }
    const JabberSettings& Settings() const { return m_settings; }
    Services::CServicesManager* ServicesManager() const { return m_services; }
    // 0 offline, 1 connecting, otherwise the status the login completed with.
    int ConnectionState() const { return m_state.load(); }
    int RequestedStatus() const { return m_requested.load(); }
    bool IsOnline() const { return m_state.load() >= 2; }
    bool IsCompressed() const { return m_compression.IsOn(); }
    const std::u16string& BoundJid() const { return m_boundJid; }

    // Connects, or changes the requested status (Set status 2 and up).
    int ChangeStatus(int status);
    int Disconnect();

    // Bytes received as if they had come from the connection (on the queue
    // thread; the fuzz target and tests use it).
    void ReceiveBytes(const char* data, int size);
    // Opens a stream to the server without a connection: the account is
    // connecting and every send goes nowhere (the fuzz target uses it).
    void BeginSessionWithoutNetwork(const char16_t* server);
    // Sends an element or raw text on the stream.
    void SendNode(const XmlNode& node);
    void SendRaw(const std::string& text);

    IqRouter& Router() { return m_router; }
    Services::CServicesManager* Services() const { return m_services; }
    ContactStore& Store() { return m_store; }

    // Contacts and statuses.
    static int MergeStatus(int a, int b);
    void UpdateContactStatus(const std::u16string& jid);
    void GetContactStatusInfo(int contactId, ContactStatus& out);
    // Roster edits.
    int CreateGroup(const CJuxString& name);
    // The account's groups by name, the first of a name winning.
    std::map<std::u16string, int> GroupsByName();
    int AddRosterContact(const std::u16string& jid, const std::u16string& alias, int group, int subscription);
    void SetRosterItem(const std::u16string& jid, const std::u16string* alias, const std::u16string* group,
                       int subscription);
    void RemoveRosterItem(const std::u16string& jid);
    void RenameContact(int contact, const CJuxString& name);
    void MoveContact(int contact, int group);
    void RenameGroup(int group, const CJuxString& name);
    // Without a group: the contacts outside every group.
    void DeleteGroup(bool hasGroup, int group);
    void DeleteContact(int contact);
    // Menus (on the caller's thread; answers go to the account's queue).
    static constexpr const char16_t* AuthorizationEvent = u"Authorization";
    static constexpr const char16_t* CloseLaterEvent = u"Close connection";
    static constexpr const char16_t* RunTasksEvent = u"Run tasks";
    // Bytes of the connection still wait after a slice of reading.
    static constexpr const char16_t* ReadOnEvent = u"Read on";
    // How long one turn of reading the connection may take: what waits in
    // the queue meanwhile (the user's requests among it) is answered between
    // turns (tests shorten it).
    static inline std::atomic<int> ReadSliceMs{20};
    void FilterRootMenu(CJuxArray<CMenuItemInfo>* items);
    void FilterGroupMenu(int group, CJuxArray<CMenuItemInfo>* items);
    void FillContactMenu(int contact, CJuxArray<CMenuItemInfo>* items);
    void FillMessageWindowMenu(int contact, CJuxArray<CMenuItemInfo>* items);
    void OnAuthorization(int contact, int action);
    void SendChatMessage(const std::u16string& jid, const std::u16string& text, int messageId, bool special);
    // The JID with the contact's current resource when it has none.
    std::u16string FullJid(const std::u16string& jid);
    // Sends a tracked request; the answer (result or error) reaches the
    // callback once. key: see IqTracker.
    void SendTrackedIq(std::unique_ptr<XmlNode> iq, int key, const char16_t* to, IqTracker::Answer answer);
    // A fresh request id "jux_<n>_<random>".
    std::u16string NewIqId();
    // Runs the task on the account's queue thread, after what is queued
    // there already (any thread). Tasks not run when the account goes are
    // dropped.
    void PostTask(std::function<void()> task);
    // Tells the protocols manager that the account's name or server changed
    // (queued; any thread).
    void PostAccountChanged();
    // Tells the protocols manager that details arrived: a contact's, or the
    // account's own with contact 0 (queued; any thread).
    void PostDetailsReceived(int contact);
    // Tells the user of the account's trouble: the pack's text of the id
    // (the fallback without one), the own JID ahead and the detail in
    // parentheses after it (queued; any thread).
    void Warn(int textId, const char16_t* fallback, const std::u16string& detail = std::u16string());

private:
    struct Features {
        bool mechanisms = false;
        bool digest = false;
        bool plain = false;
        bool legacy = false;
        bool session = false;
        bool compression = false;
    };

    CNetworkManager* Network() const;
    void PostToManager(const char16_t* event, CEventArg* second);
    void PostStatus(int status);
    // Goes offline with a warning.
    void Fail(int textId, const char16_t* fallback, const std::u16string& detail = std::u16string());

    int OnRequest(const CJuxString& name, CEventArg* first, CEventArg* second);
    int OnNetwork(const CJuxString& name, CEventArg* first, CEventArg* second);

    // Session.
    void OpenStream();
    void ReceiveLoop();
    void ProcessReceived();
    // Warns of the stanzas the parser skipped as too large: once for a run
    // of them with no stanza read in between.
    void ReportSkipped();
    int ReceiveData(unsigned char* out, int room);
    bool GrowReceiveBuffer();
    static void OnStreamOpen(XmlNode* node, void* self);
    static void OnStreamClose(XmlNode* node, void* self);
    static void OnStanza(XmlNode* node, void* self);
    void DispatchStanza(XmlNode* node);
    void OnStreamFeatures(XmlNode* features);
    void ContinueLogin(const Features& features);
    void StartSasl(std::unique_ptr<SaslMechanism> mechanism);
    void OnCompressed(XmlNode* node);
    void OnSaslChallenge(XmlNode* node);
    void OnSaslSuccess(XmlNode* node);
    void OnFailure(XmlNode* node);
    void OnStreamError(XmlNode* node);
    void SendBind();
    void OnBindResult(XmlNode* answer);
    void OnSessionResult(XmlNode* answer);
    void OnLoggedIn();
    void ApplyStatus();
    void SendPresence(int status);
    void OnPresence(XmlNode* presence);
    void SendSubscription(const std::u16string& jid, const char* type);
    // Messages.
    void OnMessage(XmlNode* message);
    void OnMessageAck(int contactId, int n);
    // False when the message was screened out.
    bool DeliverMessage(const std::u16string& from, int kind, int image, const std::u16string& text,
                        int64_t stamp);
    void PrunePendingMessages();
    SaslCredentials Credentials() const;
    void StartLoginTimer();
    void StopTimers();
    void CloseConnection(CNetConnection* connection);

    // iq.
    void OnIq(XmlNode* iq);
    void RegisterHandlers();
    void OnRosterPush(XmlNode* iq, IqContext& context);
    void OnRosterResult(XmlNode* iq);
    CContactList* ContactListService() const;
    std::u16string AccountNameOf(int id) const;
    void WriteSubscription(ContactRecord* record, int subscription);
    void GoneOffline();
    void SendIqResult(const char16_t* to, const char16_t* id);

    Services::CServicesManager* m_services;
    int m_accountNumber;
    int m_managerQueue;
    int m_queueId = 0;
    JabberSettings m_settings;

    std::atomic<int> m_state{0};
    std::atomic<int> m_requested{0};

    std::mutex m_sendLock;  // the connection pointer and the deflate stream
    CNetConnection* m_connection = nullptr;
    // Closed later, on the account's queue: a connection given up inside its
    // own "Receive" handler (the network worker cannot be joined there).
    CNetConnection* m_closing = nullptr;
    bool m_inReceive = false;
    bool m_readOnPosted = false;
    bool m_inSkippedBurst = false;
    StreamCompression m_compression;

    std::vector<char> m_receive;
    int m_receiveLength = 0;
    int m_receiveCapacity = InitialReceiveCapacity;
    bool m_restart = false;
    bool m_streamOpen = false;
    XmlParser m_parser;

    bool m_preVersion1 = false;
    bool m_mechanismStarted = false;
    bool m_authenticated = false;
    bool m_compressionTried = false;
    bool m_sessionOffered = false;
    Features m_pendingFeatures;
    std::unique_ptr<SaslMechanism> m_mechanism;
    std::u16string m_boundJid;
    std::u16string m_server;  // the domain of the current login
    std::u16string m_connectionTarget;  // "host:port" of the current connection
    int m_iqCounter = 0;

    ContactStore m_store;
    IqRouter m_router;
    IqTracker m_tracker;

    PeriodicTimer m_keepAlive;
    PeriodicTimer m_loginTimer;
    int m_loginGeneration = 0;
    int m_extendedStatus = 0;
    struct PendingMessage {
        int messageId;
        uint32_t sentTick;
    };
    std::map<int, PendingMessage> m_pendingMessages;  // n of "jux_<n>" -> message
    std::mutex m_tasksLock;
    std::vector<std::function<void()>> m_tasks;
};
