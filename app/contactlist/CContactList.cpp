/*
 * Fronts the contact-list model for the rest of the program: it guards the model with m_lock,
 * announces changes as events and asks for a save after a change to listed entries. Reads,
 * additions and property writes act at once on the caller's thread. Deletions, moves and message
 * notices are posted to the service's own queue by Request and come back through OnEvent. Adding
 * and announcing are separate calls, so a caller can fill in an entry's properties before anyone
 * hears of it. One thread may hold m_lock several times over, which the nested calls here rely on.
 */
#include "CContactList.h"

#include <new>
#include <utility>

#include "CAntiSpamBot.h"
#include "CContactListEventsClient.h"
#include "CContactListModel.h"
#include "CDelayedSaver.h"
#include "CEventArgInt.h"
#include "CMessageEventArg.h"
#include "CPropertyAccess.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "CStatusEventArg.h"
#include "CStatusAnnouncer.h"
#include "ContactListEvents.h"
#include "ServiceGuids.h"

namespace Events = ContactList::Events;

namespace {

// Points to the service without owning it; set and cleared by the service itself.
std::atomic<CContactList*> g_contactList{nullptr};

const char16_t* const kAcceptOnlyFromListKey = u"Receive messages from contacts not in cl";

// Gives null when memory runs out. The queue's handlers test for a null argument and drop such a
// request.
CEventArg* IntArg(int value)
{
    return new (std::nothrow) CEventArgInt(value);
}

}  // namespace

CContactList::CContactList(Services::CServicesManager* services)
    : m_services(services),
      m_client(std::make_unique<CContactListEventsClient>(*this)),
      m_model(std::make_unique<CContactListModel>(MaxNotInList)),
      m_antiSpam(std::make_unique<CAntiSpamBot>(services, [this](int contact) { return GetContactAccount(contact); }))
{
    m_clientId = m_services->RegisterClient(ContactListGuid, this);
    // The queue has to exist before the subscription below, which names it by m_queueId.
    m_queueId.store(m_services->CreateQueue(m_client.get(), CJuxString(u"CL")));
    // The order must match Events::Announcements entry for entry, since ids[i] receives the number
    // of the event named Announcements[i]. The static_assert catches a difference in length, not
    // in order.
    int* const ids[] = {&m_evTransactionBegin, &m_evTransactionEnd,     &m_evGroupAdded,
                        &m_evGroupDelete,      &m_evGroupChanged,       &m_evContactAdded,
                        &m_evContactDelete,    &m_evContactStatusChanged, &m_evContactChanged,
                        &m_evMessageReceived,  &m_evMessageAckReceived};
    static_assert(std::size(ids) == std::size(Events::Announcements));
    for (size_t i = 0; i < std::size(ids); ++i)
        *ids[i] = m_services->RegisterEvent(ContactListGuid, CJuxString(Events::Announcements[i]));
    m_loadedSubscription = m_services->Subscribe(CoreGuid, CJuxString(u"Loaded"), m_queueId);
    // Delivers the statuses that NotifyContactStatusChanged did not raise itself. The contact may
    // have been deleted in the meantime, so it is looked up again under the lock.
    m_statusAnnouncer = std::make_unique<CStatusAnnouncer>([this] {
        CJuxLock lock(m_lock);
        int contact = 0;
        CStatusEventArg* status = nullptr;
        if (!m_statusAnnouncer->TakeNext(contact, status))
            return;
        if (m_model->FindContact(contact)) {
            Raise(m_evContactStatusChanged, IntArg(contact), status, false);
        } else if (status) {
            // This status is not fired, so no event takes it over; taking a reference and giving
            // it back lets the object go.
            status->AddRef();
            status->Release();
        }
    });
    // Published last, so Instance() gives no service whose events and model are still being set
    // up.
    g_contactList.store(this);
}

