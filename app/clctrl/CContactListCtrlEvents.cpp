// The account and contact-list events on the queue "CLCtrl".
#include "CContactList.h"
#include "CContactListCtrl.h"
#include "CEventArgInt.h"
#include "CMessageEventArg.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CStatusEventArg.h"
#include "CTime.h"
#include "ContactListEvents.h"
#include "IClAlerts.h"
#include "IMessageWindow.h"
#include "ServiceGuids.h"

namespace {

std::atomic<int> g_serial{1};

const char16_t* const AccountEvents[] = {u"Added", u"Deleted", u"Account changed"};

// Where an item sits in its tree: a status change that keeps all of it
// repaints only the item's row.
struct Place {
    CCLItem* parent;
    CCLItem* prev;
    CCLItem* next;
    BYTE visible;
    BYTE parentVisible;

    explicit Place(const CCLItem* item)
        : parent(item->parent), prev(item->prev), next(item->next), visible(item->IsVisible()),
          parentVisible(item->parent ? item->parent->IsVisible() : 0)
    {
    }
    bool operator==(const Place&) const = default;
};

int IntArg(CEventArg* arg) { return arg ? static_cast<int>(static_cast<CEventArgInt*>(arg)->GetValue()) : 0; }

}  // namespace

int CContactListCtrl::OnEvent(const JUX_GUID& sender, const CJuxString& name, CEventArg* first, CEventArg* second)
{
    if (sender == CoreGuid) {
        if (name == CJuxString(u"Loaded"))
            OnLoaded();
    } else if (sender == ProtocolsGuid) {
        if (name == CJuxString(u"Message sent"))
            OnMessageSent(second);
        else
            OnAccountEvent(name, IntArg(first), second);
    } else if (sender == ContactListGuid) {
        OnListEvent(name, IntArg(first), second);
    } else if (sender == ContactListWindowGuid && name == CJuxString(SweepEvent)) {
        m_sweepPosted = false;
        SweepLeaving();
    }
    return 0;
}

void CContactListCtrl::OnLoaded()
{
    BYTE mode = static_cast<BYTE>(m_mode.load());
    BYTE onlineOnly = m_onlineOnly;
    BYTE columns = static_cast<BYTE>(m_columns);
    ReadByte(u"CL mode", mode);
    ReadByte(u"CL online only", onlineOnly);
    ReadByte(u"CLCtrl columns", columns);
    m_mode = mode;
    m_onlineOnly = onlineOnly;
    {
        CJuxLock lock(m_lock);
        m_columns = columns < 1 ? 1 : columns;
        m_accountTemplate = AccountStyle{31, 30, CJuxArray<int>(10), m_columns};
        m_statusGroupStyle = ItemStyle{20, 19, m_columns};
        m_groupStyle = ItemStyle{20, 19, m_columns};
        delete m_simpleRoot;
        delete m_groupRoot;
        m_current = nullptr;
        m_simpleRoot = new CCLRootItem(this);
        m_groupRoot = new CCLRootItem(this);
        static const char16_t* const keys[] = {u"CLCtrl online open", u"CLCtrl offline open", u"CLCtrl not in cl open"};
        for (int index = 0; index < 3; ++index) {
            auto* group = new CCLStatusGroupItem(index, &m_statusGroupStyle);
            BYTE open = 1;
            if (ReadByte(keys[index], open))
                group->SetOpenFlag(open != 0);
            if (index == CCLStatusGroupItem::Offline)
                group->SetVisible(!m_onlineOnly);
            if (index == CCLStatusGroupItem::NotInList)
                group->SetVisible(false);
            m_simpleRoot->InsertChild(group);
        }
        if (m_mode == 0)
            SetCurrentItem(m_simpleRoot->firstChild);
    }
    if (Services::CServicesManager* services = m_deps.services) {
        int i = 0;
        for (const char16_t* name : AccountEvents)
            m_subscriptions[i++] = services->Subscribe(ProtocolsGuid, CJuxString(name), m_queueId);
        for (const char16_t* name : ContactList::Events::Announcements)
            m_subscriptions[i++] = services->Subscribe(ContactListGuid, CJuxString(name), m_queueId);
        m_subscriptions[i++] = services->Subscribe(ProtocolsGuid, CJuxString(u"Message sent"), m_queueId);
    }
    Refresh(false);
}

