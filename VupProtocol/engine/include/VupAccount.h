// One account of the Vup network, the receiver of its own event queue "Vup".
//
// Threads: the program's requests, the network service's events and the
// account's own events all arrive on the queue thread, which alone changes
// the session state. Beside it run at most one keep-alive thread, one
// reconnect thread and one login timer; they read the status and the saved
// status (atomics), send through the sender's lock or post to the queue.
// Calls from the GUI thread (status and privacy menus, the extended-status
// picker) are posted to the queue; the extended-status texts have a lock of
// their own because the picker reads them on the GUI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "CEventsClient.h"
#include "CFlapReader.h"
#include "CJuxArray.h"
#include "CJuxString.h"
#include "CSnacLoginReply.h"
#include "CVupAccountSettings.h"
#include "CVupSender.h"
#include "CVupTimerThread.h"
#include "CapabilityList.h"
#include "IXStatusAccount.h"
#include "SearchCriteria.h"
#include "ServerListEntry.h"
#include "VupAccountEnv.h"
#include "XStatusList.h"

struct AccountStatusInfo;
struct SearchResultInfo;
struct ContactStatus;
class CContactList;
class CTime;
class CNetConnection;
class CSnacPacket;
class CMenuItemInfo;
class CTLVCol;

class VupAccount final : public CEventsClient, public IXStatusAccount {
public:
    static constexpr int KeepAlivePeriodMs = 120000;
    static constexpr int ReconnectDelayMs = 10000;
    static constexpr int LoginTimeoutMs = 30000;
    // Most entries kept for strangers (senders outside the list); over it
    // the oldest whose contact is no longer shown go, a quarter of the cap at
    // a time. A shown stranger's contact (kept by the contact list while it
    // has an open chat or an unread message) keeps its entry.
    static constexpr size_t MaxStrangers = 200;

    // Creates the account's queue; GetQueueId is 0 when that failed.
    VupAccount(int accountNo, int managerQueue, const VupAccountEnv& env);
    ~VupAccount();
    VupAccount(const VupAccount&) = delete;
    VupAccount& operator=(const VupAccount&) = delete;

    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second) override;

    int GetAccountNo() const { return m_accountNo; }
    int GetQueueId() const { return m_queueId; }
    int GetStatus() const { return m_status.load(); }
    // Entries of the server-side list kept in memory, strangers' included;
    // on the queue thread or by a caller that owns the account.
    size_t ItemCount() const { return m_itemList.size(); }
    CVupAccountSettings& Settings() { return m_settings; }

    // Reads whole frames from the source and handles them; on the queue
    // thread (the "Receive" handler), or by a caller that owns the account.
    void HandleIncoming(IFlapSource& source);
    // The same, stopping after the first frame past the deadline: true when
    // it stopped there (bytes may remain).
    bool HandleIncomingUntil(IFlapSource& source, std::chrono::steady_clock::time_point deadline);
    // How long one turn of reading the connection may take (tests shorten it).
    static inline std::atomic<int> ReadSliceMs{20};
    // One whole frame (header included), by channel.
    void HandleFrame(const BYTE* frame, int length);

    // IXStatusAccount, from the picker on the GUI thread.
    int GetXStatus() override;
    void GetXStatusList(XStatusList& out) override;
    bool SetXStatusText(unsigned row, const CJuxString& name, const CJuxString& description) override;
    void SetXStatus(int number) override;

    // Commands of the account's items in the program's menus.
    enum MenuCommand : int {
        MenuUpdateList = 1,
        MenuAddVisible,
        MenuRemoveVisible,
        MenuAddInvisible,
        MenuRemoveInvisible,
        MenuAddIgnore,
        MenuRemoveIgnore,
        MenuAcceptAuth,
        MenuDeclineAuth,
        MenuIgnoreAuth,
        MenuRequestXStatus,
    };
    // From a menu on the GUI thread, for the contact or group it was opened
    // for: posted to the account's queue.
    void PostMenuCommand(MenuCommand command, int subject);

    // From the status and privacy menus on the GUI thread: posted to the
    // account's queue.
    void PostStatusChoice(int status);
    void PostPrivacyChoice(int mode);

    // User details (VupAccountDetails.cpp). Asks the server for the details
    // of the contact (0: the account's own) when online; on the queue thread.
    void RequestDetails(int contact);
    // Sends changed own details in one save request; false when offline or
    // nothing went out. From any thread.
    bool SendOwnDetails(const CTLVCol& fields);
    // The add-contact and authorization-request dialogs, from menus on the
    // GUI thread: modal there; what they ask for is posted to the queue.
    void ShowAddContactDialog(const CJuxString& accountName, const CJuxString& contactName, const CJuxString& group);
    void ShowAuthRequestDialog(int contact);

    int Disconnect();
    void PostWarning(const CJuxString& text);
    // "Account changed" to the protocols manager (the login name changed).
    void PostAccountChanged();
    void GetStatusInfo(int status, AccountStatusInfo& info);
    // On the queue thread ("Get status menu info").
    void GetStatusMenuInfo(CJuxArray<CMenuItemInfo>& menu);

    // The search pages' criteria: the pages change them on the GUI thread,
    // "Search" reads them on the queue thread.
    void ChangeSearchCriteria(const std::function<void(SearchCriteria&)>& change);
    SearchCriteria GetSearchCriteria();

