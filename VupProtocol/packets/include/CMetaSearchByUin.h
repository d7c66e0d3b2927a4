// Meta search for one number.
#pragma once

#include "CSnacMetaRequest.h"

// Carries the number to look up from the constructor to Pack, which writes the request.
class CMetaSearchByUin : public CSnacMetaRequest {
public:
    CMetaSearchByUin(WORD sequence, DWORD requestId, DWORD ownerNumber, WORD metaSequence, DWORD number);
    int Pack(BYTE* buffer) override;

private:
    DWORD m_number;
};
