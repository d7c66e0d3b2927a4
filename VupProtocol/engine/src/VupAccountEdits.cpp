// Edits of the server-side list: sent with a request id, applied to the
// account's list and the contact list only when the server acknowledges
// them; authorization requests and answers from contacts.
#include <cstdlib>
#include <vector>

#include "CContactList.h"
#include "CEventArgInt.h"
#include "CEventArgString.h"
#include "CSnacIncomingAuthReply.h"
#include "CSnacIncomingAuthRequest.h"
#include "CSnacListAdd.h"
#include "CSnacListDelete.h"
#include "CSnacListEditAck.h"
#include "CSnacListUpdate.h"
#include "CTime.h"
#include "CVupPlugin.h"
#include "ContactStatus.h"
#include "VupAccount.h"
#include "VupText.h"

namespace {

// Takes list edits through two phases: asked for, then acknowledged. OnEditRequest turns an event
// into a checked item and SendEdit files it in m_pendingEdits under a request id before sending
// it. HandleEditAck takes it out again by that id and resubmits it, warns, or passes it to
// ApplyEdit, which changes m_itemList and the contact list together. Ungrouped contacts have no
// server item, so their deletion takes effect at once without this round trip. Authorization
// messages from contacts bypass the pending edits and go to DeliverMessage.
const char16_t* PrivacyKey(WORD type)
{
    // These property names must equal the ones BuildContactList reconciles after a list arrives; a
    // different spelling would leave two flags for the same membership.
    switch (type) {
    case ServerListItem::Visible: return u"In visible list";
    case ServerListItem::Invisible: return u"In invisible list";
    // Ignore lands here as well, so a caller has to pass one of the three privacy types; another
    // type would touch the ignore flag.
    default: return u"In ignore list";
    }
}

// Replaces the first TLV of that type in place, or appends one when there is none. The other TLVs
// keep their values and order, which matters because an edit sends the item's whole data and not
// just the changed field.
void SetTlv(CTLVCol& tlvs, WORD type, const std::string& value)
{
    CTLV tlv(type, static_cast<WORD>(value.size()), reinterpret_cast<const unsigned char*>(value.data()));
    for (CTLV& existing : tlvs) {
        if (existing.GetType() == type) {
            existing = tlv;
            return;
        }
    }
    tlvs.push_back(tlv);
}

}  // namespace

// Files one edit and sends it as an update, a delete or an add. MoveDelete and MoveAdd travel as a
// plain delete and add; the kind stored here is what lets ApplyEdit tell them apart when the
// answer comes. movedFrom is the place a contact leaves, given with MoveAdd only.
void VupAccount::SendEdit(PendingListEdit::Kind kind, const ServerListItem& item, const ServerListItem* movedFrom)
{
    const DWORD requestId = static_cast<DWORD>(std::rand());
    // Filed before sending, with its own copy of the item, so the answer can be applied even if
    // the list entry has changed or gone in the meantime.
    PendingListEdit& pending = m_pendingEdits[requestId] = PendingListEdit{kind, item};
    if (movedFrom) {
        pending.fromGroupId = movedFrom->groupId;
        pending.fromItemId = movedFrom->itemId;
    }
    Send([&](WORD sequence, BYTE* buffer) {
        if (kind == PendingListEdit::Update) {
            CSnacListUpdate packet(sequence, requestId, item.name, item.groupId, item.itemId, item.type, item.data);
            return packet.Pack(buffer);
        }
        if (kind == PendingListEdit::Delete || kind == PendingListEdit::MoveDelete) {
            CSnacListDelete packet(sequence, requestId, item.name, item.groupId, item.itemId, item.type, item.data);
            return packet.Pack(buffer);
        }
        // Add and MoveAdd both end here.
        CSnacListAdd packet(sequence, requestId, item.name, item.groupId, item.itemId, item.type, item.data);
        return packet.Pack(buffer);
    });
}

// Group id and item id both 0 mark a contact without a server item. ApplyEdit looks for such an
// entry first, so that adding a known stranger reuses his entry and contact instead of making a
// second one.
ServerListEntry* VupAccount::FindUngroupedContactEntry(const CJuxString& name)
{
    for (ServerListEntry& entry : m_itemList) {
        if (entry.item.type == ServerListItem::Contact && entry.item.groupId == 0 && entry.item.itemId == 0 &&
            entry.item.name == name)
            return &entry;
    }
    return nullptr;
}

