// User-info reply 0x00DC: age, gender, birthday, languages, origin.
#pragma once

#include "CJuxString.h"
#include "CMetaInfoReply.h"

// Holds the personal details of one user-info reply: Unpack fills a single Fields value, which
// GetFields then exposes by reference.
class CMetaMoreInfo : public CMetaInfoReply {
public:
    struct Fields {
        WORD age = 0;
        BYTE gender = 0;
        CJuxString homepage;
        WORD birthYear = 0;
        BYTE birthMonth = 0, birthDay = 0;
        BYTE language1 = 0, language2 = 0, language3 = 0;
        CJuxString city, state;
        WORD country = 0;
        BYTE maritalStatus = 0;
        CJuxString localizationId, localizationEmail;
    };

    int Unpack(const BYTE* data, int length) override;
    // Also 1 before any Unpack, because m_failed starts false, so it means something only after a
    // parse.
    int IsSuccess() const override { return m_failed ? 0 : 1; }
    const Fields& GetFields() const { return m_fields; }

private:
    Fields m_fields;
};
