// The contact-list service: the one shared model of every account's groups
// and contacts, with their properties, that the protocol plug-ins fill.
//
// Ids: groups count from 1, contacts (in the list or not) from 0x80000001,
// so a contact id is negative as a signed number. Every set is ordered by id
// compared unsigned: within an account groups come first, then contacts,
// each in order of creation. Ids are new in every run and never saved.
//
// The service registers itself under ContactListGuid. Plug-ins and the rest
// of the program call its virtual operations directly, from any thread; their
// order is a binary interface shared with the plug-ins: never reorder them
// and never add a virtual destructor ahead of them.
//
// Changes become visible to others only through the notify operations, which
// fire queued events, and through the requests (deletions, moves, messages)
// that the service posts to its own queue "CL" and carries out there.
//
// Threads and locks: one recursive lock guards the model. Queued events are
// fired while it is held; it is released around every synchronous event (the
// subscriber calls back from its own thread) and it is never held while an
// account is asked for its name.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "CJuxArray.h"
#include "CJuxCriticalSection.h"
#include "CJuxString.h"
#include "ContactListRef.h"
#include "ContactStatus.h"
#include "ExactDelete.h"
#include "JUX_GUID.h"
#include "MessageRecord.h"

class CEventArg;
class CContactListModel;
class CContactListEventsClient;
class CAntiSpamBot;
class CDelayedSaver;
class CStatusAnnouncer;
class CPropertyBag;
class CSettingsManager;
struct ListEntry;

namespace Services {
class CServicesManager;
}

// What the list control shows of a contact it adds: account 0 when the
// contact is gone.
struct ContactLabel {
    unsigned account = 0;
    CJuxString alias;
};

class CContactList {
public:
    // Registers under ContactListGuid, creates the queue "CL", declares the
    // events and subscribes to the core's "Loaded".
    explicit CContactList(Services::CServicesManager* services);
    // Saves "CL data", stops the queue and frees every entry.
    // Not virtual: the table has no destructor slot (see ExactDelete.h).
    ~CContactList();
    CContactList(const CContactList&) = delete;
    CContactList& operator=(const CContactList&) = delete;

    // The one service of the program, null before it is made and after it is gone.
    static CContactList* Instance();

    virtual void BeginTransaction();
    virtual void EndTransaction();
    virtual int AddGroup(unsigned account);
    virtual void NotifyGroupAdded(int group);
    virtual void DeleteGroup(int group);
    virtual void NotifyGroupChanged(int group);
    virtual int AddContact(unsigned account, int group);
    virtual void NotifyContactAdded(int contact);
    virtual void DeleteContact(int contact);
    virtual int MoveContact(int contact, int group);
    virtual int GetContactGroup(int contact);
    virtual void NotifyContactStatusChanged(int contact, const ContactStatus& status);
    virtual void NotifyContactChanged(int contact);
    virtual bool CheckAntiSpam(int contact, const MessageRecord& message);
    virtual void PostMessageReceived(int contact, const MessageRecord& message);
    virtual void PostMessageAck(int contact, int messageId);
    virtual int FindOrAddNotInList(unsigned account, const CJuxString& accountName);
    virtual void DeleteNotInList(int contact);
    virtual void DeleteAccountNotInList(unsigned account);
    virtual bool IsNotInList(int contact);
    virtual unsigned GetContactAccount(int id);
    virtual bool GetBinary(int id, const CJuxString& key, void* buffer, unsigned& size);
    virtual bool GetString(int id, const CJuxString& key, CJuxString& value);
    virtual bool GetDword(int id, const CJuxString& key, int& value);
    virtual bool GetWord(int id, const CJuxString& key, short& value);
    virtual bool GetByte(int id, const CJuxString& key, unsigned char& value);
    virtual void SetBinary(int id, const CJuxString& key, const void* data, const int& length);
    virtual void SetString(int id, const CJuxString& key, const CJuxString& value);
    virtual void SetDword(int id, const CJuxString& key, const int& value);
    virtual void SetWord(int id, const CJuxString& key, const short& value);
    virtual void SetByte(int id, const CJuxString& key, const unsigned char& value);
    virtual bool GetAccountItems(unsigned account, CJuxArray<ContactListRef>& items);
    virtual bool GetAcceptOnlyFromList();
    // A contact at the account's top level for a stranger whose message was
    // let through, saved like any other contact. While the bot is off every
    // stranger gets through, and his contact is marked a stranger until it
    // is moved into a group (a flood past the list control's cap drops the
    // oldest of those).
    virtual int AddStrangerContact(unsigned account);

    // Not part of the plug-ins' interface.

    // The byte "Receive messages from contacts not in cl".
    void SetAcceptOnlyFromList(bool value);
    // A contact made by AddStrangerContact while the bot was off, not yet
    // moved into a group nor kept.
    bool IsStranger(int contact);
    // The user saw the stranger's chat: he is a contact like any other now.
    void KeepStranger(int contact);
    // The accounts and aliases of many contacts, read under one lock.
    std::vector<ContactLabel> GetLabels(const std::vector<int>& contacts);

