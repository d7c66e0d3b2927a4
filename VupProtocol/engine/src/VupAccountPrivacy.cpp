// The privacy status (the list's privacy item) and the extended status.
#include <cstdio>
#include <cstdlib>

#include "CPacker.h"
#include "CSnacListAdd.h"
#include "CSnacListUpdate.h"
#include "CSnacLocationInfo.h"
#include "CapabilityMap.h"
#include "ProtocolStatus.h"
#include "VupAccount.h"

namespace {

// Sets a TLV's value, adding it when missing; true when it changed.
bool SetTlv(CTLVCol& tlvs, const CTLV& value)
{
    for (CTLV& tlv : tlvs) {
        if (tlv.GetType() != value.GetType())
            continue;
        // Lengths are compared first, so that std::equal never reads past the shorter value; two
        // empty values count as equal without touching their data.
        const bool same = tlv.GetDataLength() == value.GetDataLength() &&
                          (value.GetDataLength() == 0 ||
                           std::equal(value.GetData(), value.GetData() + value.GetDataLength(), tlv.GetData()));
        if (!same)
            tlv = value;
        return !same;
    }
    tlvs.push_back(value);
    return true;
}

}  // namespace

// Changes the local list in any case, but tells the server only while online. With forced set, an
// existing item is sent even when its mode has not changed.
void VupAccount::SetPrivacyStatus(BYTE mode, bool forced)
{
    // Only the five modes exist (0 is "not known yet"); no other goes out.
    if (mode < 1 || mode > 5)
        return;
    m_privacyMode = mode;
    const bool online = m_status.load() > Protocols::StatusOffline;
    if (ServerListEntry* privacy = FindPrivacyEntry()) {
        const bool changed = SetTlv(privacy->item.data, CTLV(0x00CA, mode));
        // The result is left out of "changed" on purpose of the send test below: only a new mode
        // or forced causes an update.
        SetTlv(privacy->item.data, CTLV(0x00CB, static_cast<DWORD>(0xFFFFFFFF)));
        if ((changed || forced) && online) {
            const ServerListItem item = privacy->item;
            Send([&](WORD sequence, BYTE* buffer) {
                CSnacListUpdate packet(sequence, static_cast<DWORD>(std::rand()), CJuxString(), 0, item.itemId,
                                       ServerListItem::Privacy, item.data);
                return packet.Pack(buffer);
            });
        }
    } else {
        // The list has no privacy item yet, so one is made under a new id and kept locally even
        // when offline.
        ServerListEntry entry;
        entry.item.type = ServerListItem::Privacy;
        entry.item.itemId = NewItemId();
        entry.item.data.push_back(CTLV(0x00CA, mode));
        entry.item.data.push_back(CTLV(0x00CB, static_cast<DWORD>(0xFFFFFFFF)));
        m_itemList.push_back(entry);
        if (online) {
            Send([&](WORD sequence, BYTE* buffer) {
                CSnacListAdd packet(sequence, static_cast<DWORD>(std::rand()), CJuxString(), 0, entry.item.itemId,
                                    ServerListItem::Privacy, entry.item.data);
                return packet.Pack(buffer);
            });
        }
    }
    // Invisible and invisible for all follow the privacy status.
    const int status = m_status.load();
    // Only the two invisible statuses are coupled. Invisible with mode 2 becomes invisible for
    // all, and a later change to mode 3 turns it back into invisible; an away status stays as it
    // is in every mode.
    int coupled = status;
    if (status == Protocols::StatusInvisible && mode == 2)
        coupled = Protocols::StatusInvisibleForAll;
    else if (status == Protocols::StatusInvisibleForAll && mode != 2)
        coupled = Protocols::StatusInvisible;
    if (coupled != status) {
        m_status.store(coupled);
        // Set along with the status, because the status menu puts its check mark by the requested
        // status.
        m_requestedStatus = coupled;
        PostStatusChanged();
    }
}

// Index 0 means no extended status and real ones count from 1, so Count itself is still valid. The
// choice is stored before the online test and is therefore kept while offline.
void VupAccount::ApplyXStatus(int index)
{
    if (index < 0 || index > static_cast<int>(XStatusList::Count))
        return;
    {
        std::lock_guard<std::mutex> lock(m_xStatusLock);
        m_xStatusIndex = index;
    }
    if (m_status.load() <= Protocols::StatusOffline)
        return;
    const Capability* capability = nullptr;
    if (index > 0) {
        // Index 7 gives "capXS7pic". The fixed parts and the closing zero take 9 of the 16 bytes,
        // which leaves room for 7 digits.
        char id[16];
        std::snprintf(id, sizeof id, "capXS%dpic", index);
        capability = CapabilityMap::Shared().FindById(id);
    }
    // Index 0 and an id that the map does not know both leave the pointer null and send the form
    // without a capability.
    Send([&](WORD sequence, BYTE* buffer) {
        if (capability) {
            CSnacLocationInfo packet(sequence, static_cast<DWORD>(std::rand()), *capability);
            return packet.Pack(buffer);
        }
        CSnacLocationInfo packet(sequence, static_cast<DWORD>(std::rand()), 0);
        return packet.Pack(buffer);
    });
}
