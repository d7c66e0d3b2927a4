// The queue "CL": transactions, the account events of the protocols manager
// and the requests the service posts to itself.
#include <new>

#include "CContactList.h"
#include "CContactListModel.h"
#include "CEventArgInt.h"
#include "CServicesManager.h"
#include "ContactListEvents.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"

namespace Events = ContactList::Events;

namespace {

CEventArg* IntArg(int value)
{
    return new (std::nothrow) CEventArgInt(value);
}

// The cast is not checked, so this may be used only on arguments known to be CEventArgInt. A null
// argument gives false and leaves the value alone.
bool HasValue(CEventArg* arg, intptr_t* value)
{
    if (!arg)
        return false;
    *value = static_cast<CEventArgInt*>(arg)->GetValue();
    return true;
}

// Makes ids sort as unsigned numbers: group 7 stays 7 while contact -5 becomes 4294967291, so the
// positive group ids come before the negative contact ids.
unsigned Key(int id)
{
    return static_cast<unsigned>(id);
}

}  // namespace

// Transactions nest, and only the outermost pair is announced. Two begins and two ends raise one
// begin, at depth 0, and one end, when the depth is back at 0.
void CContactList::BeginTransaction()
{
    CJuxLock lock(m_lock);
    if (m_transactionDepth == 0)
        Raise(m_evTransactionBegin, nullptr, nullptr, false);
    ++m_transactionDepth;
}

void CContactList::EndTransaction()
{
    CJuxLock lock(m_lock);
    // An end without a begin is the caller's mistake; the depth stays at 0.
    if (m_transactionDepth == 0)
        return;
    if (--m_transactionDepth == 0) {
        Raise(m_evTransactionEnd, nullptr, nullptr, false);
        // A save held back during the transaction is asked for now. The flag is cleared first, and
        // the depth is already 0.
        if (m_saveAfterTransaction) {
            m_saveAfterTransaction = false;
            ListChanged();
        }
    }
}

// Sorts events by sender, then by name. Only a move gives a result other than 0, as its success is
// returned to the queue.
int CContactList::OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second)
{
    if (sender == CoreGuid) {
        if (name == CJuxString(u"Loaded"))
            OnLoaded();
        return 0;
    }
    if (sender == ProtocolsGuid) {
        intptr_t account = 0;
        if (!HasValue(first, &account))
            return 0;
        // A deleted account loses its set in the model as well. A changed one is emptied but keeps
        // the set, which AddGroup needs to find.
        if (name == CJuxString(Protocols::Events::Added))
            OnAccountAdded(static_cast<unsigned>(account));
        else if (name == CJuxString(Protocols::Events::Deleted))
            ClearAccount(static_cast<unsigned>(account), false);
        else if (name == CJuxString(Protocols::Events::AccountChanged))
            ClearAccount(static_cast<unsigned>(account), true);
        return 0;
    }
    if (sender == ContactListGuid) {
        intptr_t contact = 0;
        intptr_t target = 0;
        // The name is tested first, so the second argument of a message request, which is not an
        // integer, is not read as one.
        if (name == CJuxString(Events::ContactMove) && HasValue(first, &contact) && HasValue(second, &target))
            return MoveContactNow(static_cast<int>(contact), static_cast<int>(target)) ? 1 : 0;
        OnOwnRequest(name, first, second);
    }
    return 0;
}

// The account events are subscribed to here and not in the constructor, so none of them is handled
// before Loaded has arrived.
void CContactList::OnLoaded()
{
    m_addedSubscription = m_services->Subscribe(ProtocolsGuid, CJuxString(Protocols::Events::Added), m_queueId);
    m_deletedSubscription = m_services->Subscribe(ProtocolsGuid, CJuxString(Protocols::Events::Deleted), m_queueId);
    m_accountChangedSubscription =
        m_services->Subscribe(ProtocolsGuid, CJuxString(Protocols::Events::AccountChanged), m_queueId);
}