void CContactListCtrl::OnAccountEvent(const CJuxString& name, int account, CEventArg*)
{
    if (name == CJuxString(u"Added")) {
        OnAccountAdded(account);
    } else if (name == CJuxString(u"Deleted")) {
        OnAccountDeleted(account);
    } else if (name == CJuxString(u"Account changed")) {
        if (!m_deps.protocols)
            return;
        CJuxString accountName = m_deps.protocols->GetAccountName(account, false);
        {
            CJuxLock lock(m_lock);
            CCLAccountItem* item = nullptr;
            if (FindAccountItem(account, item))
                item->name = accountName;
        }
        if (m_mode == 1)
            Refresh(false);
    }
}

void CContactListCtrl::OnAccountAdded(int account)
{
    if (!m_deps.protocols)
        return;
    CJuxString name = m_deps.protocols->GetAccountName(account, false);
    AccountStyle style;
    {
        CJuxLock lock(m_lock);
        style = m_accountTemplate;
    }
    m_deps.protocols->GetImages(account, &style.pictures);
    char open = 1;
    bool haveOpen = m_deps.protocols->GetAccountByte(account, CJuxString(u"CLCtrl account open"), &open);
    {
        CJuxLock lock(m_lock);
        if (!m_groupRoot)
            return;
        style.columns = m_columns;
        auto* item = new (std::nothrow) CCLAccountItem(account, name, style);
        if (!item)
            return;
        if (haveOpen)
            item->SetOpenFlag(open != 0);
        m_groupRoot->InsertChild(item);
        auto* notInList = new (std::nothrow) CCLGroupItem(0, CJuxString(u"Not in list"), &m_groupStyle);
        if (notInList) {
            notInList->SetVisible(false);
            item->InsertChild(notInList);
        }
        if (!m_current && m_mode == 1)
            SetCurrentItem(m_groupRoot->firstChild);
    }
    Refresh(true);
}

void CContactListCtrl::ForgetCurrentUnder(CCLItem* item)
{
    if (m_current && item->IsAncestorOf(m_current)) {
        m_current->selected = 0;
        m_current = nullptr;
    }
}

void CContactListCtrl::OnAccountDeleted(int account)
{
    {
        CJuxLock lock(m_lock);
        CCLAccountItem* item = nullptr;
        if (FindAccountItem(account, item)) {
            ForgetCurrentUnder(item);
            m_groupRoot->RemoveChild(item);
            delete item;
        }
        if (m_mode == 1)
            SetCurrentItem(m_groupRoot ? m_groupRoot->firstChild : nullptr);
    }
    DropPendingOf(0, account);
    Refresh(true);
}

void CContactListCtrl::OnListEvent(const CJuxString& name, int id, CEventArg* second)
{
    using namespace ContactList::Events;
    if (name == CJuxString(TransactionBegin)) {
        m_layout = 0;
        m_held.Start();
        return;
    }
    if (name == CJuxString(TransactionEnd)) {
        HandleHeldEvents();
        m_held.Stop();
        m_layout = 1;
        Refresh(true);
        return;
    }
    if (m_held.Holding()) {
        if (m_held.Full())
            HandleHeldEvents();
        // The list waits for a delete's handler and frees the entry right
        // after: where it stood is read now, while the list still has it.
        ContactPlace place;
        if (name == CJuxString(ContactDelete))
            place = PlaceOf(id);
        else if (name == CJuxString(GroupDelete) && m_deps.list)
            place.account = static_cast<int>(m_deps.list->GetContactAccount(id));
        m_held.Hold(name, id, second, place.account, place.group);
        return;
    }
    HandleListEvent(name, id, second);
}

