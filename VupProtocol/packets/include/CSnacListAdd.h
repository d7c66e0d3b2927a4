// 13/08: adds one item of the server-side list.
#pragma once

#include "CSnacListEdit.h"

class CSnacListAdd : public CSnacListEdit {
public:
    CSnacListAdd(WORD sequence, DWORD requestId, const CJuxString& name, WORD groupId, WORD itemId, WORD type,
                  const CTLVCol& data)
        : CSnacListEdit(0x0008, sequence, requestId, name, groupId, itemId, type, data)
    {
    }
};
