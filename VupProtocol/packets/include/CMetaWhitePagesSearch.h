// Meta search by any of the white-pages criteria; only the criteria that are
// set are sent, online-only always.
#pragma once

#include "CSnacMetaRequest.h"

struct SearchCriteria;

class CMetaWhitePagesSearch : public CSnacMetaRequest {
public:
    // criteria must live until Pack has run.
    CMetaWhitePagesSearch(WORD sequence, DWORD requestId, DWORD ownerNumber, WORD metaSequence,
                          const SearchCriteria* criteria);
    // 0 when a text is too long for its length fields.
    int Pack(BYTE* buffer) override;

private:
    const SearchCriteria* m_criteria;
};