void CContactListCtrl::HandleHeldEvents()
{
    std::vector<ClHeldEvents::Event> events = m_held.Take();
    // The added contacts' accounts and aliases, read from the list at once.
    const CJuxString added(ContactList::Events::ContactAdded);
    const CJuxString contactDelete(ContactList::Events::ContactDelete);
    const CJuxString groupDelete(ContactList::Events::GroupDelete);
    std::vector<int> contacts;
    std::vector<bool> isAdded(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        isAdded[i] = events[i].name == added;
        if (isAdded[i])
            contacts.push_back(events[i].id);
    }
    std::vector<ContactLabel> labels;
    if (!contacts.empty() && m_deps.list)
        labels = m_deps.list->GetLabels(contacts);
    size_t next = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const ClHeldEvents::Event& event = events[i];
        if (isAdded[i] && next < labels.size()) {
            const ContactLabel& label = labels[next++];
            ShowAddedContact(event.id, IntArg(event.second), static_cast<int>(label.account), label.alias);
        } else if (event.name == contactDelete) {
            if (m_deps.list)
                OnContactDelete(event.id, ContactPlace{event.account, event.group});
        } else if (event.name == groupDelete) {
            if (m_deps.list)
                OnGroupDelete(event.id, event.account);
        } else {
            HandleListEvent(event.name, event.id, event.second);
        }
    }
    ClHeldEvents::Release(events);
}

void CContactListCtrl::HandleListEvent(const CJuxString& name, int id, CEventArg* second)
{
    using namespace ContactList::Events;
    if (name == CJuxString(MessageReceived)) {
        OnMessageReceived(id, second);
        return;
    }
    if (name == CJuxString(MessageAckReceived)) {
        // Chat logs change on the GUI thread only.
        auto* item = new (std::nothrow) ChatMessageItem{};
        if (item) {
            item->kind = -1;
            item->messageId = IntArg(second);
            PostChatItem(id, item);
        }
        return;
    }
    if (!m_deps.list)
        return;
    if (name == CJuxString(GroupAdded)) {
        OnGroupAdded(id);
    } else if (name == CJuxString(GroupChanged)) {
        CJuxString alias = Alias(id);
        {
            CJuxLock lock(m_lock);
            CCLAccountItem* account = nullptr;
            CCLGroupItem* group = nullptr;
            if (FindGroupItemById(id, account, group))
                group->name = alias;
        }
        if (m_mode == 1)
            Refresh(false);
    } else if (name == CJuxString(GroupDelete)) {
        OnGroupDelete(id, static_cast<int>(m_deps.list->GetContactAccount(id)));
    } else if (name == CJuxString(ContactAdded)) {
        OnContactAdded(id, IntArg(second));
    } else if (name == CJuxString(ContactChanged)) {
        CJuxString alias = Alias(id);
        const ContactPlace place = PlaceOf(id);
        {
            CJuxLock lock(m_lock);
            CCLAccountItem* a = nullptr;
            CCLGroupItem* g = nullptr;
            CCLContactItem* c = nullptr;
            if (FindContactItem(place, id, a, g, c))
                c->alias = alias;
            CCLStatusGroupItem* s = nullptr;
            if (FindSimpleContactItem(id, s, c))
                c->alias = alias;
        }
        auto* item = new (std::nothrow) ChatMessageItem{};
        if (item) {
            item->kind = -2;  // update the tab's title and icon
            PostChatItem(id, item);
        }
        Refresh(false);
    } else if (name == CJuxString(ContactDelete)) {
        OnContactDelete(id, PlaceOf(id));
    } else if (name == CJuxString(ContactStatusChanged)) {
        if (second)
            OnContactStatus(id, static_cast<CStatusEventArg*>(second)->GetStatus());
    }
}

