// A search result (reply type 0x07DA, subtype 0x01A4, or 0x01AE for the last
// one).
#pragma once

#include "CSnacMetaReply.h"
#include "FoundUser.h"

class CMetaSearchResult : public CSnacMetaReply {
public:
    CMetaSearchResult() = default;
    // 0 for another subtype, an unknown result or a record cut short.
    int Unpack(const BYTE* data, int length) override;

    const FoundUser& GetUser() const { return m_user; }
    bool IsLast() const { return m_last; }

private:
    FoundUser m_user;
    bool m_last = false;
};
