/*
 * Parses the server's rate limits from a 0x0001/0x0007 frame. The frame holds all class records
 * first and then all command groups, so two readers advance side by side and each pass joins one
 * record with one group.
 */
#include "CSnacRateInfo.h"

#include "CPacketReader.h"

int CSnacRateInfo::Unpack(const BYTE* data, int length)
{
    m_classes.clear();
    int h = UnpackCommand(data, length, 0x0001, 0x0007);
    if (!h)
        return 0;
    CPacketReader r(data, length, h);
    const int count = r.U16();
    // This check covers the whole record block, so the loop need not test records again.
    if (!r.Ok() || r.Remaining() < RecordSize * count)
        return 0;

    CPacketReader records(data, length, h + 2);
    // Groups begin behind the 2-byte count and the last record.
    CPacketReader groups(data, length, h + 2 + RecordSize * count);
    for (int i = 0; i < count; ++i) {
        RateClass c;
        c.classId = records.U16();
        c.windowSize = records.U32();
        c.clearLevel = records.U32();
        c.alertLevel = records.U32();
        c.limitLevel = records.U32();
        c.disconnectLevel = records.U32();
        c.currentLevel = records.U32();
        c.maxLevel = records.U32();
        c.lastTime = records.U32();
        c.currentState = records.U8();

        if (groups.Remaining() < 4)
            return 0;
        c.groupClassId = groups.U16();
        const int commands = groups.U16();
        // A count of 100 needs 400 bytes left; testing before reserve keeps a false count from
        // allocating memory.
        if (groups.Remaining() < 4 * commands)
            return 0;
        c.commands.reserve(static_cast<size_t>(commands));
        for (int k = 0; k < commands; ++k)
            c.commands.push_back(groups.U32());
        m_classes.push_back(std::move(c));
    }
    return groups.Position();
}
