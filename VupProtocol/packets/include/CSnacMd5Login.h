// 17/02: the MD5 login. The password never enters the packet: TLV 0x25 holds
// MD5(key, MD5(password), client text).
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

class CSnacAuthKeyReply;

class CSnacMd5Login : public CSnacPacket {
public:
    static constexpr int DigestSize = 16;

    // keyReply must live until Pack has run.
    CSnacMd5Login(WORD sequence, DWORD requestId, const CJuxString& accountName, const CSnacAuthKeyReply* keyReply,
                  const BYTE passwordDigest[DigestSize]);
    int Pack(BYTE* buffer) override;
    int Unpack(const BYTE* data, int length) override { return NoUnpack(data, length); }

    // The 16 bytes of TLV 0x25.
    static void LoginHash(const BYTE* key, int keyLength, const BYTE passwordDigest[DigestSize], BYTE out[DigestSize]);

private:
    CJuxString m_accountName;
    const CSnacAuthKeyReply* m_keyReply;
    BYTE m_digest[DigestSize];
};