void CContactListCtrl::OnGroupAdded(int group)
{
    int account = static_cast<int>(m_deps.list->GetContactAccount(group));
    CJuxString name = Alias(group);
    unsigned char open = 1;
    bool haveOpen = m_deps.list->GetByte(group, CJuxString(ContactList::Keys::GroupOpen), open);
    {
        CJuxLock lock(m_lock);
        CCLAccountItem* accountItem = nullptr;
        if (!FindAccountItem(account, accountItem))
            return;
        auto* item = new (std::nothrow) CCLGroupItem(group, name, &m_groupStyle);
        if (!item)
            return;
        item->SetVisible(!m_onlineOnly);
        if (haveOpen)
            item->SetOpenFlag(open != 0);
        accountItem->InsertChild(item);
    }
    Refresh(true);
}

void CContactListCtrl::SelectAfterRemoval(CCLItem* item)
{
    if (m_current && item->IsAncestorOf(m_current)) {
        CCLItem* next = item->prev ? item->prev : item->parent;
        if (next && next->GetKind() == CCLItem::Kind::Root)
            next = nullptr;
        SetCurrentItem(next);
    }
}

void CContactListCtrl::OnGroupDelete(int group, int accountNumber)
{
    std::vector<int> contacts;
    {
        CJuxLock lock(m_lock);
        CCLAccountItem* account = nullptr;
        CCLGroupItem* item = nullptr;
        if (!FindGroupItem(group, accountNumber, account, item))
            return;
        // The current item may be one of the group's contacts, too.
        SelectAfterRemoval(item);
        for (CCLItem* c = item->firstChild; c; c = c->next)
            contacts.push_back(c->GetId());
        account->RemoveChild(item);
        delete item;
        // Their simple-mode items go with them.
        for (int contact : contacts) {
            CCLStatusGroupItem* s = nullptr;
            CCLContactItem* c = nullptr;
            if (FindSimpleContactItem(contact, s, c)) {
                SelectAfterRemoval(c);
                s->RemoveChild(c);
                delete c;
                if (!s->firstChild && s->index != CCLStatusGroupItem::Online)
                    s->SetVisible(false);
            }
        }
    }
    // The group's members left with their own "Contact delete" just before;
    // their unread messages go with the group.
    {
        CJuxLock lock(m_lock);
        for (int contact : m_pending.ContactsInGroup(group)) {
            contacts.push_back(contact);
            m_leaving.erase(contact);
        }
    }
    for (int contact : contacts)
        DropPendingOf(contact, 0);
    Refresh(true);
}

void CContactListCtrl::OnContactAdded(int contact, int group)
{
    ShowAddedContact(contact, group, static_cast<int>(m_deps.list->GetContactAccount(contact)), Alias(contact));
}

void CContactListCtrl::ShowAddedContact(int contact, int group, int account, const CJuxString& alias)
{
    {
        CJuxLock lock(m_lock);
        CCLAccountItem* accountItem = nullptr;
        CCLGroupItem* groupItem = nullptr;
        if (!FindGroupItem(group, account, accountItem, groupItem))
            return;
        auto* item = new (std::nothrow) CCLContactItem(contact, accountItem->account, alias, &accountItem->style);
        if (!item)
            return;
        item->listed = group != 0 ? 1 : 0;
        if (m_onlineOnly && group != 0)
            item->SetVisible(false);
        else
            groupItem->SetVisible(true);
        groupItem->InsertChild(item);
        // A contact that moved keeps its unread messages, now in their new place.
        m_leaving.erase(contact);
        const bool unread = m_pending.Move(contact, group, account);
        if (unread && groupItem->RemoveChild(item)) {
            item->unread = 1;
            item->SetVisible(true);
            groupItem->SetVisible(true);
            groupItem->InsertChild(item);
        }
        auto* simple = new (std::nothrow) CCLContactItem(contact, accountItem->account, alias, &accountItem->style);
        CCLStatusGroupItem* target = FindStatusGroup(group != 0 ? (unread ? CCLStatusGroupItem::Online
                                                                          : CCLStatusGroupItem::Offline)
                                                                : CCLStatusGroupItem::NotInList);
        if (simple) {
            simple->unread = unread ? 1 : 0;
            simple->listed = group != 0 ? 1 : 0;
        }
        if (simple && target) {
            target->InsertChild(simple);
            if (target->index == CCLStatusGroupItem::NotInList || !m_onlineOnly)
                target->SetVisible(true);
        } else {
            delete simple;
        }
    }
    Refresh(true);
    if (group == 0 && m_deps.list->IsStranger(contact))
        KeepStrangersBounded(contact);
}

