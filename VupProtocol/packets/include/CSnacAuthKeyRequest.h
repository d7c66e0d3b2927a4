// 17/06: asks the login server for the key the MD5 login hashes.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

class CSnacAuthKeyRequest : public CSnacPacket {
public:
    CSnacAuthKeyRequest(WORD sequence, DWORD requestId, const CJuxString& accountName);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

private:
    CJuxString m_accountName;
};
