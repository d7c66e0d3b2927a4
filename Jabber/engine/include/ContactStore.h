// The people a Jabber account knows, one record per bare JID: roster
// contacts and strangers whose messages were let through. Each record holds
// the contact-list id, alias, roster group, subscription, a pending
// authorization request and the online resources with their statuses.
//
// Two JIDs name the same record when their parts before the first "/" are
// equal ignoring letter case (at most 255 units count).
//
// Records are indexed by their compared form and resources by name, so a
// lookup does not grow with the size of the roster or of a contact's
// resources.
//
// Threads: every operation takes the store's re-entrant lock. Records are
// created and deleted only on the account's queue thread, which may keep
// using a record after Find returns; other threads hold Lock() while they
// read or change a record.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct ResourceRecord {
    int status = 0;
    std::u16string resource;  // empty for the bare resource
    bool hasStatusText = false;
    std::u16string statusText;
    int priority = 0;  // -128 .. 127
};

struct ContactRecord {
    std::u16string jid;
    int contactId = 0;
    bool authorizationRequest = false;
    bool hasAlias = false;
    std::u16string alias;
    std::vector<ResourceRecord> resources;  // in order of arrival; changed only through the store
    ResourceRecord bare;                    // the displayed status
    int lastMessageResource = -1;
    int subscription = 0;  // 0 none, 1 to, 2 from, 3 both
    bool hasGroup = false;
    std::u16string group;
    bool stranger = false;  // made for a sender outside the roster

    // How many resources have the status (codes 0 .. 14; others count as 15).
    int ResourcesWithStatus(int status) const;

private:
    friend class ContactStore;
    static size_t StatusSlot(int status);
    // The resources' positions by name and their counts by status, made
    // with the first resource: most records never have one.
    struct ResourceBook {
        std::unordered_map<std::u16string, size_t> index;
        std::array<int, 16> counts{};
    };
    ResourceBook& Book();
    std::unique_ptr<ResourceBook> m_book;
};

class ContactStore {
public:
    // Most resources a record keeps: a new one beyond them pushes out the
    // oldest (not the one last written from).
    static constexpr size_t MaxResources = 32;
    // Most strangers' records kept: over it the oldest that keep does not
    // hold go, a quarter of the cap at a time.
    static constexpr size_t MaxStrangers = 200;

    void Init();
    void Destroy();
    void Clear();

    // 1-based position, 0 when absent.
    int IndexOf(const std::u16string& jid);
    ContactRecord* Find(const std::u16string& jid);
    ContactRecord* At(int index);
    int Count();
    // The existing record, or a new one for the JID (cut at the resource when
    // the JID has an at sign).
    ContactRecord* Add(const std::u16string& jid);
    void Remove(const std::u16string& jid);
    // Counts the stranger's record just made (marked stranger); when there
    // are too many, the oldest others for which keep is false are removed.
    void StrangerAdded(const ContactRecord* newest, const std::function<bool(const ContactRecord&)>& keep);
    // True when a new resource was added.
    bool UpdateResource(const std::u16string& jid, int status, const char16_t* statusText, int priority);
    void RemoveResource(const std::u16string& jid);
    // The resource a message to the bare JID goes to; empty when none.
    std::u16string CurrentResource(const std::u16string& jid);
    ResourceRecord* FindResource(const std::u16string& jid);
    // Sets the status of the resource the full or bare JID names.
    void SetResourceStatus(const std::u16string& jid, int status);
    // The resource named by the full JID becomes the last-message resource.
    void MarkMessageResource(const std::u16string& jid);
    void ClearResources(ContactRecord* record);
    int GetContactId(const char16_t* jid);
    // Binds the record to its contact-list contact, under the lock.
    void SetContactId(ContactRecord* record, int contactId);

    std::recursive_mutex& Lock() { return m_lock; }

    static bool SameContact(std::u16string_view a, std::u16string_view b);

private:
    static std::u16string Key(std::u16string_view jid);
    static void SetStatus(ContactRecord& record, ResourceRecord& resource, int status);
    static ResourceRecord* NamedResource(ContactRecord& record, std::u16string_view name);
    static void RemoveAt(ContactRecord& record, size_t position);

    std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<ContactRecord>> m_records;
    std::unordered_map<std::u16string, ContactRecord*> m_index;  // Key -> record
    bool m_ready = false;
    size_t m_strangerCount = 0;  // strangers' records made since the last count (an upper bound)
    size_t m_strangerTrimAt = MaxStrangers;
};
