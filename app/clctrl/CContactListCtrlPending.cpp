// Pending (unread) messages and the chat items handed to the message window.
#include <algorithm>

#include "CContactList.h"
#include "CContactListCtrl.h"
#include "IClAlerts.h"
#include "IMessageWindow.h"

int CContactListCtrl::GetPendingImage(int contact)
{
    CJuxLock lock(m_lock);
    return m_pending.UnreadImage(contact);
}

bool CContactListCtrl::HasUnreadInGroup(int group)
{
    CJuxLock lock(m_lock);
    return m_pending.HasUnreadInGroup(group);
}

bool CContactListCtrl::HasUnreadForAccount(int account)
{
    CJuxLock lock(m_lock);
    return m_pending.HasUnreadForAccount(account);
}

bool CContactListCtrl::HasAnyUnread()
{
    CJuxLock lock(m_lock);
    return m_pending.HasAnyUnread();
}

std::vector<PendingEntry> CContactListCtrl::GetPending()
{
    CJuxLock lock(m_lock);
    return m_pending.Whole();
}

int CContactListCtrl::GetPendingCount(int contact)
{
    CJuxLock lock(m_lock);
    return m_pending.Count(contact);
}

int CContactListCtrl::GetUnreadCount(int contact)
{
    CJuxLock lock(m_lock);
    return m_pending.UnreadCount(contact);
}

void CContactListCtrl::DropPendingOf(int contact, int account)
{
    std::vector<int> dropped;
    {
        CJuxLock lock(m_lock);
        dropped = m_pending.RemoveOf(contact, account);
    }
    if (m_deps.alerts) {
        for (int gone : dropped)
            m_deps.alerts->RemoveContact(gone);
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

bool CContactListCtrl::SaveUnwrittenHistory(int contact)
{
    IMessageWindow* messages = m_deps.messages;
    std::vector<PendingEntry> unwritten;
    {
        CJuxLock lock(m_lock);
        unwritten = m_pending.Unwritten(contact, true);
    }
    if (unwritten.empty())
        return true;
    // The oldest first: while it fails, the rest are not tried.
    if (!messages || !messages->SaveHistoryMessage(contact, 0, unwritten[0].time.GetUnixTime(), unwritten[0].text))
        return false;
    {
        CJuxLock lock(m_lock);
        m_pending.Stored(contact, {unwritten[0].serial});
        unwritten = m_pending.Unwritten(contact, false);
    }
    std::vector<int> stored;
    for (const PendingEntry& entry : unwritten) {
        if (!messages->SaveHistoryMessage(contact, 0, entry.time.GetUnixTime(), entry.text))
            break;
        stored.push_back(entry.serial);
    }
    CJuxLock lock(m_lock);
    m_pending.Stored(contact, stored);
    return stored.size() == unwritten.size();
}

int CContactListCtrl::MarkRead(int contact)
{
    // A stranger the user has seen is no longer dropped by the cap.
    if (m_deps.list)
        m_deps.list->KeepStranger(contact);
    int removed = 0;
    {
        CJuxLock lock(m_lock);
        removed = m_pending.Remove(contact);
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
    IMessageWindow* messages = m_deps.messages;
    if (!messages)
        return;
    // From here on the tab shows them: opening it again adds none twice.
    CPendingMessages::ForChat waiting;
    {
        CJuxLock lock(m_lock);
        waiting = m_pending.TakeForChat(contact);
    }
    // Those in the history come from there; the others follow as items,
    // after the newest of those the history lost, as far as they are kept.
    const int shown = background ? messages->OpenChatInBackground(contact, waiting.stored)
                                 : messages->OpenChat(contact, waiting.stored);
    const size_t lost = std::min(waiting.storedWhole.size(), static_cast<size_t>(std::max(waiting.stored - shown, 0)));
    std::vector<PendingEntry> items(waiting.storedWhole.end() - static_cast<std::ptrdiff_t>(lost), waiting.storedWhole.end());
    items.insert(items.end(), waiting.items.begin(), waiting.items.end());
    CJuxString alias = Alias(contact);
    for (const PendingEntry& entry : items) {
        ChatMessageItem item{};
        item.kind = 0;
        item.imageId = entry.image;
        item.sender = alias;
        item.timeText = CJuxString(u"(") + entry.time.GetShortDateString() + CJuxString(u")");
        item.text = entry.text;
        item.unsaved = true;
        messages->AddChatItem(contact, item);
    }
}

void CContactListCtrl::OnRequestAnswered(int contact, int image)
{
    bool changed = false;
    {
        CJuxLock lock(m_lock);
        changed = m_pending.MarkReadWithImage(contact, image);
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
        contact = m_pending.ContactOf(serial);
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
        m_pending.MarkRead(serial);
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
            // Hidden meanwhile: the messages wait in the list as they would
            // have, and nothing comes forward.
            if (!messages->HasChat(contact) && messages->IsShown())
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
