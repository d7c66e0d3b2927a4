/*
 * Builds the login command 0x0017/0x0002, which proves knowledge of the password through a hash
 * and not the password itself. Pack combines the server's key with the stored password digest in
 * LoginHash, then writes the account name, the hash and fixed client details as TLVs.
 */
#include "CSnacMd5Login.h"

#include "CMD5.h"
#include "CPacketWriter.h"
#include "CSnacAuthKeyReply.h"
#include "VupText.h"

#include <cstring>
#include <vector>

namespace {
// This text is both hashed and measured, so editing it changes each login hash.
const char kClientText[] = "AOL Instant Messenger (SM)";
const char kClientId[] = "Vup Client";
}  // namespace

// The digest is copied, but keyReply is kept as a pointer and must stay alive until Pack has run.
CSnacMd5Login::CSnacMd5Login(WORD sequence, DWORD requestId, const CJuxString& accountName,
                             const CSnacAuthKeyReply* keyReply, const BYTE passwordDigest[DigestSize])
    : CSnacPacket(sequence, 0, 0x0017, 0x0002, 0, requestId), m_accountName(accountName), m_keyReply(keyReply)
{
    std::memcpy(m_digest, passwordDigest, DigestSize);
}

void CSnacMd5Login::LoginHash(const BYTE* key, int keyLength, const BYTE passwordDigest[DigestSize],
                              BYTE out[DigestSize])
{
    const size_t textLength = sizeof(kClientText) - 1;
    // The hash input is key, digest and client text in that order, without the text's terminator;
    // a 10-byte key gives 10 + DigestSize + 26 bytes.
    std::vector<BYTE> block(static_cast<size_t>(keyLength) + DigestSize + textLength);
    if (keyLength > 0)
        std::memcpy(block.data(), key, static_cast<size_t>(keyLength));
    std::memcpy(block.data() + keyLength, passwordDigest, DigestSize);
    std::memcpy(block.data() + keyLength + DigestSize, kClientText, textLength);
    CMD5::Hash(block.data(), static_cast<unsigned>(block.size()), out);
}

int CSnacMd5Login::Pack(BYTE* buffer)
{
    BYTE hash[DigestSize];
    // Without a key reply the key part is empty, and only digest and text are hashed.
    LoginHash(m_keyReply ? m_keyReply->GetKey() : nullptr, m_keyReply ? m_keyReply->GetKeyLength() : 0, m_digest,
              hash);

    CPacketWriter w;
    w.Tlv(0x0001, VupText::Encode(m_accountName, VupText::CodePageUtf8));
    w.Tlv(0x0025, hash, DigestSize);
    w.Tlv(0x004C, nullptr, 0);
    w.Tlv(0x0003, kClientId, sizeof(kClientId) - 1);
    const struct {
        WORD type;
        WORD value;
    } numbers[] = {{0x0016, 0x010A}, {0x0017, 6}, {0x0018, 5}, {0x0019, 0}, {0x001A, 0x0068}};
    // Each entry becomes a TLV with a 2-byte value: type, length 2, number.
    for (const auto& n : numbers) {
        w.U16(n.type);
        w.U16(2);
        w.U16(n.value);
    }
    w.U16(0x0014);
    w.U16(4);
    w.U32(0x00007535);
    w.Tlv(0x0015, nullptr, 0);
    w.Tlv(0x000F, "en", 2);
    w.Tlv(0x000E, "us", 2);
    return PackCommand(buffer, w);
}
