// 17/07: the login key, a length-prefixed block of bytes.
#pragma once

#include "CSnacPacket.h"

#include <vector>

// Keeps the received key in a vector of its own.
class CSnacAuthKeyReply : public CSnacPacket {
public:
    CSnacAuthKeyReply() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    int Unpack(const BYTE* data, int length) override;

    // Use with GetKeyLength: no terminator is promised, and an empty key may give null.
    const BYTE* GetKey() const { return m_key.data(); }
    int GetKeyLength() const { return static_cast<int>(m_key.size()); }

private:
    std::vector<BYTE> m_key;
};