// Takes the server's group id, unlike FindEntryByContactId, which takes the contact list's id. The
// result points into m_itemList and is good only until that vector grows or shrinks.
ServerListEntry* VupAccount::FindGroupEntry(WORD groupId)
{
    for (ServerListEntry& entry : m_itemList) {
        if (entry.item.type == ServerListItem::Group && entry.item.groupId == groupId)
            return &entry;
    }
    return nullptr;
}

// Checks each request against the list as it is now and sends the edit; apart from deleting local
// contacts, nothing changes here. Requests that name an unknown entry, an entry of the wrong type
// or an empty group name end without a packet.
void VupAccount::OnEditRequest(const CJuxString& name, CEventArg* first, CEventArg* second)
{
    // A missing argument reads as 0 or as an empty string.
    auto value = [](CEventArg* arg) { return arg ? static_cast<int>(static_cast<CEventArgInt*>(arg)->GetValue()) : 0; };
    auto text = [](CEventArg* arg) { return arg ? static_cast<CEventArgString*>(arg)->GetString() : CJuxString(); };
    if (name == CJuxString(u"Create group")) {
        const CJuxString group = text(first);
        if (group.GetLength() == 0)
            return;
        ServerListItem item;
        item.name = group;
        item.groupId = NewItemId();
        item.type = ServerListItem::Group;
        SendEdit(PendingListEdit::Add, item);
    } else if (name == CJuxString(u"Rename group")) {
        // A group's entry holds its contact-list group id in contactId, so the same look-up finds
        // groups and contacts and the type has to be checked afterwards.
        ServerListEntry* entry = FindEntryByContactId(value(first));
        const CJuxString newName = text(second);
        if (!entry || entry->item.type != ServerListItem::Group || newName.GetLength() == 0)
            return;
        ServerListItem item = entry->item;
        item.name = newName;
        // The group id alone identifies the group; ApplyEdit finds its entry by that and ignores
        // the item id.
        item.itemId = 0;
        SendEdit(PendingListEdit::Update, item);
    } else if (name == CJuxString(u"Delete group")) {
        // Group 0 is the account's top level: its local contacts go, and
        // nothing is sent (the master group is never deleted).
        if (value(first) == 0) {
            DeleteLocalContacts();
            return;
        }
        ServerListEntry* entry = FindEntryByContactId(value(first));
        if (!entry || entry->item.type != ServerListItem::Group || entry->item.groupId == 0)
            return;
        ServerListItem item = entry->item;
        item.itemId = 0;
        SendEdit(PendingListEdit::Delete, item);
    } else if (name == CJuxString(u"Rename contact")) {
        RenameContact(value(first), text(second));
    } else if (name == CJuxString(u"Move contact")) {
        MoveContact(value(first), value(second));
    } else if (name == CJuxString(u"Delete contact")) {
        DeleteContact(value(first));
    }
}

// Removes the top-level contacts that exist only on this side: first their entries, then the
// contacts themselves. Contacts for which IsNotInList holds are kept, and so are their entries.
void VupAccount::DeleteLocalContacts()
{
    CContactList* list = ContactList();
    if (!list)
        return;
    // The contact list names them: entries read from the cache have no
    // contact ids until the next login.
    CJuxArray<ContactListRef> refs(64);
    list->GetAccountItems(static_cast<unsigned>(m_accountNo), refs);
    // Done before any contact is deleted, because IsLocalEntry asks the contact list about the
    // entry's contact.
    std::erase_if(m_itemList, [&](const ServerListEntry& entry) { return IsLocalEntry(entry, *list); });
    ItemListChanged();
    for (int i = 0; i < refs.Count(); ++i) {
        const int contact = refs[i].contact;
        if (contact && refs[i].group == 0 && !list->IsNotInList(contact))
            list->DeleteContact(contact);
    }
}

// The group is given by its contact-list id and translated to the server's group id. No contact
// appears yet; ApplyEdit creates it, or adopts an ungrouped entry of that name, once the server
// agrees.
void VupAccount::AddContactItem(int group, const CJuxString& accountName, const CJuxString& alias)
{
    ServerListEntry* groupEntry = FindEntryByContactId(group);
    if (!groupEntry || groupEntry->item.type != ServerListItem::Group || accountName.GetLength() == 0)
        return;
    ServerListItem item;
    item.name = accountName;
    item.groupId = groupEntry->item.groupId;
    item.itemId = NewItemId();
    item.type = ServerListItem::Contact;
    if (alias.GetLength())
        SetTlv(item.data, 0x0131, VupText::Encode(alias, VupText::CodePageUtf8));
    SendEdit(PendingListEdit::Add, item);
}

