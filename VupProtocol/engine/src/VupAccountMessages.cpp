// Messages out (channel 1 or 2, code page or Unicode, by what the contact
// announces) and in (family 0x04), with acknowledgements and extended-status
// answers.
#include <cstdlib>

#include "CContactList.h"
#include "CPacker.h"
#include "CSnacClientResponse.h"
#include "CSnacIncomingMessage.h"
#include "CSnacMessageAck.h"
#include "CSnacPlainMessage.h"
#include "CSnacRelayMessage.h"
#include "CSnacXStatusReply.h"
#include "CTime.h"
#include "CVupPlugin.h"
#include "CapabilityMap.h"
#include "CAccountNameContext.h"
#include "VupAccount.h"
#include "VupText.h"
#include "XStatusPicker.h"

WORD VupAccount::GetProtocolVersion(const ServerListEntry& entry)
{
    const CTLV* block = entry.userInfo.GetTLV(0x000C);
    if (!block || block->GetDataLength() < 11 || !block->GetData())
        return 0;
    return CPacker::Unpack16(block->GetData() + 9);
}

void VupAccount::GetListMembership(const CJuxString& name, bool& visible, bool& invisible, bool& ignored)
{
    visible = invisible = ignored = false;
    for (const ServerListEntry& entry : m_itemList) {
        if (!(entry.item.name == name))
            continue;
        visible = visible || entry.item.type == ServerListItem::Visible;
        invisible = invisible || entry.item.type == ServerListItem::Invisible;
        ignored = ignored || entry.item.type == ServerListItem::Ignore;
    }
}

bool VupAccount::MaySeeUs(const ServerListEntry* entry)
{
    if (!entry)
        return false;
    const bool listed = entry->item.groupId != 0;
    bool visible = false;
    bool invisible = false;
    bool ignored = false;
    if (listed)
        GetListMembership(entry->item.name, visible, invisible, ignored);
    switch (m_privacyMode) {
    case 2: return false;
    case 3: return listed && visible;
    case 4: return listed && !invisible;
    case 5: return listed;
    default: return true;
    }
}

namespace {

// The text with every zero unit left out: a message is shown and stored
// whole past a zero that a peer put inside it.
CJuxString WithoutZeros(const CJuxString& text)
{
    std::u16string units = VupText::Units(text);
    if (units.find(u'\0') == std::u16string::npos)
        return text;
    std::u16string kept;
    kept.reserve(units.size());
    for (char16_t unit : units) {
        if (unit != 0)
            kept += unit;
    }
    return CJuxString(kept.c_str());
}

}  // namespace

void VupAccount::SendTextMessage(const ServerListEntry& entry, const CJuxString& text, int messageId)
{
    const DWORD requestId = static_cast<DWORD>(std::rand());
    const DWORD cookieLow = static_cast<DWORD>(std::rand());
    const CapabilityList caps = CollectCapabilities(entry);
    const CapabilityMap& map = CapabilityMap::Shared();
    const bool screenName = IsScreenNameContact(entry.item.name);
    const bool utf8 = map.HasCapability(caps, "caUTF8support", 16);
    const bool relay = map.HasCapability(caps, "caVupRelay", 16) && GetProtocolVersion(entry) > 7;
    const CJuxString name = entry.item.name;
    if (entry.status != 0 && !screenName && relay) {
        const CAccountNameContext context(m_settings.GetAccountName());
        Send([&](WORD sequence, BYTE* buffer) {
            CSnacRelayMessage packet(context, sequence, requestId, static_cast<DWORD>(messageId), cookieLow, name, text,
                                     utf8 ? 1 : 0, 0);
            return packet.Pack(buffer);
        });
        return;
    }
    const bool unicode = screenName || (entry.status != 0 && utf8);
    Send([&](WORD sequence, BYTE* buffer) {
        CSnacPlainMessage packet(sequence, requestId, static_cast<DWORD>(messageId), cookieLow, name, text,
                                 unicode ? 1 : 0);
        return packet.Pack(buffer);
    });
}

void VupAccount::HandleMessageSnac(const CSnacPacket& header, const BYTE* frame, int length)
{
    if (header.GetSubtype() == 0x07) {
        CSnacIncomingMessage message;
        if (!message.Unpack(frame, length))
            return;
        const CJuxString sender = message.GetSender();
        // A zero inside a text (UTF-16 from some clients) would end it early.
        CJuxString text = WithoutZeros(message.GetText());
        if (text.GetLength() > 0) {
            int kind = 0;
            if (message.IsOffline()) {
                const CTime sent(message.GetTimeStamp());
                text = CJuxString(u"Offline message (") + sent.GetShortDateString() + CJuxString(u")\r\n") + text;
                kind = 1;
            }
            DeliverMessage(sender, kind, -1, text, CJuxString(), CTime());
            if (MaySeeUs(FindContactEntry(sender))) {
                const WORD messageSequence = message.GetMessageSequence();
                Send([&](WORD sequence, BYTE* buffer) {
                    CSnacMessageAck packet(sequence, 11, message.GetCookie1(), message.GetCookie2(), sender,
                                           messageSequence);
                    return packet.Pack(buffer);
                });
            }
            return;
        }
        int index = GetXStatus();
        if (!message.IsXStatusRequest() || index < 1 || !MaySeeUs(FindContactEntry(sender)))
            return;
        CJuxString title;
        CJuxString description;
        {
            std::lock_guard<std::mutex> lock(m_xStatusLock);
            m_xStatusList.GetText(static_cast<unsigned>(index - 1), title, description);
        }
        const CJuxString own = m_settings.GetAccountName();
        const WORD messageSequence = message.GetMessageSequence();
        Send([&](WORD sequence, BYTE* buffer) {
            CSnacXStatusReply packet(sequence, 11, message.GetCookie1(), message.GetCookie2(), own, sender, index,
                                     title, description, messageSequence);
            return packet.Pack(buffer);
        });
        return;
    }
    if (header.GetSubtype() != 0x0B)
        return;
    CSnacClientResponse response;
    if (!response.Unpack(frame, length))
        return;
    ServerListEntry* entry = FindContactEntry(response.GetSender());
    if (!entry)
        return;
    if (response.GetKind() == 3) {
        const CTLV* guids = entry->userInfo.GetTLV(0x000D);
        if (!guids || !guids->GetData())
            return;
        int index;
        {
            std::lock_guard<std::mutex> lock(m_xStatusLock);
            index = m_xStatusList.IndexOf(guids->GetData(), guids->GetDataLength() / 16);
        }
        if (index < 1)
            return;
        DeliverMessage(response.GetSender(), 2, CVupPlugin::Instance().Picture(XStatusPicker::FirstImage + index),
                       response.GetTitle(), response.GetDescription(), CTime());
    } else if (response.GetKind() == 4 && response.GetCookie2() != 0) {
        if (CContactList* list = ContactList())
            list->PostMessageAck(entry->contactId, static_cast<int>(response.GetCookie1()));
    }
}
