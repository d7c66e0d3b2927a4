// User-info reply 0x00E6: the about text.
#pragma once

#include "CJuxString.h"
#include "CMetaInfoReply.h"

// Keeps the one text this reply carries; GetAbout returns a reference that lives only as long as
// the object.
class CMetaNotesInfo : public CMetaInfoReply {
public:
    int Unpack(const BYTE* data, int length) override;
    int IsSuccess() const override { return m_failed ? 0 : 1; }
    const CJuxString& GetAbout() const { return m_about; }

private:
    CJuxString m_about;
};