CContactList::~CContactList()
{
    // Cleared first, so new callers of Instance() find no service. The announcer stops next
    // because its callback uses the model, and the save has to come before Clear empties it.
    g_contactList.store(nullptr);
    m_statusAnnouncer->Stop();
    SaveAtExit();
    m_services->UnregisterClient(m_clientId);
    // Nobody fires these any more; a service made again declares its own.
    for (int event : {m_evTransactionBegin, m_evTransactionEnd, m_evGroupAdded, m_evGroupDelete, m_evGroupChanged,
                      m_evContactAdded, m_evContactDelete, m_evContactStatusChanged, m_evContactChanged,
                      m_evMessageReceived, m_evMessageAckReceived})
        m_services->UnregisterEvent(event);
    CJuxLock lock(m_lock);
    m_model->Clear();
}

CContactList* CContactList::Instance()
{
    return g_contactList.load();
}

// With sync true the subscribers run before this returns, so such calls are made with m_lock
// released. With sync false the event is fired without waiting, which is why the Notify methods
// can call it under the lock.
void CContactList::Raise(int eventId, CEventArg* first, CEventArg* second, bool sync)
{
    m_services->FireEvent(eventId, first, second, sync);
}

void CContactList::RaiseId(int eventId, int id)
{
    Raise(eventId, IntArg(id), nullptr, false);
}

// The sender is given as ContactListGuid, which leads OnEvent to its branch for the service's own
// requests.
void CContactList::Request(const char16_t* name, CEventArg* first, CEventArg* second)
{
    m_services->PostEvent(m_queueId, ContactListGuid, CJuxString(name), first, second, false);
}

// Groups and contacts.

int CContactList::AddGroup(unsigned account)
{
    // The model gives 0 for an account it does not know, and then nothing is marked for saving.
    // The new group is announced only when the caller uses NotifyGroupAdded.
    CJuxLock lock(m_lock);
    int group = m_model->AddGroup(account);
    if (group != 0)
        ListChanged();
    return group;
}

void CContactList::NotifyGroupAdded(int group)
{
    CJuxLock lock(m_lock);
    if (m_model->FindGroup(group))
        RaiseId(m_evGroupAdded, group);
}

void CContactList::DeleteGroup(int group)
{
    Request(Events::GroupDelete, IntArg(group), nullptr);
}

void CContactList::NotifyGroupChanged(int group)
{
    CJuxLock lock(m_lock);
    if (m_model->FindGroup(group))
        RaiseId(m_evGroupChanged, group);
}

int CContactList::AddContact(unsigned account, int group)
{
    CJuxLock lock(m_lock);
    int contact = m_model->AddContact(account, group);
    if (contact != 0)
        ListChanged();
    return contact;
}

int CContactList::AddStrangerContact(unsigned account)
{
    // With the bot on a stranger gets through only by its right answer:
    // he is let in, like a contact the user adds. Either way he is saved.
    const bool screened = m_antiSpam->IsEnabled();
    // The bot's switch was read before this point, so the settings service is not called under the
    // list's lock.
    CJuxLock lock(m_lock);
    int contact = m_model->AddContact(account, 0);
    ContactEntry* entry = contact ? m_model->FindContact(contact) : nullptr;
    if (!entry)
        return contact;
    // With the bot off the mark is true and stays until KeepStranger or a move into a group clears
    // it; with the bot on the contact starts unmarked.
    entry->stranger = !screened;
    ListChanged();
    return contact;
}

bool CContactList::IsStranger(int contact)
{
    CJuxLock lock(m_lock);
    ContactEntry* entry = m_model->FindContact(contact);
    return entry && entry->stranger;
}

void CContactList::KeepStranger(int contact)
{
    CJuxLock lock(m_lock);
    ContactEntry* entry = m_model->FindContact(contact);
    // Keeping a contact that is not marked changes nothing, so it causes no save either.
    if (!entry || !entry->stranger)
        return;
    entry->stranger = false;
    ListChanged();
}

void CContactList::NotifyContactAdded(int contact)
{
    CJuxLock lock(m_lock);
    // The group is read under the lock, so the event carries the one the contact is in at this
    // moment; 0 means no group.
    if (ContactEntry* entry = m_model->FindContact(contact))
        Raise(m_evContactAdded, IntArg(contact), IntArg(entry->group), false);
}

void CContactList::DeleteContact(int contact)
{
    Request(Events::ContactDelete, IntArg(contact), nullptr);
}

int CContactList::MoveContact(int contact, int group)
{
    // The move is only queued. The 1 returned means that it was requested, while MoveContactNow
    // decides later whether it can be done.
    Request(Events::ContactMove, IntArg(contact), IntArg(group));
    return 1;
}

