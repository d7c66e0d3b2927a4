// Meta search by e-mail address.
#pragma once

#include "CJuxString.h"
#include "CSnacMetaRequest.h"

class CMetaSearchByEmail : public CSnacMetaRequest {
public:
    CMetaSearchByEmail(WORD sequence, DWORD requestId, DWORD ownerNumber, WORD metaSequence, const CJuxString& email);
    // 0 when the address is too long for its length fields.
    int Pack(BYTE* buffer) override;

private:
    CJuxString m_email;
};
