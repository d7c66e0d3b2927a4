/*
 * Asks for the login key by packing the account name as UTF-8 in TLV 0x0001 of SNAC 0x0017/0x0006.
 */
#include "CSnacAuthKeyRequest.h"

#include "CPacketWriter.h"
#include "VupText.h"

CSnacAuthKeyRequest::CSnacAuthKeyRequest(WORD sequence, DWORD requestId, const CJuxString& accountName)
    : CSnacPacket(sequence, 0, 0x0017, 0x0006, 0, requestId), m_accountName(accountName)
{
}

int CSnacAuthKeyRequest::Pack(BYTE* buffer)
{
    CPacketWriter w;
    w.Tlv(0x0001, VupText::Encode(m_accountName, VupText::CodePageUtf8));
    return PackCommand(buffer, w);
}