int CContactList::GetContactGroup(int contact)
{
    CJuxLock lock(m_lock);
    ContactEntry* entry = m_model->FindContact(contact);
    return entry ? entry->group : 0;
}

void CContactList::NotifyContactStatusChanged(int contact, const ContactStatus& status)
{
    CJuxLock lock(m_lock);
    CStatusEventArg* now = nullptr;
    // When Report gives false nothing is raised here; the callback set in the constructor raises
    // the same event for what the announcer hands out later.
    if (m_model->FindContact(contact) && m_statusAnnouncer->Report(contact, status, now))
        Raise(m_evContactStatusChanged, IntArg(contact), now, false);
}

void CContactList::NotifyContactChanged(int contact)
{
    CJuxLock lock(m_lock);
    if (m_model->FindContact(contact))
        RaiseId(m_evContactChanged, contact);
}

// Messages.

bool CContactList::CheckAntiSpam(int contact, const MessageRecord& message)
{
    // Ask once per message, since Check changes the sender's state. A second call for a stranger's
    // first message would treat that text as the reply to the question and most likely fail him.
    return m_antiSpam->Check(contact, message) == 1;
}

void CContactList::PostMessageReceived(int contact, const MessageRecord& message)
{
    // OnOwnRequest looks the contact up when the request is handled, so one deleted by then, or
    // one not in the list, gives no announcement.
    Request(Events::MessageReceived, IntArg(contact), CreateMessageEventArg(message));
}

void CContactList::PostMessageAck(int contact, int messageId)
{
    Request(Events::MessageAckReceived, IntArg(contact), IntArg(messageId));
}

// Not-in-list contacts.

int CContactList::FindOrAddNotInList(unsigned account, const CJuxString& accountName)
{
    // Search and creation under one hold, so two threads asking for the same
    // stranger get one contact.
    CJuxLock lock(m_lock);
    // A contact in the list with this name is preferred; true allows a not-in-list one when there
    // is none.
    if (ContactEntry* found = m_model->FindContactByName(account, accountName, true))
        return found->id;
    int id = m_model->AddNotInList(account);
    // SetString also enters the name in the model's index. Without that the next call for the same
    // stranger would not find him and would make another contact.
    if (id != 0)
        SetString(id, CJuxString(ContactList::Keys::AccountName), accountName);
    return id;
}

void CContactList::DeleteNotInList(int contact)
{
    CJuxLock lock(m_lock);
    m_model->DeleteNotInList(contact);
}

void CContactList::DeleteAccountNotInList(unsigned account)
{
    CJuxLock lock(m_lock);
    m_model->DeleteAccountNotInList(account);
}

bool CContactList::IsNotInList(int contact)
{
    CJuxLock lock(m_lock);
    return m_model->IsNotInList(contact);
}

// Works for groups, contacts and not-in-list contacts. An unknown id gives 0, on which the bot
// sends nothing.
unsigned CContactList::GetContactAccount(int id)
{
    CJuxLock lock(m_lock);
    CContactListModel::Element* element = m_model->Find(id);
    return element ? element->account : 0;
}

std::vector<ContactLabel> CContactList::GetLabels(const std::vector<int>& contacts)
{
    // One label for each id asked for, in the same order. An unknown id keeps its default label,
    // so the positions still match.
    std::vector<ContactLabel> labels(contacts.size());
    const CJuxString key(ContactList::Keys::Alias);
    // Held over the whole loop, so the labels show the list at one moment.
    CJuxLock lock(m_lock);
    for (size_t i = 0; i < contacts.size(); ++i) {
        CContactListModel::Element* element = m_model->Find(contacts[i]);
        if (!element)
            continue;
        labels[i].account = element->account;
        CPropertyAccess::GetString(element->entry->properties, key, labels[i].alias);
    }
    return labels;
}

// Properties: every operation works on groups, contacts and not-in-list
// contacts alike; an unknown id does nothing and gives false.

