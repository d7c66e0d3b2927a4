/*
 * Keeps contacts in a vector of owned records, with a map from the lower-cased bare address to the
 * record for lookups. A record lists its named resources in a vector; its book, made on first
 * need, maps their names to positions and counts them per status. Vector, positions and counts
 * must change together, so status changes go through SetStatus and single removals through
 * RemoveAt. These helpers take no lock and rely on their caller holding it. The lock is recursive
 * because locked methods call one another. Returned pointers outlive the lock but not the removal
 * of what they point to.
 */
#include "ContactStore.h"

#include <algorithm>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Cuts to 255 units before it looks for the slash, so longer addresses that agree up to there
// count as the same contact.
std::u16string_view BarePart(std::u16string_view jid)
{
    jid = jid.substr(0, std::min<size_t>(jid.size(), 255));
    return jid.substr(0, jid.find(u'/'));
}

// Folds ASCII letters only; other letters must match exactly.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Position of the "/" that starts the resource, npos when none.
size_t ResourceSlash(std::u16string_view jid)
{
    // Starting at the "@" skips a slash in front of it; an address without "@" is searched from
    // its beginning.
    size_t at = jid.find(u'@');
    return jid.find(u'/', at == std::u16string_view::npos ? 0 : at);
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

bool ContactStore::SameContact(std::u16string_view a, std::u16string_view b)
{
    return EqualIgnoringCase(BarePart(a), BarePart(b));
}

std::u16string ContactStore::Key(std::u16string_view jid)
{
    std::u16string key(BarePart(jid));
    for (char16_t& c : key)
        c = Lower(c);
    return key;
}

size_t ContactRecord::StatusSlot(int status)
{
    // Slot 15 collects every status outside 0 to 14, so asking for the count of status 20 also
    // counts resources with status -1.
    return status >= 0 && status <= 14 ? static_cast<size_t>(status) : 15;
}

int ContactRecord::ResourcesWithStatus(int status) const
{
    return m_book ? m_book->counts[StatusSlot(status)] : 0;
}

ContactRecord::ResourceBook& ContactRecord::Book()
{
    if (!m_book)
        m_book = std::make_unique<ResourceBook>();
    return *m_book;
}

void ContactStore::SetStatus(ContactRecord& record, ResourceRecord& resource, int status)
{
    // The bare entry is not part of the counts. For a named resource the old slot is lowered
    // first, while the old status is still stored.
    if (&resource != &record.bare) {
        --record.Book().counts[ContactRecord::StatusSlot(resource.status)];
        ++record.Book().counts[ContactRecord::StatusSlot(status)];
    }
    resource.status = status;
}

ResourceRecord* ContactStore::NamedResource(ContactRecord& record, std::u16string_view name)
{
    if (!record.m_book)
        return nullptr;
    auto found = record.m_book->index.find(std::u16string(name));
    // The pointer leads into the resources vector, so adding or removing a resource can make it
    // invalid.
    return found == record.m_book->index.end() ? nullptr : &record.resources[found->second];
}

void ContactStore::Init()
{
    Guard lock(m_lock);
    m_ready = true;
}

void ContactStore::Destroy()
{
    Guard lock(m_lock);
    Clear();
    m_ready = false;
}

void ContactStore::Clear()
{
    Guard lock(m_lock);
    m_index.clear();
    m_records.clear();
    m_strangerCount = 0;
}

int ContactStore::IndexOf(const std::u16string& jid)
{
    Guard lock(m_lock);
    ContactRecord* record = Find(jid);
    if (!record)
        return 0;
    // The result is one-based so that 0 can mean "not found", while At takes zero-based positions:
    // the record At(0) gives has index 1 here.
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i].get() == record)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

ContactRecord* ContactStore::Find(const std::u16string& jid)
{
    Guard lock(m_lock);
    auto found = m_index.find(Key(jid));
    return found == m_index.end() ? nullptr : found->second;
}

ContactRecord* ContactStore::At(int index)
{
    Guard lock(m_lock);
    return index >= 0 && index < static_cast<int>(m_records.size()) ? m_records[static_cast<size_t>(index)].get()
                                                                      : nullptr;
}

int ContactStore::Count()
{
    Guard lock(m_lock);
    return static_cast<int>(m_records.size());
}

