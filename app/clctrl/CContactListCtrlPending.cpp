// Pending (unread) messages and the chat items handed to the message window.
#include "CContactList.h"
#include "CContactListCtrl.h"
#include "IClAlerts.h"
#include "IMessageWindow.h"

namespace {

// The mark of a contact's first unread message.
int ImageOf(const PendingEntry& entry)
{
    if (entry.image != -1)
        return entry.image;
    return entry.kind == 0 ? 22 : (entry.kind == 1 ? 25 : -1);
}

}  // namespace

int CContactListCtrl::GetPendingImage(int contact)
{
    CJuxLock lock(m_lock);
    for (const PendingEntry& entry : m_pending) {
        if (entry.contact == contact && !entry.read)
            return ImageOf(entry);
    }
    return -1;
}

std::unordered_set<int> CContactListCtrl::ContactsWithPendingImage()
{
    std::unordered_set<int> seen;
    std::unordered_set<int> marked;
    CJuxLock lock(m_lock);
    for (const PendingEntry& entry : m_pending) {
        if (!entry.read && seen.insert(entry.contact).second && ImageOf(entry) != -1)
            marked.insert(entry.contact);
    }
    return marked;
}

bool CContactListCtrl::HasUnreadInGroup(int group)
{
    CJuxLock lock(m_lock);
    for (const PendingEntry& entry : m_pending) {
        if (!entry.read && entry.group == group)
            return true;
    }
    return false;
}

bool CContactListCtrl::HasUnreadForAccount(int account)
{
    CJuxLock lock(m_lock);
    for (const PendingEntry& entry : m_pending) {
        if (!entry.read && entry.account == account)
            return true;
    }
    return false;
}

bool CContactListCtrl::HasAnyUnread()
{
    CJuxLock lock(m_lock);
    for (const PendingEntry& entry : m_pending) {
        if (!entry.read)
            return true;
    }
    return false;
}

std::vector<PendingEntry> CContactListCtrl::GetPending()
{
    CJuxLock lock(m_lock);
    return m_pending;
}

