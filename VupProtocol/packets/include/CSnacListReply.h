// 13/06: the server-side list, possibly over several packets (flags bit 0
// set while more follow). The same body layout serves the account's own
// cached copy of the list.
#pragma once

#include "CSnacPacket.h"
#include "ServerListItem.h"

#include <vector>

class CSnacListReply : public CSnacPacket {
public:
    CSnacListReply() = default;
    int Pack(BYTE* buffer) override { return NoPack(buffer); }
    // h + UnpackItems; 0 when the headers or the body do not parse.
    int Unpack(const BYTE* data, int length) override;
    // Version byte, item count, the items and, when flags bit 0 is clear, the
    // time of the last change. Returns the bytes read plus 4, or 0 with no
    // items kept when anything runs past length.
    int UnpackItems(const BYTE* data, int length);

    const std::vector<ServerListItem>& GetItems() const { return m_items; }
    DWORD GetLastChange() const { return m_lastChange; }
    bool IsLastPacket() const { return (m_flags & 1) == 0; }

private:
    std::vector<ServerListItem> m_items;
    DWORD m_lastChange = 0;
};
