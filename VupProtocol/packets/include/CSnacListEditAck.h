// 13/0E: the server's result for one list edit, matched to it by request id.
#pragma once

#include "CJuxString.h"
#include "CSnacPacket.h"

class CSnacListEditAck : public CSnacPacket {
public:
    static constexpr WORD Ok = 0x0000;
    static constexpr WORD NotFound = 0x0002;
    static constexpr WORD AlreadyExists = 0x0003;
    static constexpr WORD InvalidItem = 0x000A;
    static constexpr WORD LimitReached = 0x000C;
    static constexpr WORD VupToAimList = 0x000D;
    static constexpr WORD AuthorizationRequired = 0x000E;

    CSnacListEditAck() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    // h + 2; 0 when the result code is missing.
    int Unpack(const BYTE* data, int length) override;

    WORD GetResult() const { return m_result; }
    // The warning shown for the result; empty for success.
    CJuxString GetResultText() const;

private:
    WORD m_result = 0;
};