ContactRecord* ContactStore::Add(const std::u16string& jid)
{
    Guard lock(m_lock);
    // A known contact is returned unchanged, which keeps one record per key.
    if (ContactRecord* found = Find(jid))
        return found;
    auto record = std::make_unique<ContactRecord>();
    record->jid = jid;
    size_t at = jid.find(u'@');
    // Without an "@" the address is stored whole, although its key still ends at the first slash.
    if (at != std::u16string::npos) {
        size_t slash = jid.find(u'/', at);
        if (slash != std::u16string::npos)
            record->jid.resize(slash);
    }
    // The map holds a plain pointer to the record. It stays valid when the vector grows, because
    // only the owning pointers move and not the records.
    m_index.emplace(Key(jid), record.get());
    m_records.push_back(std::move(record));
    return m_records.back().get();
}

void ContactStore::StrangerAdded(const ContactRecord* newest, const std::function<bool(const ContactRecord&)>& keep)
{
    Guard lock(m_lock);
    // This running count is cheap but inexact, as Remove does not lower it; the strangers are
    // really counted only once it passes the trim mark.
    if (++m_strangerCount <= m_strangerTrimAt)
        return;
    size_t count = static_cast<size_t>(std::count_if(
        m_records.begin(), m_records.end(), [](const std::unique_ptr<ContactRecord>& r) { return r->stranger; }));
    // Trimming goes down to three quarters of the cap, so that it does not run for each new
    // stranger. With a cap of 1000 and 1001 strangers, up to 251 are dropped, oldest first.
    const size_t kept = MaxStrangers - MaxStrangers / 4;
    size_t drop = count > kept ? count - kept : 0;
    auto end = std::remove_if(m_records.begin(), m_records.end(), [&](const std::unique_ptr<ContactRecord>& r) {
        if (drop == 0 || !r->stranger || r.get() == newest || keep(*r))
            return false;
        // The key must go while the record still exists, since remove_if may overwrite the owning
        // pointer afterwards.
        m_index.erase(Key(r->jid));
        --drop;
        --count;
        return true;
    });
    m_records.erase(end, m_records.end());
    m_strangerCount = count;
    // Strangers held beyond the cap are counted again only after a quarter more.
    m_strangerTrimAt = std::max(MaxStrangers, count + MaxStrangers / 4);
}

void ContactStore::Remove(const std::u16string& jid)
{
    Guard lock(m_lock);
    int index = IndexOf(jid);
    if (!index)
        return;
    m_index.erase(Key(jid));
    m_records.erase(m_records.begin() + (index - 1));
}

// Returns true only when a resource was added; an unknown contact, an update and a bare address
// all give false. A priority given with a bare address is not stored.
bool ContactStore::UpdateResource(const std::u16string& jid, int status, const char16_t* statusText, int priority)
{
    Guard lock(m_lock);
    ContactRecord* record = Find(jid);
    if (!record)
        return false;
    size_t slash = ResourceSlash(jid);
    auto apply = [&](ResourceRecord& resource) {
        SetStatus(*record, resource, status);
        resource.hasStatusText = statusText != nullptr;
        resource.statusText = statusText ? statusText : u"";
    };
    if (slash == std::u16string::npos) {
        apply(record->bare);
        return false;
    }
    if (slash + 1 == jid.size())
        return false;
    std::u16string name = jid.substr(slash + 1);
    if (ResourceRecord* resource = NamedResource(*record, name)) {
        apply(*resource);
        resource->priority = priority;
        return false;
    }
    // New resources are appended and removal keeps their order, so the front one is the oldest.
    // Taking position 1 instead requires MaxResources to be at least 2.
    if (record->resources.size() >= MaxResources)
        RemoveAt(*record, record->lastMessageResource == 0 ? 1 : 0);  // the oldest but the one written from
    ResourceRecord added;
    added.resource = name;
    added.priority = priority;
    added.status = status;
    added.hasStatusText = statusText != nullptr;
    added.statusText = statusText ? statusText : u"";
    ContactRecord::ResourceBook& book = record->Book();
    // Counted by hand, because SetStatus would also lower the slot of a status that was never
    // counted. The index takes the size before the push, which is the new element's position.
    ++book.counts[ContactRecord::StatusSlot(status)];
    book.index.emplace(std::move(name), record->resources.size());
    record->resources.push_back(std::move(added));
    return true;
}