// The new name is only an alias, stored in TLV 0x0131; the item's own name is the account name and
// stays. An empty name writes an empty TLV, which ApplyEdit shows as the account name.
void VupAccount::RenameContact(int contact, const CJuxString& newName)
{
    ServerListEntry* entry = FindEntryByContactId(contact);
    if (!entry || entry->item.type != ServerListItem::Contact)
        return;
    // A copy is edited, so the entry keeps its old alias if the server refuses.
    ServerListItem item = entry->item;
    SetTlv(item.data, 0x0131, VupText::Encode(newName, VupText::CodePageUtf8));
    SendEdit(PendingListEdit::Update, item);
}

// A move is a delete of the old item and an add of a new one with the target's group id and a
// fresh item id. Ungrouped contacts are turned away, having no server item to delete.
void VupAccount::MoveContact(int contact, int group)
{
    ServerListEntry* entry = FindEntryByContactId(contact);
    ServerListEntry* target = FindEntryByContactId(group);
    if (!entry || entry->item.groupId == 0 || !target || target->item.type != ServerListItem::Group)
        return;
    const ServerListItem old = entry->item;
    ServerListItem moved = old;
    moved.groupId = target->item.groupId;
    moved.itemId = NewItemId();
    // The delete and the add go between this SNAC and its 0x12 counterpart below; keep the four
    // sends in this order.
    SendBareSnac(0x13, 0x11, static_cast<DWORD>(std::rand()));
    SendEdit(PendingListEdit::MoveDelete, old);
    SendEdit(PendingListEdit::MoveAdd, moved, &old);
    SendBareSnac(0x13, 0x12, static_cast<DWORD>(std::rand()));
}

// A contact with a server item waits for the acknowledgement. One at the top level, or without an
// entry, is removed here and now, provided the contact list also has it in group 0.
void VupAccount::DeleteContact(int contact)
{
    ServerListEntry* entry = FindEntryByContactId(contact);
    if (entry && entry->item.groupId != 0) {
        SendEdit(PendingListEdit::Delete, entry->item);
        return;
    }
    CContactList* list = ContactList();
    if (!contact || !list || list->GetContactGroup(contact) != 0)
        return;
    // No entry may keep the id: the sender's next message comes as a stranger's.
    std::erase_if(m_itemList, [&](const ServerListEntry& other) { return other.contactId == contact; });
    ItemListChanged();
    list->DeleteContact(contact);
}

// The contact only lends its name. The privacy item is an item of its own with its own id, so one
// name can stand on several lists beside its contact.
void VupAccount::AddToPrivacyList(int contact, WORD type)
{
    ServerListEntry* entry = FindEntryByContactId(contact);
    if (!entry)
        return;
    ServerListItem item;
    item.name = entry->item.name;
    item.itemId = NewItemId();
    item.type = type;
    SendEdit(PendingListEdit::Add, item);
}

void VupAccount::RemoveFromPrivacyList(int contact, WORD type)
{
    ServerListEntry* entry = FindEntryByContactId(contact);
    if (!entry)
        return;
    // The privacy item is matched by type and name, since the contact's entry holds no reference
    // to it; the delete needs the ids of the item found.
    for (const ServerListEntry& other : m_itemList) {
        if (other.item.type == type && other.item.name == entry->item.name) {
            SendEdit(PendingListEdit::Delete, other.item);
            return;
        }
    }
}

// Mirrors a privacy-list change into the contact's properties and announces it. A name without a
// contact is skipped; BuildContactList sets the flag if one turns up at a later reconciliation.
void VupAccount::NotifyPrivacyFlag(const CJuxString& name, WORD type, BYTE on)
{
    CContactList* list = ContactList();
    ServerListEntry* contact = FindContactEntry(name);
    if (!list || !contact || !contact->contactId)
        return;
    list->SetByte(contact->contactId, CJuxString(PrivacyKey(type)), on);
    ContactStatus status;
    FillContactStatusInfo(contact->contactId, status);
    list->NotifyContactStatusChanged(contact->contactId, status);
}

