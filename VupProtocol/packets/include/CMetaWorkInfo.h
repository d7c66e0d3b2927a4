// User-info reply 0x00D2: work address, company and occupation.
#pragma once

#include "CJuxString.h"
#include "CMetaInfoReply.h"

// Collects the job-related details of one reply in a Fields value that Unpack fills.
class CMetaWorkInfo : public CMetaInfoReply {
public:
    struct Fields {
        CJuxString city, state, phone, fax, address, zip;
        WORD country = 0;
        CJuxString company, department, position;
        WORD occupation = 0;
        CJuxString webPage;
    };

    int Unpack(const BYTE* data, int length) override;
    // Replaces the base's constant 1, so a result byte other than 0x0A reads as 0.
    int IsSuccess() const override { return m_failed ? 0 : 1; }
    const Fields& GetFields() const { return m_fields; }

private:
    Fields m_fields;
};