void CContactListCtrl::KeepStrangersBounded(int newest)
{
    std::vector<int> oldestFirst;
    {
        CJuxLock lock(m_lock);
        m_strangers.insert(newest);
        if (m_strangers.size() <= MaxStrangers)
            return;
        oldestFirst.assign(m_strangers.begin(), m_strangers.end());
    }
    size_t count = oldestFirst.size();
    for (int contact : oldestFirst) {
        if (count <= MaxStrangers)
            break;
        if (contact == newest)
            continue;
        // One taken into a group, deleted or seen is no longer counted. A
        // tab opened behind the current one and never looked at goes with
        // its stranger: the deletion closes it.
        if (m_deps.list->IsStranger(contact))
            DropStranger(contact);
        CJuxLock lock(m_lock);
        m_strangers.erase(contact);
        --count;
    }
}

void CContactListCtrl::DropStranger(int contact)
{
    {
        CJuxLock lock(m_lock);
        m_dropping.insert(contact);
    }
    DropPendingOf(contact, 0);
    if (m_deps.messages)
        m_deps.messages->DeleteHistory(contact);
    m_deps.list->DeleteContact(contact);
    m_lastStrangerDrop = GetTickCount();
    ++m_droppedStrangers;
}

void CContactListCtrl::OnContactDelete(int contact, const ContactPlace& place)
{
    bool relayout = false;
    {
        CJuxLock lock(m_lock);
        CCLAccountItem* a = nullptr;
        CCLGroupItem* g = nullptr;
        CCLContactItem* c = nullptr;
        if (FindContactItem(place, contact, a, g, c)) {
            SelectAfterRemoval(c);
            g->RemoveChild(c);
            delete c;
            auto* first = static_cast<CCLContactItem*>(g->firstChild);
            if (!first || (m_onlineOnly && g->group != 0 && first->status.status == 0 && !first->unread))
                g->SetVisible(false);
            relayout = relayout || m_mode == 1;
        }
        CCLStatusGroupItem* s = nullptr;
        if (FindSimpleContactItem(contact, s, c)) {
            SelectAfterRemoval(c);
            s->RemoveChild(c);
            delete c;
            if (!s->firstChild && s->index != CCLStatusGroupItem::Online)
                s->SetVisible(false);
            relayout = relayout || m_mode == 0;
        }
    }
    // The service also announces a move this way: the unread messages stay
    // until the sweep finds the contact really gone.
    {
        CJuxLock lock(m_lock);
        m_dropping.erase(contact);
        if (m_pending.Has(contact))
            m_leaving[contact] = GetTickCount();
    }
    if (relayout)
        Refresh(true);
    auto* item = new (std::nothrow) ChatMessageItem{};
    if (item) {
        item->kind = -3;  // close the chat
        PostChatItem(contact, item);
    }
}