// Answers are matched by request id alone, so one for an id not on file is ignored. Each pending
// edit is used up by its first answer, whatever the result.
void VupAccount::HandleEditAck(const BYTE* frame, int length)
{
    CSnacListEditAck ack;
    if (!ack.Unpack(frame, length))
        return;
    auto pending = m_pendingEdits.find(ack.GetRequestId());
    if (pending == m_pendingEdits.end())
        return;
    // Copied before the erase, which destroys the stored edit; the code below still reads it, and
    // SendEdit may insert into the same map.
    const PendingListEdit edit = pending->second;
    m_pendingEdits.erase(pending);
    const WORD result = ack.GetResult();
    if (result == CSnacListEditAck::AuthorizationRequired) {
        if (edit.kind != PendingListEdit::Add)
            return;
        // The add is sent once more with an empty TLV 0x0066, the mark of a contact still awaiting
        // authorization, and under a new request id. HandleAuthReply takes the mark off when the
        // contact agrees.
        ServerListItem item = edit.item;
        item.data.push_back(CTLV(0x0066, 0, nullptr));
        SendEdit(PendingListEdit::Add, item);
        PostWarning(CVupPlugin::Instance().Text(116, "Contact is authorization required"));
        return;
    }
    if (result != CSnacListEditAck::Ok) {
        const CJuxString text = ack.GetResultText();
        if (text.GetLength())
            PostWarning(text);
        return;
    }
    ApplyEdit(edit);
}

// Applies an acknowledged edit to m_itemList and the contact list. An entry that has vanished
// since the request was sent makes an update or delete a no-op. MoveDelete matches no branch on
// purpose: the entry must survive until MoveAdd relocates it.
void VupAccount::ApplyEdit(const PendingListEdit& edit)
{
    CContactList* list = ContactList();
    if (!list)
        return;
    const ServerListItem& item = edit.item;
    // The type is compared too, because a contact and a privacy item are looked up through the
    // same helper.
    auto byItemId = [&]() -> std::vector<ServerListEntry>::iterator {
        for (auto it = m_itemList.begin(); it != m_itemList.end(); ++it) {
            if (it->item.itemId == item.itemId && it->item.type == item.type)
                return it;
        }
        return m_itemList.end();
    };
    switch (item.type) {
    case ServerListItem::Group: {
        // Groups are found by group id, as their edits are sent with item id 0.
        auto it = m_itemList.begin();
        for (; it != m_itemList.end(); ++it) {
            if (it->item.type == ServerListItem::Group && it->item.groupId == item.groupId)
                break;
        }
        if (edit.kind == PendingListEdit::Add) {
            ServerListEntry entry;
            entry.item = item;
            entry.contactId = CreateGroupForItem(*list, item);
            m_itemList.push_back(entry);
        } else if (edit.kind == PendingListEdit::Update && it != m_itemList.end()) {
            // Name and data are copied field by field, so the entry keeps its contact id.
            it->item.name = item.name;
            it->item.data = item.data;
            list->SetString(it->contactId, CJuxString(u"Account name"), item.name);
            list->SetString(it->contactId, CJuxString(u"CL Alias"), item.name);
            list->NotifyGroupChanged(it->contactId);
        } else if (edit.kind == PendingListEdit::Delete && it != m_itemList.end()) {
            // The contact list deletes the members with their group; their
            // entries go too, so their next messages come as strangers'.
            list->DeleteGroup(it->contactId);
            m_itemList.erase(it);
            std::erase_if(m_itemList, [&](const ServerListEntry& entry) {
                return entry.item.type == ServerListItem::Contact && entry.item.groupId == item.groupId;
            });
        }
        break;
    }
    case ServerListItem::Contact: {
        if (edit.kind == PendingListEdit::Add) {
            ServerListEntry* group = FindGroupEntry(item.groupId);
            // Only an entry of no group (local, a stranger's) becomes the
            // added item; a copy in another group stays what it is.
            if (ServerListEntry* existing = FindUngroupedContactEntry(item.name)) {
                // Only the item is replaced; contact id and status live on. The stranger flag may
                // stay set, as a group id other than 0 is enough to exempt the entry from
                // KeepStrangersBounded and to get it into the cache.
                existing->item = item;
                if (group)
                    list->MoveContact(existing->contactId, group->contactId);
            } else if (group) {
                ServerListEntry entry;
                entry.item = item;
                entry.contactId = CreateContactForItem(*list, group->contactId, item, item.name);
                m_itemList.push_back(entry);
            }
        } else if (edit.kind == PendingListEdit::Update) {
            auto it = byItemId();
            if (it == m_itemList.end())
                break;
            it->item.name = item.name;
            it->item.data = item.data;
            // A missing or empty alias falls back to the account name, so the contact is never
            // shown nameless for want of one.
            const CTLV* alias = item.data.GetTLV(0x0131);
            list->SetString(it->contactId, CJuxString(u"CL Alias"),
                            alias && alias->GetDataLength()
                                ? VupText::Decode(alias->GetData(), alias->GetDataLength(), VupText::CodePageUtf8)
                                : item.name);
            list->NotifyContactChanged(it->contactId);
        } else if (edit.kind == PendingListEdit::Delete) {
            auto it = byItemId();
            if (it == m_itemList.end())
                break;
            // The contact goes first, while the iterator still leads to its id.
            list->DeleteContact(it->contactId);
            m_itemList.erase(it);
        } else if (edit.kind == PendingListEdit::MoveAdd) {
            // The copy the move was asked for, not others of the same name.
            ServerListEntry* group = FindGroupEntry(item.groupId);
            for (ServerListEntry& entry : m_itemList) {
                if (entry.item.type != ServerListItem::Contact || entry.item.groupId != edit.fromGroupId ||
                    entry.item.itemId != edit.fromItemId || !(entry.item.name == item.name))
                    continue;
                // The entry is changed in place, keeping contact id, status and history of
                // authorization. For example, a contact at group 5, item 1030 moved to group 7
                // becomes group 7, item 1031, with the same contact.
                entry.item.groupId = item.groupId;
                entry.item.itemId = item.itemId;
                if (group && group->contactId && entry.contactId)
                    list->MoveContact(entry.contactId, group->contactId);
                break;
            }
        }
        break;
    }
    case ServerListItem::Visible:
    case ServerListItem::Invisible:
    case ServerListItem::Ignore:
        if (edit.kind == PendingListEdit::Add) {
            ServerListEntry entry;
            entry.item = item;
            m_itemList.push_back(entry);
            NotifyPrivacyFlag(item.name, item.type, 1);
        } else if (edit.kind == PendingListEdit::Delete) {
            auto it = byItemId();
            if (it == m_itemList.end())
                break;
            // Copied out because the erase ends the entry. The erase also comes before the
            // notification, so the list no longer holds the item when the status is reported.
            const CJuxString name = it->item.name;
            m_itemList.erase(it);
            NotifyPrivacyFlag(name, item.type, 0);
        }
        break;
    default:
        break;
    }
    ItemListChanged();  // renamed or removed entries
}

