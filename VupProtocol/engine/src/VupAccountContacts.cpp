// Contacts' statuses as the server reports them, and the pictures that show
// them.
#include <cwctype>

#include "CContactList.h"
#include "CSnacUserOnline.h"
#include "CVupPlugin.h"
#include "CapabilityMap.h"
#include "ContactStatus.h"
#include "VupAccount.h"
#include "VupStatus.h"

namespace {

// Status code -> the layer drawn over the base picture, -1 for none.
int StatusLayer(int status)
{
    static const int kLayers[15] = {-1, -1, -1, 8, -1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // Codes outside 0 to 14 have no layer, just like the -1 rows: 3 gives 8, 4 gives -1, 15 gives
    // -1.
    return status >= 0 && status < 15 ? kLayers[status] : -1;
}

CJuxArray<int> Pictures(std::initializer_list<int> numbers)
{
    CJuxArray<int> pictures(10);
    for (int n : numbers)
        pictures.Append(CVupPlugin::Instance().Picture(n));
    return pictures;
}

}  // namespace

bool VupAccount::IsScreenNameContact(const CJuxString& name)
{
    // Only the first character counts: "ann7" is a screen name, "12345" and an empty name are not.
    return name.GetLength() > 0 && std::iswalpha(static_cast<wint_t>(name.GetUnits()[0]));
}

CapabilityList VupAccount::CollectCapabilities(const ServerListEntry& entry)
{
    const CTLV* guids = entry.userInfo.GetTLV(0x000D);
    const CTLV* shorts = entry.userInfo.GetTLV(0x0019);
    // A block the contact did not send is passed as null with length 0.
    return CapabilityMap::Shared().Collect(guids ? guids->GetData() : nullptr, guids ? guids->GetDataLength() : 0,
                                           shorts ? shorts->GetData() : nullptr,
                                           shorts ? shorts->GetDataLength() : 0);
}

int VupAccount::GetClientKind(const ServerListEntry& entry)
{
    const CapabilityList caps = CollectCapabilities(entry);
    const CapabilityMap& map = CapabilityMap::Shared();
    // The first match wins, so the order matters for a contact that shows several of these. 0
    // means none of the five, and FillContactStatusInfo tests only for that.
    if (map.HasCapability(caps, "caJux", 10))
        return 1;
    if (map.HasCapability(caps, "caJuxPDA", 16))
        return 2;
    if (map.HasCapability(caps, "caJuxPDASymbian", 16))
        return 3;
    if (map.HasCapability(caps, "caJuxMobile", 16))
        return 4;
    if (map.HasCapability(caps, "caJuxSorvel", 16))
        return 5;
    return 0;
}

void VupAccount::FillContactStatusInfo(int contact, ContactStatus& status)
{
    CContactList* list = ContactList();
    if (!list)
        return;
    // The caller may hand in a status used before; without clearing, its pictures would pile up.
    status.statusImages.RemoveAll();
    status.extraImages.RemoveAll();
    CJuxString name;
    list->GetString(contact, CJuxString(u"Account name"), name);
    const ServerListEntry* entry = FindContactEntry(name);
    const int group = list->GetContactGroup(contact);
    if (!entry) {
        status.status = 0;
        // Without an entry nothing more is known: one plain picture, chosen by whether the contact
        // is in a group, and no marks.
        status.statusImages.Append(Pictures({group ? 2 : 20}));
        return;
    }
    if (!group) {
        // A contact in group 0 gets the same picture whatever his entry says, and status.status is
        // left as it came in.
        status.statusImages.Append(Pictures({20}));
    } else {
        status.status = entry->status;
        const bool screenName = IsScreenNameContact(entry->item.name);
        int base;
        if (entry->status == 0)
            base = screenName ? 3 : 2;
        else if (entry->status == 1)
            base = 2;
        else
            base = GetClientKind(*entry) ? 6 : screenName ? 7 : 5;
        const int layer = StatusLayer(entry->status);
        // Base and layer form one element, drawn over each other. Status 5 with a recognized
        // client gives {6, 10}; with no known client it is {7, 10} for a screen name and {5, 10}
        // for a number. Status 4 has no layer and gives the base alone.
        status.statusImages.Append(layer >= 0 ? Pictures({base, layer}) : Pictures({base}));
        const CTLV* guids = entry->userInfo.GetTLV(0x000D);
        if (entry->status >= 2 && guids && guids->GetData()) {
            int index;
            {
                // Held for the search only, since SetXStatusText can change the list from
                // elsewhere. A capability takes 16 bytes, so 40 bytes count as 2 and the rest is
                // ignored.
                std::lock_guard<std::mutex> lock(m_xStatusLock);
                index = m_xStatusList.IndexOf(guids->GetData(), guids->GetDataLength() / 16);
            }
            if (index >= 1)
                status.statusImages.Append(Pictures({37 + index}));
        }
    }
    const char16_t* keys[3] = {u"In visible list", u"In invisible list", u"In ignore list"};
    // The three marks don't exclude each other: k = 0, 1, 2 adds pictures 27, 28 and 29 for the
    // flags that are set.
    for (int k = 0; k < 3; ++k) {
        unsigned char set = 0;
        if (list->GetByte(contact, CJuxString(keys[k]), set) && set)
            status.extraImages.Append(Pictures({27 + k}));
    }
    if (!IsAuthorized(*entry))
        status.extraImages.Append(Pictures({34}));
}

// The server's list item carries this TLV while authorization is still missing; its presence
// counts, not its content.
bool VupAccount::IsAuthorized(const ServerListEntry& entry) { return entry.item.data.GetTLV(0x0066) == nullptr; }

// Subtype 0x0B reports a contact online or changed, 0x0C reports him gone. Names without an entry
// are dropped.
void VupAccount::HandleBuddySnac(const CSnacPacket& header, const BYTE* frame, int length)
{
    const WORD subtype = header.GetSubtype();
    if (subtype != 0x0B && subtype != 0x0C)
        return;
    CSnacUserOnline user;
    if (!user.Unpack(frame, length))
        return;
    ServerListEntry* entry = FindContactEntry(user.GetScreenName());
    if (!entry)
        return;
    if (subtype == 0x0B) {
        entry->status = VupStatusFromWire(user.GetStatus());
        entry->userInfo = user.GetTLVs();
    } else {
        // The user info of the last online report stays in the entry; an offline status keeps its
        // capabilities from being drawn.
        entry->status = 0;
    }
    CContactList* list = ContactList();
    // The entry is up to date by now even if there is no contact to notify.
    if (!list || !entry->contactId)
        return;
    ContactStatus status;
    FillContactStatusInfo(entry->contactId, status);
    list->NotifyContactStatusChanged(entry->contactId, status);
}
