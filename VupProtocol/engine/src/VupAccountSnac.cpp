// The SNAC dispatcher, the meta service's replies and the delivery of
// incoming messages to the contact list.
#include <ctime>
#include <cstdlib>

#include "CContactList.h"
#include "CMetaInfoReply.h"
#include "CMetaOfflineMessage.h"
#include "CSnacMetaReply.h"
#include "CSnacMetaRequest.h"
#include "CTime.h"
#include "MessageRecord.h"
#include "VupAccount.h"

namespace {

// The stored date of an offline message (UTC); now when it is not a date.
CTime StoredTime(const CMetaOfflineMessage& message)
{
    std::tm when{};
    // A tm counts years from 1900 and months from 0, so March 2005 is stored as 105 and 2.
    when.tm_year = message.GetYear() - 1900;
    when.tm_mon = message.GetMonth() - 1;
    when.tm_mday = message.GetDay();
    when.tm_hour = message.GetHour();
    when.tm_min = message.GetMinute();
    // Checked before the conversion, because timegm does not refuse such values but carries them
    // over: month 13 would become January of the next year.
    if (message.GetYear() < 1970 || message.GetMonth() < 1 || message.GetMonth() > 12 || message.GetDay() < 1 ||
        message.GetDay() > 31 || message.GetHour() > 23 || message.GetMinute() > 59)
        return CTime();
    // timegm reads the fields as UTC; mktime would shift them by the local time zone.
    return CTime(static_cast<int64_t>(timegm(&when)));
}

}  // namespace

// Unpacks only the header to choose a handler by family. The whole frame is passed on as well,
// because the handlers unpack it again with the packet class that fits the subtype.
void VupAccount::HandleSnac(const BYTE* frame, int length)
{
    CSnacPacket header;
    if (!header.Unpack(frame, length))
        return;
    switch (header.GetFamily()) {
    case 0x01: HandleServiceSnac(header, frame, length); break;
    case 0x02: HandleLocationSnac(header, frame, length); break;
    case 0x03: HandleBuddySnac(header, frame, length); break;
    case 0x04: HandleMessageSnac(header, frame, length); break;
    case 0x13: HandleListSnac(header, frame, length); break;
    case 0x15: HandleMetaSnac(header, frame, length); break;
    case 0x17: HandleAuthSnac(header, frame, length); break;
    default: break;  // contacts and messages come with their own handlers
    }
}

void VupAccount::HandleMetaSnac(const CSnacPacket& header, const BYTE* frame, int length)
{
    if (header.GetSubtype() != 0x03)
        return;
    CSnacMetaReply reply;
    if (!reply.Unpack(frame, length))
        return;
    switch (reply.GetReplyType()) {
    case CSnacMetaReply::OfflineMessage:
        HandleOfflineMessage(frame, length);
        break;
    // The request to delete the stored messages goes out only at the end mark, after the messages
    // that came before it have been handled.
    case CSnacMetaReply::EndOfOfflineMessages: {
        const DWORD owner = OwnerNumber();
        Send([&](WORD sequence, BYTE* buffer) {
            CSnacMetaRequest packet(sequence, static_cast<DWORD>(std::rand()), 10, owner,
                                    CSnacMetaRequest::DeleteOfflineMessages, static_cast<WORD>(std::rand()));
            return packet.Pack(buffer);
        });
        break;
    }
    case CSnacMetaReply::MetaReply: {
        // The search gets the frame first; only a frame it does not recognise is tried as contact
        // details.
        if (HandleSearchReply(frame, length))
            break;
        CMetaInfoReply info;
        if (info.Unpack(frame, length))
            StoreDetails(info.GetInfoSubtype(), frame, length);
        break;
    }
    default:
        break;
    }
}

void VupAccount::HandleOfflineMessage(const BYTE* frame, int length)
{
    CMetaOfflineMessage message;
    if (!message.Unpack(frame, length))
        return;
    // The stored length counts the closing zero.
    CJuxString text = message.GetText();
    int length16 = text.GetLength();
    // Takes off closing zeros only: "Hi" with one zero has length 3 and is cut to 2. A text of
    // nothing but zeros ends at 0 and is dropped.
    while (length16 > 0 && text.GetUnits()[length16 - 1] == 0)
        --length16;
    if (length16 == 0)
        return;
    text = text.Substring(0, length16);
    // The stored date travels as the record's time here, while HandleMessageSnac writes it into a
    // heading of the text.
    DeliverMessage(message.GetSenderUin(), 1, -1, text, CJuxString(), StoredTime(message));
}

// Finds or makes the contact for a sender, then posts the message to it. Strangers pass the list's
// screening first. False means that nothing was posted: empty text, no list, a screened sender or
// no contact.
bool VupAccount::DeliverMessage(const CJuxString& sender, int kind, int image, const CJuxString& text,
                                const CJuxString& secondText, const CTime& time)
{
    CContactList* list = ContactList();
    if (text.GetLength() == 0 || !list)
        return false;
    MessageRecord record;
    record.kind = kind;
    record.image = image;
    record.time = time;
    record.text = text;
    record.secondText = secondText;

    ServerListEntry* entry = FindContactEntry(sender);
    // A stranger's contact may have gone from the list (the list keeps only
    // so many): the sender is then screened anew.
    const bool listed = entry && entry->contactId != 0 && list->GetContactAccount(entry->contactId) != 0;
    // The short way needs an entry whose contact still exists and is a regular one. Everyone else
    // is treated as a stranger, even with an entry from an earlier message.
    if (listed && !list->IsNotInList(entry->contactId)) {
        record.contact = entry->contactId;
    } else {
        // A stranger: screened before the message reaches the list.
        if (list->GetAcceptOnlyFromList())
            return false;
        // Three cases: no entry yet, so one is added; an entry whose contact is gone, so it gets a
        // new temporary one; or an entry with a living temporary contact, which is used as it is.
        if (!entry) {
            entry = &AddStrangerEntry(sender, list->FindOrAddNotInList(static_cast<unsigned>(m_accountNo), sender));
        } else if (!listed) {
            SetEntryContact(*entry, list->FindOrAddNotInList(static_cast<unsigned>(m_accountNo), sender));
        }
        record.contact = entry->contactId;
        // The check needs a contact number, hence the temporary contact made above. When it
        // refuses, the entry keeps that contact for the sender's next message.
        if (!list->CheckAntiSpam(record.contact, record))
            return false;
        list->DeleteNotInList(record.contact);
        const int contact = CreateContactForItem(*list, 0, entry->item, sender);
        // The entry still holds the number of the temporary contact just deleted, so it must be
        // pointed at the new one before later messages look it up.
        SetEntryContact(*entry, contact);
        record.contact = contact;
    }
    if (record.contact == 0)
        return false;
    list->PostMessageReceived(record.contact, record);
    return true;
}