void ContactStore::RemoveResource(const std::u16string& jid)
{
    Guard lock(m_lock);
    ContactRecord* record = Find(jid);
    size_t slash = ResourceSlash(jid);
    if (!record || slash == std::u16string::npos || slash + 1 == jid.size())
        return;
    // Compared exactly, as updates compare.
    if (!record->m_book)
        return;
    auto found = record->m_book->index.find(jid.substr(slash + 1));
    if (found == record->m_book->index.end())
        return;
    RemoveAt(*record, found->second);
}

void ContactStore::RemoveAt(ContactRecord& record, size_t position)
{
    ContactRecord::ResourceBook& book = record.Book();
    // The name and, further down, the status are read from the element, so it is erased from the
    // vector last. Removing position 1 of 4 turns positions 2 and 3 into 1 and 2.
    book.index.erase(record.resources[position].resource);
    for (auto& [name, at] : book.index) {
        if (at > position)
            --at;
    }
    int index = static_cast<int>(position);
    // The mark follows its resource: with a mark of 3, removing position 1 makes it 2, and
    // removing position 3 clears it to -1.
    if (record.lastMessageResource == index)
        record.lastMessageResource = -1;
    else if (index < record.lastMessageResource)
        --record.lastMessageResource;
    --book.counts[ContactRecord::StatusSlot(record.resources[position].status)];
    record.resources.erase(record.resources.begin() + static_cast<long>(position));
}

void ContactStore::ClearResources(ContactRecord* record)
{
    Guard lock(m_lock);
    if (!record)
        return;
    // The book goes too, since its positions and counts describe the cleared vector. The bare
    // entry keeps its status.
    record->resources.clear();
    record->m_book.reset();
    record->lastMessageResource = -1;
}

std::u16string ContactStore::CurrentResource(const std::u16string& jid)
{
    Guard lock(m_lock);
    ContactRecord* record = Find(jid);
    if (!record || record->resources.empty())
        return std::u16string();
    const auto& resources = record->resources;
    if (resources.size() >= 2) {
        int last = record->lastMessageResource;
        // The resource last written from wins over any priority. Without one the highest priority
        // wins, the earliest on a tie: priorities 5, 8, 8 give position 1.
        if (last >= 0 && last < static_cast<int>(resources.size()))
            return resources[static_cast<size_t>(last)].resource;
        size_t best = 0;
        for (size_t i = 1; i < resources.size(); ++i) {
            if (resources[i].priority > resources[best].priority)
                best = i;
        }
        return resources[best].resource;
    }
    return resources.front().resource;
}

ResourceRecord* ContactStore::FindResource(const std::u16string& jid)
{
    Guard lock(m_lock);
    ContactRecord* record = Find(jid);
    if (!record)
        return nullptr;
    size_t slash = jid.find(u'/');
    if (slash == std::u16string::npos)
        return &record->bare;
    std::u16string_view name = std::u16string_view(jid).substr(slash + 1);
    return name.empty() ? nullptr : NamedResource(*record, name);
}

void ContactStore::SetResourceStatus(const std::u16string& jid, int status)
{
    Guard lock(m_lock);
    ContactRecord* record = Find(jid);
    // The record cannot be null inside the branch, as FindResource starts with the same lookup
    // under the same lock.
    if (ResourceRecord* resource = FindResource(jid))
        SetStatus(*record, *resource, status);
}

void ContactStore::MarkMessageResource(const std::u16string& jid)
{
    Guard lock(m_lock);
    ContactRecord* record = Find(jid);
    size_t slash = jid.find(u'/');
    if (!record || slash == std::u16string::npos || slash + 1 >= jid.size())
        return;
    if (!record->m_book)
        return;
    auto found = record->m_book->index.find(jid.substr(slash + 1));
    // An unknown resource leaves the earlier mark in place.
    if (found != record->m_book->index.end())
        record->lastMessageResource = static_cast<int>(found->second);
}

int ContactStore::GetContactId(const char16_t* jid)
{
    // Checked before Find, whose string parameter cannot be built from null.
    if (!jid)
        return 0;
    Guard lock(m_lock);
    ContactRecord* record = Find(jid);
    return record ? record->contactId : 0;
}

void ContactStore::SetContactId(ContactRecord* record, int contactId)
{
    Guard lock(m_lock);
    if (record)
        record->contactId = contactId;
}