private:
    // Requests of the protocols manager.
    int OnRequest(const CJuxString& name, CEventArg* first, CEventArg* second);
    void OnCreate();
    void OnDestroy();
    void OnSetStatus(int status);
    void OnNetworkEvent(const CJuxString& name, CEventArg* first, CEventArg* second);
    int OnOwnEvent(const CJuxString& name, CEventArg* first, CEventArg* second);

    // Login and session (VupAccountLogin.cpp).
    int ChangeStatus(int status);
    void ConnectToBos();
    void HandleSignOn(const BYTE* frame, int length);
    void HandleServerClose(const BYTE* frame, int length);
    void HandleAuthSnac(const CSnacPacket& header, const BYTE* frame, int length);
    void HandleServiceSnac(const CSnacPacket& header, const BYTE* frame, int length);
    void HandleLocationSnac(const CSnacPacket& header, const BYTE* frame, int length);
    void HandleOwnInfo(const BYTE* frame, int length);
    void FinishLogin();
    void SendBareSnac(WORD family, WORD subtype, DWORD requestId);
    void LoginFailed(const CJuxString& warning, bool reconnect);
    // Opens the connection to that host and port, remembered for warnings.
    int OpenConnection(CNetConnection* connection, const CJuxString& host, int port);
    // A warning about the connection, naming the account, host and port.
    CJuxString ConnectionWarning(int textId, const char* fallback);

    // Dispatcher and meta replies (VupAccountSnac.cpp).
    void HandleSnac(const BYTE* frame, int length);
    void HandleMetaSnac(const CSnacPacket& header, const BYTE* frame, int length);
    void HandleOfflineMessage(const BYTE* frame, int length);
    void HandleListSnac(const CSnacPacket& header, const BYTE* frame, int length);
    // Hands an incoming message to the contact list; a sender who is not in
    // the list is screened first (accept only from the list, anti-spam).
    // True when it was delivered.
    bool DeliverMessage(const CJuxString& sender, int kind, int image, const CJuxString& text,
                        const CJuxString& secondText, const CTime& time);

    // Stores one info reply of a details request (VupAccountDetails.cpp).
    int StoreDetails(WORD subtype, const BYTE* frame, int length);
    // User search (VupAccountSearch.cpp).
    void OnSearch(int page);
    // Sends the request of the criteria's kind; false when nothing went out.
    bool SearchUsers(const SearchCriteria& criteria);
    // A found-user reply; false when the reply is not one.
    bool HandleSearchReply(const BYTE* frame, int length);
    // "Search result" to the program; null ends the search.
    void PostSearchResult(const SearchResultInfo* info);

    // Keep-alive, reconnect and the login timer (VupAccountTimers.cpp).
    void StartKeepAlive();
    void ScheduleReconnect();
    void CancelReconnect();
    void StartLoginTimer();
    void OnLoginTimeout(int login);

    // Server-side list (VupAccountList.cpp).
    void RequestList();
    // The whole requested list has come: it replaces the one in hand.
    void TakeArrivedList();
    void BuildContactList();
    int CreateGroupForItem(CContactList& list, const ServerListItem& item);
    ServerListEntry* FindEntryByContactId(int contact);
    ServerListEntry* FindContactEntry(const CJuxString& name);
    // Indexes the entries from that position on (0: the index is made anew).
    void IndexItemList(size_t from = 0);
    // After entries were removed, reordered or renamed in place: the next
    // look-up makes the index anew.
    void ItemListChanged() { m_indexStale = true; }
    // Gives the entry its contact-list id, in the index too.
    void SetEntryContact(ServerListEntry& entry, int contact);
    // A stranger's entry, appended; the oldest go when there are too many.
    ServerListEntry& AddStrangerEntry(const CJuxString& name, int contact);
    void KeepStrangersBounded();
    template <typename Key, typename Matches>
    ServerListEntry* FindIndexed(std::map<Key, size_t>& index, const Key& key, Matches matches);
    ServerListEntry* FindPrivacyEntry();
    // An entry the account made for a top-level contact the server does not
    // list (type 0, group 0, item 0), not a stranger's.
    static bool IsLocalEntry(const ServerListEntry& entry, CContactList& list);
    WORD NewItemId();
    int CreateContactForItem(CContactList& list, int group, const ServerListItem& item, const CJuxString& alias);
    void FillContactStatusInfo(int contact, ContactStatus& status);

    // Messages (VupAccountMessages.cpp).
    // One message, or several in order when the text is too long for a
    // frame; the user is warned when it cannot go out.
    void SendTextMessage(const ServerListEntry& entry, const CJuxString& text, int messageId);
    // How many units of the text from there go into one message: as many as
    // fit (fits(count) packs them), ending after a blank when one is near.
    static int MessagePieceLength(const CJuxString& text, int from, const std::function<bool(int)>& fits);
    void HandleMessageSnac(const CSnacPacket& header, const BYTE* frame, int length);
    bool MaySeeUs(const ServerListEntry* entry);
    void GetListMembership(const CJuxString& name, bool& visible, bool& invisible, bool& ignored);
    static WORD GetProtocolVersion(const ServerListEntry& entry);

    // Contacts' statuses (VupAccountContacts.cpp).
    void HandleBuddySnac(const CSnacPacket& header, const BYTE* frame, int length);
    static bool IsScreenNameContact(const CJuxString& name);
    // False while the contact's authorization is awaited (TLV 0x0066).
    static bool IsAuthorized(const ServerListEntry& entry);
    static CapabilityList CollectCapabilities(const ServerListEntry& entry);
    static int GetClientKind(const ServerListEntry& entry);
    void LoadListCache();
    void SaveListCache();

    // Menus (VupAccountMenus.cpp), on the queue thread.
    void InitRootMenu(CJuxArray<CMenuItemInfo>& menu);
    void InitGroupMenu(int group, CJuxArray<CMenuItemInfo>& menu);
    void InitContactMenu(int contact, CJuxArray<CMenuItemInfo>& menu);
    void InitMessageWindowMenu(int contact, CJuxArray<CMenuItemInfo>& menu);
    void InitFindMenu(CJuxArray<CMenuItemInfo>& menu);
    void OnMenuCommand(int command, int subject);
    int ShownXStatus(const ServerListEntry& entry);

    // List edits and authorization (VupAccountEdits.cpp).
    void OnEditRequest(const CJuxString& name, CEventArg* first, CEventArg* second);
    // movedFrom: for the second half of a move, the item as it stood.
    void SendEdit(PendingListEdit::Kind kind, const ServerListItem& item, const ServerListItem* movedFrom = nullptr);
    ServerListEntry* FindGroupEntry(WORD groupId);
    // A contact entry of that name in no group (local, a stranger's).
    ServerListEntry* FindUngroupedContactEntry(const CJuxString& name);
    void DeleteLocalContacts();
    void AddContactItem(int group, const CJuxString& accountName, const CJuxString& alias);
    void RenameContact(int contact, const CJuxString& newName);
    void MoveContact(int contact, int group);
    void DeleteContact(int contact);
    void AddToPrivacyList(int contact, WORD type);
    void RemoveFromPrivacyList(int contact, WORD type);
    void NotifyPrivacyFlag(const CJuxString& name, WORD type, BYTE on);
    void HandleEditAck(const BYTE* frame, int length);
    void ApplyEdit(const PendingListEdit& edit);
    void HandleAuthRequest(const BYTE* frame, int length);
    void ReportRequestAnswered(int contact);
    void HandleAuthReply(const BYTE* frame, int length);
    // The dialogs' requests on the queue thread (VupAccountDialogs.cpp).
    int OnDialogEvent(const CJuxString& name, CEventArg* first, CEventArg* second);

    // Privacy and extended status.
    void SetPrivacyStatus(BYTE mode, bool forced);
    void ApplyXStatus(int index);

    // Helpers.
    bool Send(const CVupSender::Packer& pack) { return m_sender.Send(pack); }
    void PostStatusChanged();
    void PostToSelf(const char16_t* name, CEventArg* first);
    void SetConnection(CNetConnection* connection);
    CContactList* ContactList();
    DWORD OwnerNumber();

    int m_accountNo;
    int m_managerQueue;
    int m_queueId = 0;
    VupAccountEnv m_env;
    std::unique_ptr<IVupNetwork> m_ownNetwork;
    std::unique_ptr<IVupSettingsStore> m_ownSettings;
    IVupNetwork* m_network;
    CVupAccountSettings m_settings;
    CVupSender m_sender;
    CFlapReader m_reader;
    // Reads the current connection for one slice; the rest goes on with a
    // "Read on" event posted to the queue (one at a time).
    void ReadConnection();
    bool m_readOnPosted = false;

    std::atomic<int> m_status{0};
    std::atomic<int> m_savedStatus{0};
    int m_requestedStatus = 0;
    CNetConnection* m_connection = nullptr;
    CJuxString m_connectedHost;  // where the connection was last opened to
    int m_connectedPort = 0;
    bool m_serviceConnection = false;  // the current connection is the service one
    bool m_serviceHello = false;       // its hello arrived
    int m_loginNumber = 0;             // counts logins, so a late timer is known
    CSnacLoginReply m_loginReply;
    BYTE m_privacyMode = 0;
    BYTE m_keepServer = 0;
    CJuxArray<CJuxString> m_servers{10};
    std::vector<ServerListEntry> m_itemList;
    // Positions in m_itemList by contact name and by contact-list id, the
    // first entry of each. Entries appended join the index at the next
    // look-up; every other change of the list calls ItemListChanged or
    // SetEntryContact, so a miss is a miss without searching the list.
    std::map<CJuxString, size_t> m_nameIndex;
    std::map<int, size_t> m_idIndex;
    size_t m_indexedSize = 0;
    bool m_indexStale = false;
    // Strangers' entries appended since the last count (an upper bound), and
    // the number that makes the next count.
    size_t m_strangerCount = 0;
    size_t m_strangerTrimAt = MaxStrangers;
    // A requested list while it arrives: the list in hand serves (messages,
    // statuses) until the last packet, when the new one replaces it and what
    // the server said of each contact (status, user information, an
    // authorization request) carries over.
    std::vector<ServerListEntry> m_arrivingList;
    bool m_listRequested = false;
    std::map<DWORD, PendingListEdit> m_pendingEdits;
    // Pending details requests: meta sequence to contact (0: own details).
    std::map<WORD, int> m_detailsRequests;

    std::mutex m_searchLock;
    SearchCriteria m_search;

    std::mutex m_xStatusLock;
    XStatusList m_xStatusList;
    int m_xStatusIndex = 0;

    CVupTimerThread m_keepAlive;
    CVupTimerThread m_reconnect;
    CVupTimerThread m_loginTimer;
};