void CContactListCtrl::OnContactStatus(int contact, const ContactStatus& status)
{
    bool cameOnline = false;
    bool wentOffline = false;
    bool sameOnline = false;
    bool samePlace = false;
    const int mode = m_mode;
    int account = 0;
    const ContactPlace place = PlaceOf(contact);
    {
        CJuxLock lock(m_lock);
        CCLAccountItem* a = nullptr;
        CCLGroupItem* g = nullptr;
        CCLContactItem* c = nullptr;
        if (!FindContactItem(place, contact, a, g, c))
            return;
        account = c->account;
        // The group's online count changes with the contact's online state.
        sameOnline = (c->status.status >= 2) == (status.status >= 2);
        Place before(c);
        c->statusPending = 0;
        c->status = status;
        if (g->RemoveChild(c)) {
            g->InsertChild(c);
            if (status.status >= 2 || c->unread) {
                c->SetVisible(true);
                g->SetVisible(true);
            } else if (m_onlineOnly && g->group != 0) {
                c->SetVisible(false);
                auto* first = static_cast<CCLContactItem*>(g->firstChild);
                if (first && first->status.status == 0 && !first->unread)
                    g->SetVisible(false);
            }
        }
        if (mode == 1)
            samePlace = Place(c) == before;
        CCLStatusGroupItem* s = nullptr;
        if (FindSimpleContactItem(contact, s, c)) {
            Place simpleBefore(c);
            s->RemoveChild(c);
            c->statusPending = 0;
            c->status = status;
            CCLStatusGroupItem* target;
            if (status.status >= 2 || c->unread) {
                target = FindStatusGroup(CCLStatusGroupItem::Online);
                cameOnline = s->index != CCLStatusGroupItem::Online;
            } else {
                target = FindStatusGroup(CCLStatusGroupItem::Offline);
                wentOffline = s->index != CCLStatusGroupItem::Offline;
            }
            if (target) {
                target->InsertChild(c);
                if (target->index == CCLStatusGroupItem::Offline)
                    target->SetVisible(!m_onlineOnly);
            }
            if (!s->firstChild && s->index == CCLStatusGroupItem::NotInList)
                s->SetVisible(false);
            if (mode == 0)
                samePlace = Place(c) == simpleBefore;
        }
    }
    auto* item = new (std::nothrow) ChatMessageItem{};
    if (item) {
        item->kind = -4;  // the tab's icon follows the status
        PostChatItem(contact, item);
    }
    if (cameOnline && m_deps.protocols) {
        CTime now;
        CTime connected = now;
        m_deps.protocols->GetConnectTime(account, connected);
        if (connected.GetUnixTime() + 60u < now.GetUnixTime() && connected.GetUnixTime() < now.GetUnixTime() - 60u) {
            if (m_deps.alerts) {
                m_deps.alerts->PlaySound(4);
                m_deps.alerts->NotifyContactOnline(contact);
            }
        }
    }
    if (wentOffline && m_deps.protocols) {
        int accountStatus = 0;
        m_deps.protocols->GetStatus(account, &accountStatus);
        if (accountStatus != 0 && m_deps.alerts)
            m_deps.alerts->NotifyContactOffline(contact);
    }
    // A flood of status changes lays the list out once, not once each.
    if (samePlace && sameOnline)
        RefreshRowLater(contact);
    else
        RefreshLater(true);
}

void CContactListCtrl::PostChatItem(int contact, ChatMessageItem* item)
{
    if (!m_hwnd || !PostMessageW(m_hwnd, WM_CL_CHAT_ITEM, static_cast<WPARAM>(contact), reinterpret_cast<LPARAM>(item)))
        delete item;
}

void CContactListCtrl::OnMessageSent(CEventArg* second)
{
    if (!second)
        return;
    MessageRecord message = static_cast<CMessageEventArg*>(second)->GetMessage();
    auto* item = new (std::nothrow) ChatMessageItem{};
    if (item) {
        item->kind = 1;
        item->messageId = message.messageId;
        item->imageId = 23;
        if (m_deps.messages)
            item->sender = m_deps.messages->GetOwnName();
        item->timeText = CJuxString(u"(") + message.time.GetShortDateString() + CJuxString(u")");
        item->text = message.text;
    }
    // The history first: what a chat shows is in the history, whenever the
    // program ends.
    const bool stored =
        m_deps.messages && m_deps.messages->SaveHistoryMessage(message.contact, 1, message.time.GetUnixTime(), message.text);
    if (item) {
        item->unsaved = !stored;
        PostChatItem(message.contact, item);
    }
}

