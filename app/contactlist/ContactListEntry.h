// The entries of the contact-list model. Heap objects owned by the model;
// nobody outside the service holds their addresses.
#pragma once

#include <map>

#include "CPropertyBag.h"

struct ContactEntry;

struct ListEntry {
    explicit ListEntry(int entryId) : id(entryId) {}
    virtual ~ListEntry() = default;
    ListEntry(const ListEntry&) = delete;
    ListEntry& operator=(const ListEntry&) = delete;

    // Contact ids have bit 31 set.
    bool IsContact() const { return id < 0; }

    int id;
    CPropertyBag properties;
};

struct ContactEntry : ListEntry {
    using ListEntry::ListEntry;

    // The group that holds the contact; 0 at the top level and when not in the list.
    int group = 0;
    // A stranger let through while the bot was off, not yet taken into a
    // group: a flood of them may drop the oldest (the list control's cap).
    bool stranger = false;
};

struct GroupEntry : ListEntry {
    using ListEntry::ListEntry;

    // Members by id, compared unsigned.
    std::map<unsigned, ContactEntry*> members;
};