void CContactList::OnAccountAdded(unsigned account)
{
    {
        CJuxLock lock(m_lock);
        // The set is made before loading because AddGroup refuses an account without one. The
        // account stays in m_loading until LoadAccount returns.
        m_model->EnsureAccount(account);
        m_loading.insert(account);
    }
    // Asks the account for its name, so the lock is not held here.
    LoadAccount(account);
    CJuxLock lock(m_lock);
    m_loading.erase(account);
}

void CContactList::OnOwnRequest(const CJuxString& name, CEventArg* first, CEventArg* second)
{
    intptr_t id = 0;
    // A request without an id is dropped; this also covers one whose argument could not be
    // allocated.
    if (!HasValue(first, &id))
        return;
    if (name == CJuxString(Events::MessageReceived) || name == CJuxString(Events::MessageAckReceived)) {
        // Only contacts in the list are announced; the same argument objects
        // travel on, and the queue releases its own reference afterwards.
        CJuxLock lock(m_lock);
        if (m_model->FindContact(static_cast<int>(id))) {
            bool received = name == CJuxString(Events::MessageReceived);
            Raise(received ? m_evMessageReceived : m_evMessageAckReceived, first, second, false);
        }
    } else if (name == CJuxString(Events::GroupDelete)) {
        DeleteGroupNow(static_cast<int>(id));
    } else if (name == CJuxString(Events::ContactDelete)) {
        DeleteContactNow(static_cast<int>(id));
    }
}

// Empties an account inside one transaction, one top-level entry at a time. Call it without
// holding m_lock, as the deletions wait for subscribers.
void CContactList::ClearAccount(unsigned account, bool keep)
{
    m_lock.Enter();
    if (!m_model->FindAccount(account)) {
        m_lock.Leave();
        return;
    }
    BeginTransaction();
    for (;;) {
        // Looked up anew in each round, because the lock was open during the deletion and the set
        // may have changed or gone.
        CContactListModel::TopLevelSet* set = m_model->FindAccount(account);
        if (!set || set->empty())
            break;
        // The lowest id first, so groups go before contacts.
        int id = set->begin()->second->id;
        m_lock.Leave();
        if (id < 0)
            DeleteContactNow(id);
        else
            DeleteGroupNow(id);
        m_lock.Enter();
        // Makes sure the round took this id out, even if the deletion returned early; otherwise
        // the loop could meet the same id for ever.
        DropTopLevel(account, id);
    }
    // The lock has been held since the set was found empty, so nothing can be added before the set
    // itself is erased.
    EndTransaction();
    if (!keep)
        m_model->EraseAccount(account);
    m_lock.Leave();
    ListChanged();
}

// Needs m_lock held. After an ordinary deletion the id is already out of the set and this does
// nothing; otherwise it frees the entry, and a group's members with it, without an announcement.
void CContactList::DropTopLevel(unsigned account, int id)
{
    CContactListModel::TopLevelSet* set = m_model->FindAccount(account);
    if (!set || !set->erase(Key(id)))
        return;
    if (GroupEntry* group = m_model->FindGroup(id)) {
        for (auto& [memberId, member] : group->members)
            m_model->FreeInList(member->id);
        group->members.clear();
    }
    m_model->FreeInList(id);
}

// Call it without m_lock. On true the group is empty and the lock is still held, for the caller to
// release; on false the group is gone and the lock is free.
bool CContactList::EmptyGroupLocked(int group)
{
    m_lock.Enter();
    for (;;) {
        GroupEntry* entry = m_model->FindGroup(group);
        if (!entry) {
            m_lock.Leave();
            return false;
        }
        if (entry->members.empty())
            return true;
        // The id is kept rather than the pointer, since the member may be freed while the lock is
        // open.
        int member = entry->members.begin()->second->id;
        m_lock.Leave();
        // The subscriber may still read the member while it handles this.
        Raise(m_evContactDelete, IntArg(member), nullptr, true);
        m_lock.Enter();
        entry = m_model->FindGroup(group);
        // Freed only if it was still in this group; a subscriber or another thread may have moved
        // or deleted it during the announcement.
        if (entry && entry->members.erase(Key(member)))
            m_model->FreeInList(member);
    }
}