void CContactListCtrl::DropPendingOf(int contact, int account)
{
    std::vector<int> dropped;
    {
        CJuxLock lock(m_lock);
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if ((contact && it->contact == contact) || (account && it->account == account)) {
                dropped.push_back(it->contact);
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (m_deps.alerts) {
        for (size_t i = 0; i < dropped.size(); ++i) {
            if (i == 0 || dropped[i] != dropped[i - 1])
                m_deps.alerts->RemoveContact(dropped[i]);
        }
    }
}

void CContactListCtrl::SweepLeaving()
{
    // The service frees a deleted contact right after its "Contact delete";
    // a contact it still knows a moment later was moved.
    constexpr DWORD kSettleMs = 200;
    constexpr DWORD kGiveUpMs = 10000;
    std::vector<int> due;
    {
        CJuxLock lock(m_lock);
        DWORD now = GetTickCount();
        for (const auto& [contact, since] : m_leaving) {
            if (now - since >= kSettleMs)
                due.push_back(contact);
        }
    }
    for (int contact : due) {
        bool gone = m_deps.list && m_deps.list->GetContactAccount(contact) == 0;
        bool drop = false;
        {
            CJuxLock lock(m_lock);
            auto it = m_leaving.find(contact);
            if (it == m_leaving.end())
                continue;  // it came back meanwhile
            if (gone || GetTickCount() - it->second >= kGiveUpMs) {
                drop = gone;
                m_leaving.erase(it);
            }
        }
        if (drop)
            DropPendingOf(contact, 0);
    }
}

void CContactListCtrl::ApplyReadState(int contact)
{
    const ContactPlace place = PlaceOf(contact);
    CJuxLock lock(m_lock);
    CCLAccountItem* a = nullptr;
    CCLGroupItem* g = nullptr;
    CCLContactItem* c = nullptr;
    if (FindContactItem(place, contact, a, g, c) && g->RemoveChild(c)) {
        c->unread = 0;
        g->InsertChild(c);
        if (m_onlineOnly) {
            if (g->group != 0 && c->status.status == 0)
                c->SetVisible(false);
            auto* first = static_cast<CCLContactItem*>(g->firstChild);
            if (first && first->status.status == 0 && !first->unread && g->group != 0)
                g->SetVisible(false);
        }
    }
    CCLStatusGroupItem* s = nullptr;
    if (FindSimpleContactItem(contact, s, c) && s->RemoveChild(c)) {
        c->unread = 0;
        int index = s->index == CCLStatusGroupItem::NotInList ? CCLStatusGroupItem::NotInList
                    : c->status.status < 2                     ? CCLStatusGroupItem::Offline
                                                               : CCLStatusGroupItem::Online;
        if (CCLStatusGroupItem* target = FindStatusGroup(index)) {
            target->InsertChild(c);
            if (index == CCLStatusGroupItem::Offline)
                target->SetVisible(!m_onlineOnly);
        }
    }
}

bool CContactListCtrl::HasHeldHistory(int contact)
{
    CJuxLock lock(m_lock);
    for (const PendingEntry& entry : m_pending) {
        if (entry.contact == contact && entry.historyHeld)
            return true;
    }
    return false;
}

bool CContactListCtrl::SaveHeldHistory(int contact)
{
    std::vector<PendingEntry> held;
    {
        CJuxLock lock(m_lock);
        for (PendingEntry& entry : m_pending) {
            if (entry.contact == contact && entry.historyHeld) {
                entry.historyHeld = 0;
                held.push_back(entry);
            }
        }
    }
    if (m_deps.messages) {
        for (const PendingEntry& entry : held)
            m_deps.messages->SaveHistoryMessage(contact, 0, entry.time.GetUnixTime(), entry.text);
    }
    return !held.empty();
}

int CContactListCtrl::MarkRead(int contact)
{
    // The user sees them: a stranger's messages are history now.
    SaveHeldHistory(contact);
    int removed = 0;
    {
        CJuxLock lock(m_lock);
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->contact == contact) {
                it = m_pending.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
    }
    if (m_deps.alerts)
        m_deps.alerts->RemoveContact(contact);
    if (!removed)
        return 0;
    ApplyReadState(contact);
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, FALSE);
    return removed;
}

void CContactListCtrl::OpenChatWithPending(int contact, bool background)
{
    std::vector<PendingEntry> copies;
    {
        CJuxLock lock(m_lock);
        for (const PendingEntry& entry : m_pending) {
            if (entry.contact == contact)
                copies.push_back(entry);
        }
    }
    IMessageWindow* messages = m_deps.messages;
    if (!messages)
        return;
    // The window leaves out of the history it shows the newest records that
    // follow as items: those already written.
    if (!background && SaveHeldHistory(contact)) {
        for (PendingEntry& copy : copies)
            copy.historyHeld = 0;
    }
    int inHistory = 0;
    for (const PendingEntry& copy : copies)
        inHistory += copy.historyHeld ? 0 : 1;
    if (background)
        messages->OpenChatInBackground(contact, inHistory);
    else
        messages->OpenChat(contact, inHistory);
    CJuxString alias = Alias(contact);
    for (const PendingEntry& entry : copies) {
        if (entry.postedToTab)
            continue;
        ChatMessageItem item{};
        item.kind = 0;
        item.imageId = entry.image;
        item.sender = alias;
        item.timeText = CJuxString(u"(") + entry.time.GetShortDateString() + CJuxString(u")");
        item.text = entry.text;
        messages->AddChatItem(contact, item);
    }
    // The tab shows them now: opening it again must not add them twice.
    CJuxLock lock(m_lock);
    for (PendingEntry& entry : m_pending) {
        for (const PendingEntry& shown : copies)
            entry.postedToTab = entry.postedToTab || entry.serial == shown.serial;
    }
}

void CContactListCtrl::OnRequestAnswered(int contact, int image)
{
    bool changed = false;
    {
        CJuxLock lock(m_lock);
        for (PendingEntry& entry : m_pending) {
            if (entry.contact == contact && entry.image == image && !entry.read) {
                entry.read = 1;
                changed = true;
            }
        }
    }
    if (!changed || GetPendingImage(contact) != -1)
        return;
    // Nothing unread is left: the tab stops blinking, the reminder goes and
    // the list shows the contact's status again.
    auto* item = new (std::nothrow) ChatMessageItem{};
    if (item) {
        item->kind = -6;
        PostChatItem(contact, item);
    }
    if (m_deps.alerts)
        m_deps.alerts->RemoveContact(contact);
    ApplyReadState(contact);
    Refresh(true);
}

void CContactListCtrl::OnNotificationAction(int serial, bool open)
{
    int contact = 0;
    {
        CJuxLock lock(m_lock);
        for (const PendingEntry& entry : m_pending) {
            if (entry.serial == serial)
                contact = entry.contact;
        }
    }
    if (!contact)
        return;
    if (open) {
        OpenChatWithPending(contact);
        return;
    }
    if (m_deps.messages)
        m_deps.messages->UpdateChat(contact, false, true);
    {
        CJuxLock lock(m_lock);
        for (PendingEntry& entry : m_pending) {
            if (entry.serial == serial)
                entry.read = 1;
        }
    }
    if (GetPendingImage(contact) != -1)
        return;
    ApplyReadState(contact);
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, FALSE);
}

void CContactListCtrl::OnChatItem(int contact, ChatMessageItem* item)
{
    if (!item)
        return;
    IMessageWindow* messages = m_deps.messages;
    if (messages) {
        switch (item->kind) {
        case -1:
            messages->SetMessageAck(contact, item->messageId, 24);
            break;
        case -2:
            messages->UpdateChat(contact, false, false);
            break;
        case -3:
            if (messages->HasChat(contact))
                messages->CloseChat(contact);
            break;
        case -4:
            messages->UpdateChat(contact, true, false);
            break;
        case -5:
            if (!messages->HasChat(contact))
                OpenChatWithPending(contact, true);
            break;
        case -6:
            messages->UpdateChat(contact, false, true);
            break;
        case 2:
            OpenChatWithPending(contact);
            messages->AddChatItem(contact, *item);
            break;
        default:
            messages->AddChatItem(contact, *item);
            break;
        }
    }
    delete item;
}
