#include "CPendingMessages.h"

#include <algorithm>
#include <iterator>

namespace {

// The mark of an unread message.
int ImageOf(int image, int kind)
{
    if (image != -1)
        return image;
    return kind == 0 ? 22 : (kind == 1 ? 25 : -1);
}

}  // namespace

int CPendingMessages::Contact::Unread() const
{
    int unread = 0;
    for (const Run& run : foldedUnread)
        unread += run.count;
    for (const PendingEntry& entry : whole)
        unread += entry.read ? 0 : 1;
    return unread;
}

// The oldest message kept whole joins the folded ones.
void CPendingMessages::Contact::Fold()
{
    PendingEntry& entry = whole.front();
    ++folded;
    if (!foldedSerials.empty() && foldedSerials.back().last + 1 == entry.serial)
        foldedSerials.back().last = entry.serial;
    else
        foldedSerials.push_back(SerialSpan{entry.serial, entry.serial});
    if (foldedSerials.size() > MaxSerialSpans) {
        // The oldest half become one span, which may hold others' serials too.
        const size_t joined = MaxSerialSpans / 2;
        foldedSerials.front().last = foldedSerials[joined].last;
        foldedSerials.erase(foldedSerials.begin() + 1, foldedSerials.begin() + static_cast<std::ptrdiff_t>(joined) + 1);
        foldedCoarse = true;
    }
    if (!entry.read) {
        if (!foldedUnread.empty() && foldedUnread.back().image == entry.image && foldedUnread.back().kind == entry.kind)
            ++foldedUnread.back().count;
        else
            foldedUnread.push_back(Run{entry.image, entry.kind, 1});
    }
    if (!entry.stored && !entry.postedToTab)
        texts.push_back(Text{entry.serial, entry.kind, entry.image, entry.time, std::move(entry.text)});
    whole.erase(whole.begin());
}

bool CPendingMessages::Contact::HasFolded(int serial, bool coarse) const
{
    if (foldedSerials.empty())
        return false;
    if (coarse)
        return foldedCoarse && serial >= foldedSerials.front().first && serial <= foldedSerials.front().last;
    auto after = std::upper_bound(foldedSerials.begin(), foldedSerials.end(), serial,
                                  [](int s, const SerialSpan& span) { return s < span.first; });
    if (after == foldedSerials.begin() || (foldedCoarse && after == foldedSerials.begin() + 1))
        return false;
    return serial <= std::prev(after)->last;
}

CPendingMessages::Contact* CPendingMessages::Find(int contact)
{
    for (Contact& c : m_contacts) {
        if (c.contact == contact)
            return &c;
    }
    return nullptr;
}

const CPendingMessages::Contact* CPendingMessages::Find(int contact) const
{
    return const_cast<CPendingMessages*>(this)->Find(contact);
}

void CPendingMessages::Add(const PendingEntry& entry)
{
    Contact* c = Find(entry.contact);
    if (!c) {
        m_contacts.emplace_back();
        c = &m_contacts.back();
        c->contact = entry.contact;
    }
    c->account = entry.account;
    c->group = entry.group;
    c->stored += entry.stored ? 1 : 0;
    c->whole.push_back(entry);
    while (c->whole.size() > KeptWhole)
        c->Fold();
}

int CPendingMessages::UnreadImage(int contact) const
{
    const Contact* c = Find(contact);
    if (!c)
        return -1;
    if (!c->foldedUnread.empty())
        return ImageOf(c->foldedUnread.front().image, c->foldedUnread.front().kind);
    for (const PendingEntry& entry : c->whole) {
        if (!entry.read)
            return ImageOf(entry.image, entry.kind);
    }
    return -1;
}

template <class F>
bool CPendingMessages::AnyUnread(F&& match) const
{
    for (const Contact& c : m_contacts) {
        if (match(c) && c.Unread() > 0)
            return true;
    }
    return false;
}

bool CPendingMessages::HasUnreadInGroup(int group) const
{
    return AnyUnread([group](const Contact& c) { return c.group == group; });
}

bool CPendingMessages::HasUnreadForAccount(int account) const
{
    return AnyUnread([account](const Contact& c) { return c.account == account; });
}

bool CPendingMessages::HasAnyUnread() const
{
    return AnyUnread([](const Contact&) { return true; });
}

int CPendingMessages::Count(int contact) const
{
    const Contact* c = Find(contact);
    return c ? c->folded + static_cast<int>(c->whole.size()) : 0;
}

int CPendingMessages::UnreadCount(int contact) const
{
    const Contact* c = Find(contact);
    return c ? c->Unread() : 0;
}

int CPendingMessages::Remove(int contact)
{
    const int count = Count(contact);
    m_contacts.erase(std::remove_if(m_contacts.begin(), m_contacts.end(),
                                    [contact](const Contact& c) { return c.contact == contact; }),
                     m_contacts.end());
    return count;
}

std::vector<int> CPendingMessages::RemoveOf(int contact, int account)
{
    std::vector<int> removed;
    auto gone = [&](const Contact& c) {
        if ((contact && c.contact == contact) || (account && c.account == account)) {
            removed.push_back(c.contact);
            return true;
        }
        return false;
    };
    m_contacts.erase(std::remove_if(m_contacts.begin(), m_contacts.end(), gone), m_contacts.end());
    return removed;
}

