// User-info reply 0x00C8: names, e-mail, home address and flags.
#pragma once

#include "CJuxString.h"
#include "CMetaInfoReply.h"

class CMetaBasicInfo : public CMetaInfoReply {
public:
    struct Fields {
        CJuxString nickname, firstName, lastName, email, homeCity, homeState, homePhone, homeFax, homeAddress,
            cellPhone, homeZip;
        WORD homeCountry = 0;
        BYTE gmtOffset = 0, authorization = 0, webAware = 0, directConnection = 0, publishEmail = 0;
    };

    // 0 when any field runs past the reply; nothing is kept then.
    int Unpack(const BYTE* data, int length) override;
    int IsSuccess() const override { return m_failed ? 0 : 1; }
    const Fields& GetFields() const { return m_fields; }

private:
    Fields m_fields;
};
