/*
 * Parses a server contact list: a version byte, an item count, the items and, depending on a
 * header flag, a closing change stamp. Items collect in a local vector and reach m_items only once
 * the whole body has been read. A failed parse therefore leaves an empty list.
 */
#include "CSnacListReply.h"

#include "CPacketReader.h"
#include "VupText.h"
#include "VupTlv.h"

int CSnacListReply::Unpack(const BYTE* data, int length)
{
    m_items.clear();
    m_lastChange = 0;
    int h = CSnacPacket::Unpack(data, length);
    if (!h)
        return 0;
    int body = UnpackItems(data + h, length - h);
    return body ? h + body : 0;
}

int CSnacListReply::UnpackItems(const BYTE* data, int length)
{
    m_items.clear();
    m_lastChange = 0;
    CPacketReader r(data, length);
    r.Skip(1);  // version
    const int count = r.U16();
    if (!r.Ok())
        return 0;
    std::vector<ServerListItem> items;
    // An item takes at least 10 bytes, so with 50 bytes left no more than 5 entries are reserved,
    // whatever count claims.
    items.reserve(static_cast<size_t>(count < r.Remaining() / 10 ? count : r.Remaining() / 10));
    for (int i = 0; i < count; ++i) {
        ServerListItem item;
        const WORD nameLength = r.U16();
        const BYTE* name = r.Bytes(nameLength);
        item.groupId = r.U16();
        item.itemId = r.U16();
        item.type = r.U16();
        const WORD dataLength = r.U16();
        const BYTE* itemData = r.Bytes(dataLength);
        if (!r.Ok())
            return 0;
        // An item whose TLVs do not fill its data is left out; the others stay.
        if (VupTlv::Parse(item.data, itemData, dataLength) != dataLength)
            continue;
        item.name = VupText::Decode(name, nameLength, VupText::CodePageUtf8);
        items.push_back(std::move(item));
    }
    DWORD lastChange = 0;
    // With flag bit 0 clear the stamp must follow, or the parse fails; with it set, m_lastChange
    // stays 0.
    if ((m_flags & 1) == 0) {
        lastChange = r.U32();
        if (!r.Ok())
            return 0;
        m_items = std::move(items);
        m_lastChange = lastChange;
        return r.Position();
    }
    m_items = std::move(items);
    return r.Position() + 4;
}