void CContactListCtrl::OnMessageReceived(int, CEventArg* second)
{
    if (!second)
        return;
    MessageRecord message = static_cast<CMessageEventArg*>(second)->GetMessage();
    int contact = message.contact;
    if (message.kind == MessageRecord::KindAnswered) {
        OnRequestAnswered(contact, message.image);
        return;
    }
    if (message.kind == 2) {
        auto* item = new (std::nothrow) ChatMessageItem{};
        if (item) {
            item->kind = 2;
            item->messageId = message.messageId;
            item->imageId = message.image;
            item->sender = message.text;
            item->timeText = message.secondText;
            PostChatItem(contact, item);
        }
        return;
    }
    int image = message.image != -1 ? message.image : (message.kind == 1 ? 25 : 22);
    {
        const ContactPlace place = PlaceOf(contact);
        CJuxLock lock(m_lock);
        CCLAccountItem* a = nullptr;
        CCLGroupItem* g = nullptr;
        CCLContactItem* c = nullptr;
        // A stranger dropped by the cap takes no more messages.
        if (!FindContactItem(place, contact, a, g, c) || m_dropping.count(contact))
            return;
    }
    IMessageWindow* messages = m_deps.messages;
    bool hasChat = messages && messages->HasChat(contact);
    bool seen = hasChat && messages->IsInFront() && messages->GetCurrentContact() == contact;
    // While the message window is on screen a new chat opens behind the
    // current one, its tab blinking. The history is written before anything
    // shows the message: a new tab then does not show it twice, and a
    // program killed at any moment has every message it showed.
    bool background = !hasChat && messages && messages->IsShown();
    // While the chat is closed no message passes one that an earlier write
    // left out: the history keeps them in the order they came.
    const bool stored = messages && (hasChat || SaveUnwrittenHistory(contact)) &&
                        messages->SaveHistoryMessage(contact, 0, message.time.GetUnixTime(), message.text);
    if (!seen) {
        PendingEntry entry;
        entry.serial = g_serial.fetch_add(1);
        entry.account = static_cast<int>(m_deps.list ? m_deps.list->GetContactAccount(contact) : 0);
        entry.group = m_deps.list ? m_deps.list->GetContactGroup(contact) : 0;
        entry.contact = contact;
        entry.kind = message.kind;
        entry.image = image;
        entry.time = message.time;
        entry.text = message.text;
        entry.postedToTab = hasChat ? 1 : 0;
        entry.stored = stored ? 1 : 0;
        {
            CJuxLock lock(m_lock);
            m_pending.Add(entry);
        }
        if (m_deps.alerts)
            m_deps.alerts->NotifyMessage(entry.serial, image, contact, message.text);
    }
    if (hasChat) {
        auto* item = new (std::nothrow) ChatMessageItem{};
        if (item) {
            item->kind = 0;
            item->messageId = message.messageId;
            item->imageId = image;
            item->sender = Alias(contact);
            item->timeText = CJuxString(u"(") + message.time.GetShortDateString() + CJuxString(u")");
            item->text = message.text;
            item->unsaved = !stored;
            PostChatItem(contact, item);
        }
    }
    if (background) {
        auto* open = new (std::nothrow) ChatMessageItem{};
        if (open) {
            open->kind = -5;  // open the chat behind the current one
            PostChatItem(contact, open);
        }
    }
    if (!seen) {
        const ContactPlace place = PlaceOf(contact);
        CJuxLock lock(m_lock);
        CCLAccountItem* a = nullptr;
        CCLGroupItem* g = nullptr;
        CCLContactItem* c = nullptr;
        if (FindContactItem(place, contact, a, g, c) && g->RemoveChild(c)) {
            c->unread = 1;
            g->InsertChild(c);
            c->SetVisible(true);
            g->SetVisible(true);
        }
        CCLStatusGroupItem* s = nullptr;
        if (FindSimpleContactItem(contact, s, c) && s->RemoveChild(c)) {
            c->unread = 1;
            CCLStatusGroupItem* target = FindStatusGroup(
                s->index == CCLStatusGroupItem::NotInList ? CCLStatusGroupItem::NotInList : CCLStatusGroupItem::Online);
            if (target)
                target->InsertChild(c);
        }
    }
    if (m_deps.alerts)
        m_deps.alerts->PlaySound(2);
    if (!seen)
        Refresh(true);
}