    // Handler of the queue "CL".
    int OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second);

    // The work of the requests; on the queue's thread only.
    void DeleteGroupNow(int group);
    void DeleteContactNow(int contact);
    bool MoveContactNow(int contact, int group);

    // "CL data": the whole list, written at exit; one account's part, read
    // when the account is reported.
    void SaveAll();
    bool LoadAccount(unsigned account);
    // From now on a change to the list (entries added, deleted or moved,
    // properties of listed entries set) reaches "CL data" delayMs later, on
    // a thread of its own, changes in between going into the same write.
    // The settings store then saves its file as it does for every change.
    void SaveSoon(int delayMs);
    // Ends saving soon (a pending change is written first); the destructor
    // still saves.
    void StopSaving();
    // The save at exit, made while the accounts that name the lists are still
    // there: the queue "CL" stops (a handler it runs, which may be loading an
    // account, finishes first; nothing posted later is handled), saving
    // stops, the lists are written, and the destructor writes nothing more.
    // After it the service calls the protocols manager no more, so the
    // manager may go.
    void SaveAtExit();

    CAntiSpamBot& AntiSpam() { return *m_antiSpam; }
    int GetQueueId() const { return m_queueId; }

    // Most not-in-list contacts kept; the oldest go first.
    static constexpr size_t MaxNotInList = 1000;
    // Most strangers (IsStranger) the list control keeps and "CL data" saves
    // of an account; the newest stay.
    static constexpr size_t MaxStrangers = 200;

private:
    // Runs f on the property bag of the entry with that id, under the lock.
    template <class F>
    auto OnBag(int id, F&& f);
    // The same for a setter; a change to a listed entry is saved soon.
    template <class F>
    void SetOnBag(int id, F&& f);
    void Raise(int eventId, CEventArg* first, CEventArg* second, bool sync);
    void RaiseId(int eventId, int id);
    // Posts a request to the own queue.
    void Request(const char16_t* name, CEventArg* first, CEventArg* second);
    void OnLoaded();
    void OnAccountAdded(unsigned account);
    // Stops and destroys the queue "CL", waiting for the handler it runs.
    void StopQueue();
    // Empties the account's list; the map entry is erased unless keep.
    void ClearAccount(unsigned account, bool keep);
    void OnOwnRequest(const CJuxString& name, CEventArg* first, CEventArg* second);
    // Removes the group's members one by one, announcing each, until none is
    // left. Returns with the lock held and true, or without it and false
    // when the group is gone.
    bool EmptyGroupLocked(int group);
    // Deletes a top-level entry that its deletion did not remove.
    void DropTopLevel(unsigned account, int id);

    // The account's key in "CL data", asked of the protocols manager outside
    // the lock; empty when the account is unknown there. An account too busy
    // to tell its name in time keeps the key it last told.
    CJuxString AccountKey(unsigned account);
    void NoteReportedKey(const CJuxString& key);
    void LoadAccountItems(unsigned account, const CPropertyBag& accountBag);
    // Writes "CL data". At exit saved lists of protocols that reported are
    // replaced (a renamed or deleted account's list goes); before, every
    // saved list that is not written anew stays, as its account may not
    // have been reported yet.
    // (A save asked for during a transaction waits for its end.)
    void SaveLists(bool atExit);
    // "CL data" as it is stored now (false when there is none), read
    // outside the lock.
    bool ReadSavedLists(CSettingsManager& settings, CPropertyBag& saved);
    // A change to what "CL data" holds.
    void ListChanged();

    Services::CServicesManager* m_services;
    std::unique_ptr<CContactListEventsClient> m_client;
    int m_clientId = 0;
    std::atomic<int> m_queueId{0};
    int m_evTransactionBegin = 0;
    int m_evTransactionEnd = 0;
    int m_evGroupAdded = 0;
    int m_evGroupDelete = 0;
    int m_evGroupChanged = 0;
    int m_evContactAdded = 0;
    int m_evContactDelete = 0;
    int m_evContactStatusChanged = 0;
    int m_evContactChanged = 0;
    int m_evMessageReceived = 0;
    int m_evMessageAckReceived = 0;
    int m_loadedSubscription = 0;
    int m_addedSubscription = 0;
    int m_deletedSubscription = 0;
    int m_accountChangedSubscription = 0;

    CJuxCriticalSection m_lock;
    int m_transactionDepth = 0;
    // Changes (or a save) came while a transaction was open: saved at its end.
    bool m_saveAfterTransaction = false;
    std::unique_ptr<CContactListModel> m_model;
    // Protocols (key prefixes) whose accounts reported this run.
    std::set<CJuxString> m_reportedProtocols;
    // Each account's key as it last told it.
    std::map<unsigned, CJuxString> m_accountKeys;
    // Accounts reported whose saved list is still being read: their saved
    // list stays as it is until then.
    std::set<unsigned> m_loading;
    std::unique_ptr<CAntiSpamBot> m_antiSpam;
    // "Contact status changed", announced on a thread of its own.
    std::unique_ptr<CStatusAnnouncer> m_statusAnnouncer;

    std::mutex m_saverLock;
    std::unique_ptr<CDelayedSaver> m_saver;
    std::atomic<bool> m_savedAtExit{false};
};

template <>
struct std::default_delete<CContactList> : ExactDelete<CContactList> {};
