/*
 * Holds one capability as a fixed-size GUID with an id and a description, and compares it by its
 * leading bytes.
 */
#include "Capability.h"

#include <cstring>

Capability::Capability()
{
    std::memset(m_guid, 0, GuidSize);
}

// A null guid is accepted and gives an all-zero one.
Capability::Capability(const BYTE* guid, const CJuxString& id, const CJuxString& description)
    : m_id(id), m_description(description)
{
    if (guid)
        std::memcpy(m_guid, guid, GuidSize);
    else
        std::memset(m_guid, 0, GuidSize);
}

Capability::Capability(const Capability& other) : m_id(other.m_id), m_description(other.m_description)
{
    std::memcpy(m_guid, other.m_guid, GuidSize);
}

Capability& Capability::operator=(const Capability& other)
{
    if (this != &other) {
        std::memcpy(m_guid, other.m_guid, GuidSize);
        m_id = other.m_id;
        m_description = other.m_description;
    }
    return *this;
}

Capability::~Capability() = default;

bool Capability::MatchesPrefix(const BYTE* guid, int count) const
{
    if (!guid || count < 1)
        return false;
    // Larger counts are cut to the GUID size, so memcmp stays inside m_guid. A count of 4 compares
    // only the first four bytes; 0 or less never matches.
    if (count > GuidSize)
        count = GuidSize;
    return std::memcmp(m_guid, guid, static_cast<size_t>(count)) == 0;
}
