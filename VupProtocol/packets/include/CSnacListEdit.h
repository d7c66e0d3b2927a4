// One item of the server-side list sent as an add (13/08), an update (13/09)
// or a delete (13/0A).
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"
#include "CTLVCol.h"

class CSnacListEdit : public CSnacPacket {
public:
    // 0 when the item does not fit the frame.
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

protected:
    CSnacListEdit(WORD subtype, WORD sequence, DWORD requestId, const CJuxString& name, WORD groupId, WORD itemId,
                  WORD type, const CTLVCol& data);

    CJuxString m_name;
    WORD m_groupId;
    WORD m_itemId;
    WORD m_type;
    CTLVCol m_data;
};