void CContactList::DeleteGroupNow(int group)
{
    unsigned account = 0;
    {
        CJuxLock lock(m_lock);
        CContactListModel::TopLevelSet* set = nullptr;
        if (!m_model->FindGroup(group, &account) || !(set = m_model->FindAccount(account)) ||
            !set->count(Key(group)))
            return;
    }
    // Members are removed until none is left, also those that arrive while
    // the announcements run, so no contact is left in a freed group.
    if (!EmptyGroupLocked(group))
        return;
    // Released for the announcement, during which subscribers can still read the group. Contacts
    // may arrive in that time, hence the second emptying, after which the lock is kept until the
    // group is freed.
    m_lock.Leave();
    Raise(m_evGroupDelete, IntArg(group), nullptr, true);
    if (!EmptyGroupLocked(group))
        return;
    if (CContactListModel::TopLevelSet* set = m_model->FindAccount(account))
        set->erase(Key(group));
    m_model->FreeInList(group);
    m_lock.Leave();
    ListChanged();
}

void CContactList::DeleteContactNow(int contact)
{
    unsigned account = 0;
    int group = 0;
    {
        CJuxLock lock(m_lock);
        ContactEntry* entry = m_model->FindContact(contact, &account);
        if (!entry)
            return;
        group = entry->group;
    }
    // The subscriber may still read the contact while it handles this.
    Raise(m_evContactDelete, IntArg(contact), IntArg(group), true);

    CJuxLock lock(m_lock);
    ListChanged();  // a save waits for the lock, so it sees the deletion
    // The announcement ran without the lock, so the earlier pointer is not used again. The group
    // is read afresh too, in case the contact was moved meanwhile.
    ContactEntry* entry = m_model->FindContact(contact, &account);
    if (!entry)
        return;
    if (entry->group != 0) {
        GroupEntry* holder = m_model->FindGroup(entry->group);
        if (holder && holder->members.erase(Key(contact)))
            m_model->FreeInList(contact);
        return;
    }
    if (CContactListModel::TopLevelSet* set = m_model->FindAccount(account))
        set->erase(Key(contact));
    m_model->FreeInList(contact);
}

// Announces a move as a deletion from the old place and an addition to the new one. The first is
// waited for without the lock, so what was checked before it is checked again after it.
bool CContactList::MoveContactNow(int contact, int target)
{
    CJuxLock lock(m_lock);
    unsigned account = 0;
    ContactEntry* entry = m_model->FindContact(contact, &account);
    CContactListModel::TopLevelSet* set = entry ? m_model->FindAccount(account) : nullptr;
    if (!set)
        return false;
    // Only groups of the contact's own account count, as source and target.
    auto groupOf = [&](int id) -> GroupEntry* {
        unsigned owner = 0;
        GroupEntry* group = m_model->FindGroup(id, &owner);
        return group && owner == account ? group : nullptr;
    };
    int from = entry->group;
    // A target of 0 fails as well, because FindGroup accepts only positive ids; a contact cannot
    // be moved out of its group to the top level this way.
    if (!groupOf(target) || (from != 0 && !groupOf(from)))
        return false;

    m_lock.Leave();
    Raise(m_evContactDelete, IntArg(contact), from != 0 ? IntArg(from) : nullptr, true);
    m_lock.Enter();

    entry = m_model->FindContact(contact);
    GroupEntry* destination = groupOf(target);
    // Stops if the contact or the target has gone, or if someone else has moved the contact in the
    // meantime.
    if (!entry || !destination || entry->group != from)
        return false;
    bool left = false;
    if (from != 0) {
        GroupEntry* source = groupOf(from);
        left = source && source->members.erase(Key(contact));
    } else {
        set = m_model->FindAccount(account);
        left = set && set->erase(Key(contact));
    }
    if (!left)
        return false;
    // Only the plain pointer changes place. The model's index by id owns the entry throughout, so
    // nothing is copied or freed.
    destination->members[Key(contact)] = entry;
    entry->group = target;
    entry->stranger = false;  // the user took the stranger into the list
    ListChanged();
    Raise(m_evContactAdded, IntArg(contact), IntArg(target), false);
    return true;
}