template <class F>
auto CContactList::OnBag(int id, F&& f)
{
    using Result = decltype(f(std::declval<CPropertyBag&>()));
    // Held while f runs, so the entry and its bag cannot be freed under it. Result() is the empty
    // value of whatever f returns, which is false for the getters below.
    CJuxLock lock(m_lock);
    CContactListModel::Element* element = m_model->Find(id);
    if (!element)
        return Result();
    return f(element->entry->properties);
}

template <class F>
void CContactList::SetOnBag(int id, F&& f)
{
    // The stored value is not compared with the new one, so writing an equal value to a group or
    // listed contact also calls ListChanged.
    CJuxLock lock(m_lock);
    CContactListModel::Element* element = m_model->Find(id);
    if (!element)
        return;
    f(element->entry->properties);
    // Not-in-list contacts are not saved.
    if (!m_model->IsNotInList(id))
        ListChanged();
}

bool CContactList::GetBinary(int id, const CJuxString& key, void* buffer, unsigned& size)
{
    return OnBag(id, [&](CPropertyBag& bag) { return CPropertyAccess::GetBinary(bag, key, buffer, size); });
}

bool CContactList::GetString(int id, const CJuxString& key, CJuxString& value)
{
    return OnBag(id, [&](CPropertyBag& bag) { return CPropertyAccess::GetString(bag, key, value); });
}

bool CContactList::GetDword(int id, const CJuxString& key, int& value)
{
    return OnBag(id, [&](CPropertyBag& bag) { return CPropertyAccess::GetDword(bag, key, value); });
}

bool CContactList::GetWord(int id, const CJuxString& key, short& value)
{
    return OnBag(id, [&](CPropertyBag& bag) { return CPropertyAccess::GetWord(bag, key, value); });
}

bool CContactList::GetByte(int id, const CJuxString& key, unsigned char& value)
{
    return OnBag(id, [&](CPropertyBag& bag) { return CPropertyAccess::GetByte(bag, key, value); });
}

void CContactList::SetBinary(int id, const CJuxString& key, const void* data, const int& length)
{
    SetOnBag(id, [&](CPropertyBag& bag) { CPropertyAccess::SetBinary(bag, key, data, length); });
}

void CContactList::SetString(int id, const CJuxString& key, const CJuxString& value)
{
    // Taken here as well as in SetOnBag, so no other thread sees the new name before the index has
    // it.
    CJuxLock lock(m_lock);
    SetOnBag(id, [&](CPropertyBag& bag) { CPropertyAccess::SetString(bag, key, value); });
    // Of the setters only this one updates the name index, so AccountName has to be written
    // through it. The entry under the old name stays until FindContactByName meets it and drops
    // it.
    if (key == ContactList::Keys::AccountName)
        m_model->NoteName(id, value);
}

void CContactList::SetDword(int id, const CJuxString& key, const int& value)
{
    SetOnBag(id, [&](CPropertyBag& bag) { CPropertyAccess::SetDword(bag, key, value); });
}

void CContactList::SetWord(int id, const CJuxString& key, const short& value)
{
    SetOnBag(id, [&](CPropertyBag& bag) { CPropertyAccess::SetWord(bag, key, value); });
}

void CContactList::SetByte(int id, const CJuxString& key, const unsigned char& value)
{
    SetOnBag(id, [&](CPropertyBag& bag) { CPropertyAccess::SetByte(bag, key, value); });
}

bool CContactList::GetAccountItems(unsigned account, CJuxArray<ContactListRef>& items)
{
    CJuxLock lock(m_lock);
    return m_model->GetAccountItems(account, items);
}

// Options.

bool CContactList::GetAcceptOnlyFromList()
{
    // A missing settings service or a value never stored reads as false. The setter writes 1 for
    // true, the same sense as read here.
    auto* settings = static_cast<CSettingsManager*>(m_services->GetClient(SettingsServiceGuid));
    char value = 0;
    return settings && settings->ReadByte(ContactListGuid, CJuxString(kAcceptOnlyFromListKey), &value) &&
           value != 0;
}

void CContactList::SetAcceptOnlyFromList(bool value)
{
    char byte = value ? 1 : 0;
    if (auto* settings = static_cast<CSettingsManager*>(m_services->GetClient(SettingsServiceGuid)))
        settings->WriteByte(ContactListGuid, CJuxString(kAcceptOnlyFromListKey), &byte);
}
