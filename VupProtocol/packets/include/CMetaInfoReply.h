// A user-info reply (reply type 0x07DA): its subtype tells which of the
// user-info classes parses the same frame; the result byte tells success.
#pragma once

#include "CSnacMetaReply.h"

class CMetaInfoReply : public CSnacMetaReply {
public:
    static constexpr BYTE Success = 0x0A;

    CMetaInfoReply() = default;
    // Accepts the known user-info subtypes only; h + 16.
    int Unpack(const BYTE* data, int length) override;
    virtual int IsSuccess() const { return 1; }

    WORD GetInfoSubtype() const { return m_infoSubtype; }

protected:
    // For the subclasses: the reply of the given subtype, positioned after a
    // successful result byte. Returns 0 for another subtype or a bad header,
    // h + 17 with the failure flag set for a result other than 0x0A, and -1
    // when the fields follow.
    int BeginFields(const BYTE* data, int length, WORD subtype, CPacketReader& fields);

    WORD m_infoSubtype = 0;
    bool m_failed = false;
};
