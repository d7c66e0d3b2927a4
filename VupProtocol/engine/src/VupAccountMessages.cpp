// Messages out (channel 1 or 2, code page or Unicode, by what the contact
// announces) and in (family 0x04), with acknowledgements and extended-status
// answers.
#include <cstdlib>
#include <vector>

#include "CContactList.h"
#include "CFlapPacket.h"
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

// Reads a 16-bit version at offset 9 of the contact's TLV 0x000C, so the block must hold at least
// 9 + 2 = 11 bytes. A missing or shorter block gives 0, which fails the "above 7" test in
// SendTextMessage and rules out the relay form.
WORD VupAccount::GetProtocolVersion(const ServerListEntry& entry)
{
    const CTLV* block = entry.userInfo.GetTLV(0x000C);
    if (!block || block->GetDataLength() < 11 || !block->GetData())
        return 0;
    return CPacker::Unpack16(block->GetData() + 9);
}

// The same name can stand in several items of different types, so the loop runs through the whole
// list and gathers the flags instead of stopping at the first match.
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

// Gate for the automatic answers in HandleMessageSnac. A null entry is refused in every mode, and
// a group id of 0 counts as not listed. In mode 4, a contact in group 3 that also has an Invisible
// item gives listed = true and invisible = true, so the result is false.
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
    // The string is built from a pointer without a length, so it would end at the first zero; by
    // now none is left inside.
    return CJuxString(kept.c_str());
}

}  // namespace

// Picks the packet form from what the contact announces, then cuts the text into pieces and sends
// them in order. The first failure ends the sending, and pieces already sent stay sent.
void VupAccount::SendTextMessage(const ServerListEntry& entry, const CJuxString& text, int messageId)
{
    const CapabilityList caps = CollectCapabilities(entry);
    const CapabilityMap& map = CapabilityMap::Shared();
    const bool screenName = IsScreenNameContact(entry.item.name);
    const bool utf8 = map.HasCapability(caps, "caUTF8support", 16);
    // The relay form needs all four: a nonzero status, a contact that is no screen name, the
    // capability and a version above 7. Any other contact gets the plain packet.
    const bool relay = entry.status != 0 && !screenName && map.HasCapability(caps, "caVupRelay", 16) &&
                       GetProtocolVersion(entry) > 7;
    // Screen names get Unicode even at status 0; other contacts need both a nonzero status and the
    // UTF-8 capability.
    const bool unicode = screenName || (entry.status != 0 && utf8);
    const CJuxString name = entry.item.name;
    const CAccountNameContext context(m_settings.GetAccountName());
    // Used for measuring as well as for sending, so a piece is measured in the same packet form
    // that later carries it. A result above 0 means that the piece fits.
    auto pack = [&](const CJuxString& piece, WORD sequence, DWORD requestId, DWORD cookieLow, BYTE* buffer) {
        if (relay) {
            CSnacRelayMessage packet(context, sequence, requestId, static_cast<DWORD>(messageId), cookieLow, name,
                                     piece, utf8 ? 1 : 0, 0);
            return packet.Pack(buffer);
        }
        CSnacPlainMessage packet(sequence, requestId, static_cast<DWORD>(messageId), cookieLow, name, piece,
                                 unicode ? 1 : 0);
        return packet.Pack(buffer);
    };
    // A text too long for one frame goes as several messages, in order.
    std::vector<BYTE> scratch(CFlapPacket::MaxFrameSize);
    const int length = text.GetLength();
    int from = 0;
    // The test stands at the end, so an empty text still goes out as one message.
    do {
        auto fits = [&](int count) { return pack(text.Substring(from, count), 0, 0, 0, scratch.data()) > 0; };
        const int count = MessagePieceLength(text, from, fits);
        CVupPlugin& plugin = CVupPlugin::Instance();
        // Not even one unit fitted. Without this return the position would never advance and the
        // loop would not end.
        if (count == 0 && length > 0) {
            PostWarning(plugin.Text(153, "Message not sent to ") + name + plugin.Text(154, ": the name is too long."));
            return;
        }
        const CJuxString piece = text.Substring(from, count);
        // Each piece gets its own request id and low cookie, while messageId stays the same for
        // all pieces of one text.
        const DWORD requestId = static_cast<DWORD>(std::rand());
        const DWORD cookieLow = static_cast<DWORD>(std::rand());
        if (!Send([&](WORD sequence, BYTE* buffer) { return pack(piece, sequence, requestId, cookieLow, buffer); })) {
            PostWarning(plugin.Text(153, "Message not sent to ") + name +
                        (from == 0 ? plugin.Text(155, ": the account is not connected.")
                                   : plugin.Text(156, ": the account lost its connection; only its beginning went out.")));
            return;
        }
        from += count;
    } while (from < length);
}

