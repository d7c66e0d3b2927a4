// The plug-in's one table of known capabilities, ordered by GUID bytes.
// Built once before any account exists and only read afterwards, from any
// thread, without a lock.
#pragma once

#include "Capability.h"
#include "CapabilityList.h"

#include <vector>

class CapabilityMap {
public:
    CapabilityMap();
    ~CapabilityMap();
    CapabilityMap(const CapabilityMap&) = delete;
    CapabilityMap& operator=(const CapabilityMap&) = delete;

    // The plug-in-wide instance.
    static const CapabilityMap& Shared();

    // The row with exactly these 16 bytes, or null.
    const Capability* Find(const BYTE* guid) const;
    // The row with exactly this id name (case-sensitive), or null.
    const Capability* FindById(const CJuxString& id) const;
    const Capability* FindById(const char* id) const;
    // True when the named row exists and some element of the list shares its
    // first count bytes (1 to 16).
    bool HasCapability(const CapabilityList& list, const CJuxString& id, int count) const;
    bool HasCapability(const CapabilityList& list, const char* id, int count) const;

    int Count() const { return static_cast<int>(m_rows.size()); }

    // A contact's list from the GUIDs of a TLV 0x000D value (16 bytes each)
    // and the short forms of a TLV 0x0019 value (2 bytes each).
    CapabilityList Collect(const BYTE* guids, int guidBytes, const BYTE* shortCaps, int shortBytes) const;

private:
    void Insert(const Capability& row);

    std::vector<Capability> m_rows;  // sorted by GUID bytes
};