std::vector<int> CPendingMessages::ContactsInGroup(int group) const
{
    std::vector<int> contacts;
    for (const Contact& c : m_contacts) {
        if (c.group == group)
            contacts.push_back(c.contact);
    }
    return contacts;
}

bool CPendingMessages::Move(int contact, int group, int account)
{
    Contact* c = Find(contact);
    if (!c)
        return false;
    c->group = group;
    c->account = account;
    for (PendingEntry& entry : c->whole) {
        entry.group = group;
        entry.account = account;
    }
    return c->Unread() > 0;
}

int CPendingMessages::ContactOf(int serial) const
{
    for (const Contact& c : m_contacts) {
        for (const PendingEntry& entry : c.whole) {
            if (entry.serial == serial)
                return c.contact;
        }
    }
    // A joined span may hold other contacts' serials: asked last.
    for (bool coarse : {false, true}) {
        for (const Contact& c : m_contacts) {
            if (c.HasFolded(serial, coarse))
                return c.contact;
        }
    }
    return 0;
}

bool CPendingMessages::MarkRead(int serial)
{
    // A notice stands for its contact's messages up to its own: newer ones
    // join a notice while it waits, and older ones are folded.
    for (Contact& c : m_contacts) {
        for (PendingEntry& entry : c.whole) {
            if (entry.serial != serial)
                continue;
            bool changed = !c.foldedUnread.empty();
            c.foldedUnread.clear();
            for (PendingEntry& older : c.whole) {
                if (older.serial <= serial && !older.read) {
                    older.read = 1;
                    changed = true;
                }
            }
            return changed;
        }
    }
    Contact* c = Find(ContactOf(serial));
    if (!c || c->foldedUnread.empty())
        return false;
    c->foldedUnread.clear();
    return true;
}

bool CPendingMessages::MarkReadWithImage(int contact, int image)
{
    Contact* c = Find(contact);
    if (!c)
        return false;
    bool changed = false;
    for (PendingEntry& entry : c->whole) {
        if (entry.image == image && !entry.read) {
            entry.read = 1;
            changed = true;
        }
    }
    std::vector<Run> kept;
    for (const Run& run : c->foldedUnread) {
        if (run.image == image) {
            changed = true;
        } else if (!kept.empty() && kept.back().image == run.image && kept.back().kind == run.kind) {
            kept.back().count += run.count;
        } else {
            kept.push_back(run);
        }
    }
    c->foldedUnread = std::move(kept);
    return changed;
}

PendingEntry CPendingMessages::Contact::Unfold(Text& text, bool take) const
{
    PendingEntry entry;
    entry.serial = text.serial;
    entry.contact = contact;
    entry.account = account;
    entry.group = group;
    entry.kind = text.kind;
    entry.image = text.image;
    entry.time = text.time;
    entry.text = take ? std::move(text.text) : text.text;
    return entry;
}

void CPendingMessages::Stored(int contact, const std::vector<int>& serials)
{
    Contact* c = Find(contact);
    if (!c || serials.empty())
        return;
    std::vector<int> sorted(serials);
    std::sort(sorted.begin(), sorted.end());
    auto listed = [&](int serial) { return std::binary_search(sorted.begin(), sorted.end(), serial); };
    for (PendingEntry& entry : c->whole) {
        if (!entry.stored && listed(entry.serial)) {
            entry.stored = 1;
            ++c->stored;
        }
    }
    // A folded text the history has now is read from there.
    const size_t before = c->texts.size();
    c->texts.erase(std::remove_if(c->texts.begin(), c->texts.end(), [&](const Text& text) { return listed(text.serial); }),
                   c->texts.end());
    c->stored += static_cast<int>(before - c->texts.size());
}

std::vector<PendingEntry> CPendingMessages::Unwritten(int contact, bool oldestOnly)
{
    std::vector<PendingEntry> unwritten;
    Contact* c = Find(contact);
    if (!c)
        return unwritten;
    for (Text& text : c->texts) {
        unwritten.push_back(c->Unfold(text, false));
        if (oldestOnly)
            return unwritten;
    }
    for (const PendingEntry& entry : c->whole) {
        if (entry.stored || entry.postedToTab)
            continue;
        unwritten.push_back(entry);
        if (oldestOnly)
            return unwritten;
    }
    return unwritten;
}

CPendingMessages::ForChat CPendingMessages::TakeForChat(int contact)
{
    ForChat chat;
    Contact* c = Find(contact);
    if (!c)
        return chat;
    chat.stored = c->stored;
    for (Text& text : c->texts)
        chat.items.push_back(c->Unfold(text, true));
    c->texts.clear();
    c->texts.shrink_to_fit();
    for (PendingEntry& entry : c->whole) {
        if (entry.stored)
            chat.storedWhole.push_back(entry);
        else if (!entry.postedToTab)
            chat.items.push_back(entry);
        entry.postedToTab = 1;
    }
    return chat;
}

std::vector<PendingEntry> CPendingMessages::Whole() const
{
    std::vector<PendingEntry> all;
    for (const Contact& c : m_contacts)
        all.insert(all.end(), c.whole.begin(), c.whole.end());
    std::sort(all.begin(), all.end(), [](const PendingEntry& a, const PendingEntry& b) { return a.serial < b.serial; });
    return all;
}