// Returns how many units from this position go into the next piece: the whole rest if it fits,
// else the largest size found by halving, shortened to a good place to cut. The halving relies on
// every shorter piece fitting when a longer one does.
int VupAccount::MessagePieceLength(const CJuxString& text, int from, const std::function<bool(int)>& fits)
{
    const int rest = text.GetLength() - from;
    if (fits(rest))
        return rest;
    // The most units that still fit a frame.
    int low = 0;
    int high = rest;
    // High is always a size that failed, and low is one that fitted or the untested 0. With 1000
    // units left and room for 400, the first step tries 500 and lowers high, the next tries 250
    // and raises low, until low = 400 and high = 401.
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (fits(middle) ? low : high) = middle;
    }
    int count = low;
    const std::u16string units = VupText::Units(text);
    // A surrogate pair stays together.
    if (count > 0 && units[from + count - 1] >= 0xD800 && units[from + count - 1] <= 0xDBFF)
        --count;
    // Words stay whole when a blank or line break ends the piece's last quarter.
    for (int at = count - 1; at >= count * 3 / 4 && at > 0; --at) {
        const char16_t unit = units[from + at];
        // The blank stays at the end of this piece, so the pieces joined give the full text again.
        // With count = 400 the scan runs from offset 399 down to 300; a space at 350 makes a piece
        // of 351 units, and without a blank the cut stays at 400.
        if (unit == u' ' || unit == u'\n' || unit == u'\t' || unit == 0x2029)
            return at + 1;
    }
    return count;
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
        // A text that is empty, or held nothing but zeros, is not delivered; it can only be an
        // extended-status request, handled further down.
        if (text.GetLength() > 0) {
            int kind = 0;
            if (message.IsOffline()) {
                const CTime sent(message.GetTimeStamp());
                // The heading is part of the stored text: the same in every language.
                text = CJuxString(u"Offline message (") + sent.GetShortDateString() + CJuxString(u")\r\n") + text;
                kind = 1;
            }
            DeliverMessage(sender, kind, -1, text, CJuxString(), CTime());
            // Looked up after the delivery, because DeliverMessage can add an entry for a
            // stranger. A sender without an entry gets no acknowledgement.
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
            // Held just long enough to copy the two texts, so the lock is free again before the
            // reply is sent.
            std::lock_guard<std::mutex> lock(m_xStatusLock);
            // The status index counts from 1 and the list from 0: status 1 reads element 0. Index
            // 0 has already returned above.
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
            // The block is a row of 16-byte ids, so 48 bytes are passed as a count of 3.
            index = m_xStatusList.IndexOf(guids->GetData(), guids->GetDataLength() / 16);
        }
        if (index < 1)
            return;
        // The title serves as the message text, so DeliverMessage drops a reply whose title is
        // empty.
        DeliverMessage(response.GetSender(), 2, CVupPlugin::Instance().Picture(XStatusPicker::FirstImage + index),
                       response.GetTitle(), response.GetDescription(), CTime());
    } else if (response.GetKind() == 4 && response.GetCookie2() != 0) {
        // The first cookie is handed to the list as the number of the acknowledged message.
        if (CContactList* list = ContactList())
            list->PostMessageAck(entry->contactId, static_cast<int>(response.GetCookie1()));
    }
}
