/*
 * Packs one list-edit command of family 0x0013, with the subtype taken from the caller: a
 * length-prefixed UTF-8 name, three ids and a length-prefixed TLV block.
 */
#include "CSnacListEdit.h"

#include "CPacketWriter.h"
#include "VupText.h"

CSnacListEdit::CSnacListEdit(WORD subtype, WORD sequence, DWORD requestId, const CJuxString& name, WORD groupId,
                             WORD itemId, WORD type, const CTLVCol& data)
    : CSnacPacket(sequence, 0, 0x0013, subtype, 0, requestId), m_name(name), m_groupId(groupId), m_itemId(itemId),
      m_type(type), m_data(data)
{
    // 20 is the 10-byte SNAC header plus five 16-bit fields, so a 4-byte name with 8 bytes of TLVs
    // gives 32.
    m_dataLength = static_cast<WORD>(20 + VupText::Encode(name, VupText::CodePageUtf8).size() + data.GetDataLength());
}

int CSnacListEdit::Pack(BYTE* buffer)
{
    const std::string name = VupText::Encode(m_name, VupText::CodePageUtf8);
    const int itemData = m_data.GetDataLength();
    // Both sizes go into 16-bit fields; a larger one returns 0 with buffer untouched.
    if (name.size() > 0xFFFF || itemData > 0xFFFF)
        return 0;
    CPacketWriter w;
    w.U16(static_cast<WORD>(name.size()));
    w.Bytes(name);
    w.U16(m_groupId);
    w.U16(m_itemId);
    w.U16(m_type);
    w.U16(static_cast<WORD>(itemData));
    w.TlvCol(m_data);
    return PackCommand(buffer, w);
}
