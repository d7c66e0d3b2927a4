// 13/09: updates one item of the server-side list.
#pragma once

#include "CSnacListEdit.h"

// Supplies only the subtype 0x0009; the item's storage and packing come from CSnacListEdit, whose
// constructor is protected.
class CSnacListUpdate : public CSnacListEdit {
public:
    CSnacListUpdate(WORD sequence, DWORD requestId, const CJuxString& name, WORD groupId, WORD itemId, WORD type,
                  const CTLVCol& data)
        : CSnacListEdit(0x0009, sequence, requestId, name, groupId, itemId, type, data)
    {
    }
};
