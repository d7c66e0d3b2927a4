// One OSCAR capability: 16 GUID bytes in wire order, an id name and a
// description. A value type.
#pragma once

#include "CJuxString.h"

#include <windows.h>

class Capability {
public:
    static constexpr int GuidSize = 16;

    Capability();
    Capability(const BYTE* guid, const CJuxString& id, const CJuxString& description);
    Capability(const Capability& other);
    Capability& operator=(const Capability& other);
    virtual ~Capability();

    CJuxString GetId() const { return m_id; }
    const CJuxString& GetDescription() const { return m_description; }
    const BYTE* GetGuid() const { return m_guid; }
    // True when the first count bytes (1 to 16) of both GUIDs agree.
    bool MatchesPrefix(const BYTE* guid, int count) const;

protected:
    BYTE m_guid[GuidSize];
    CJuxString m_id;
    CJuxString m_description;
};
