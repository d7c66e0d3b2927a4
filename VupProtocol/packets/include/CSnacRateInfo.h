// 01/07: the server's rate classes, each with its group of commands.
#pragma once

#include "CSnacPacket.h"
#include "RateClass.h"

#include <vector>

class CSnacRateInfo : public CSnacPacket {
public:
    static constexpr int RecordSize = 35;

    CSnacRateInfo() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    // 0 when the records or groups are cut short; classes completed before
    // the cut stay in the list.
    int Unpack(const BYTE* data, int length) override;

    const std::vector<RateClass>& GetClasses() const { return m_classes; }

private:
    std::vector<RateClass> m_classes;
};
