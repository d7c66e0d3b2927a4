// Meta request that saves the account's own details: the changed fields as
// TLVs with little-endian type and length.
#pragma once

#include "CSnacMetaRequest.h"
#include "CTLVCol.h"

class CMetaSaveInfo : public CSnacMetaRequest {
public:
    CMetaSaveInfo(WORD sequence, DWORD requestId, DWORD ownerNumber, WORD metaSequence, const CTLVCol& fields);
    int Pack(BYTE* buffer) override;

private:
    CTLVCol m_fields;
};
