// 13/0A: deletes one item of the server-side list.
#pragma once

#include "CSnacListEdit.h"

class CSnacListDelete : public CSnacListEdit {
public:
    CSnacListDelete(WORD sequence, DWORD requestId, const CJuxString& name, WORD groupId, WORD itemId, WORD type,
                  const CTLVCol& data)
        : CSnacListEdit(0x000A, sequence, requestId, name, groupId, itemId, type, data)
    {
    }
};
