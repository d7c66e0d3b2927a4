// Meta request for all details of one number.
#pragma once

#include "CSnacMetaRequest.h"

class CMetaFullInfoRequest : public CSnacMetaRequest {
public:
    CMetaFullInfoRequest(WORD sequence, DWORD requestId, DWORD ownerNumber, WORD metaSequence, DWORD number);
    int Pack(BYTE* buffer) override;

private:
    DWORD m_number;
};
