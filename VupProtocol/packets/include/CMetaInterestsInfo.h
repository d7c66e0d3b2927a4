// User-info reply 0x00F0: up to four interests, each a category and a text.
#pragma once

#include "CJuxString.h"
#include "CMetaInfoReply.h"

class CMetaInterestsInfo : public CMetaInfoReply {
public:
    static constexpr int MaxInterests = 4;
    struct Interest {
        WORD category = 0;
        CJuxString text;
    };

    int Unpack(const BYTE* data, int length) override;
    int IsSuccess() const override { return m_failed ? 0 : 1; }
    int GetCount() const { return m_count; }
    // Entries past the count have category 0 and an empty text.
    const Interest& GetInterest(int index) const { return m_interests[index < 0 || index >= MaxInterests ? 0 : index]; }

private:
    int m_count = 0;
    Interest m_interests[MaxInterests];
};