// Shows the request as a message from its sender and marks his entry.
void VupAccount::HandleAuthRequest(const BYTE* frame, int length)
{
    CSnacIncomingAuthRequest request;
    if (!request.Unpack(frame, length))
        return;
    const CJuxString text = CVupPlugin::Instance().Text(38, "Authorization request: ") + request.GetText();
    // A refused stranger gets no "requested" mark.
    if (!DeliverMessage(request.GetScreenName(), 0, CVupPlugin::Instance().Picture(33), text, CJuxString(), CTime()))
        return;
    // Looked up after delivery, not before, so that an entry added while delivering is found as
    // well.
    if (ServerListEntry* entry = FindContactEntry(request.GetScreenName()))
        entry->authRequested = 1;
}

// Reports the contact's answer as a message. A grant also lifts the awaiting mark, here and on the
// server; a refusal leaves the item as it is. Answers from names without an entry are dropped.
void VupAccount::HandleAuthReply(const BYTE* frame, int length)
{
    CSnacIncomingAuthReply reply;
    if (!reply.Unpack(frame, length))
        return;
    ServerListEntry* entry = FindContactEntry(reply.GetScreenName());
    if (!entry)
        return;
    CVupPlugin& plugin = CVupPlugin::Instance();
    const CJuxString text = entry->item.name + CJuxString(u"\n") +
                            (reply.IsGranted() ? plugin.Text(36, "Accepted your authorization")
                                               : plugin.Text(37, "Declined your authorization"));
    if (reply.IsGranted()) {
        for (auto it = entry->item.data.begin(); it != entry->item.data.end(); ++it) {
            if (it->GetType() != 0x0066)
                continue;
            // The erase invalidates the iterator, so the loop has to end with the break below.
            entry->item.data.erase(it);
            const ServerListItem item = entry->item;
            // Sent directly and not through SendEdit: the entry has already been changed, so no
            // pending edit is filed and HandleEditAck has nothing left to apply.
            Send([&](WORD sequence, BYTE* buffer) {
                CSnacListUpdate packet(sequence, static_cast<DWORD>(std::rand()), item.name, item.groupId, item.itemId,
                                       ServerListItem::Contact, item.data);
                return packet.Pack(buffer);
            });
            break;
        }
    }
    if (CContactList* list = ContactList()) {
        ContactStatus status;
        FillContactStatusInfo(entry->contactId, status);
        list->NotifyContactStatusChanged(entry->contactId, status);
    }
    DeliverMessage(entry->item.name, 0, plugin.Picture(33), text, CJuxString(), CTime());
}
