// Chat messages: sending with delivery events, receiving with the stranger
// screening, receipts and events answered only for messages let through.
#include <algorithm>
#include <ctime>

#include "CContactList.h"
#include "ContactListEvents.h"
#include "JabberAccount.h"
#include "XmlText.h"

namespace {

constexpr const char16_t* EventNs = u"jabber:x:event";
// One hour in milliseconds. A sent message that nobody acknowledged within this time is forgotten
// by the next PrunePendingMessages.
constexpr uint32_t PendingExpiryMs = 3600000;

// The children a message is read from, found in one walk over them: each
// the first of its name (with its namespace where one is given). The "x"
// children are read in a walk of their own, in order.
struct MessageParts {
    // An "x" child, yet found in this walk because it ends the handling of the message before the
    // other "x" children are looked at.
    XmlNode* gotAccount = nullptr;
    XmlNode* error = nullptr;
    XmlNode* ibb = nullptr;
    XmlNode* pubsub = nullptr;
    XmlNode* body = nullptr;
    XmlNode* subject = nullptr;
    XmlNode* addresses = nullptr;
    XmlNode* request = nullptr;
    XmlNode* received = nullptr;
    XmlNode* delay = nullptr;
};

MessageParts ReadParts(const XmlNode& message)
{
    MessageParts parts;
    // The first match wins, so a repeated element later in the message changes nothing. A null
    // xmlns accepts the element in whatever namespace it stands.
    auto first = [](XmlNode*& slot, XmlNode* child, const char16_t* xmlns) {
        if (!slot && (!xmlns || child->AttributeIs("xmlns", xmlns)))
            slot = child;
    };
    for (XmlNode* child : message.Children()) {
        std::string_view name = child->Name();
        if (name == "x")
            first(parts.gotAccount, child, u"jux:x:gotaccount");
        else if (name == "body")
            first(parts.body, child, nullptr);
        else if (name == "subject")
            first(parts.subject, child, nullptr);
        else if (name == "error")
            first(parts.error, child, nullptr);
        else if (name == "data")
            first(parts.ibb, child, u"http://jabber.org/protocol/ibb");
        else if (name == "event")
            first(parts.pubsub, child, u"http://jabber.org/protocol/pubsub#event");
        else if (name == "addresses")
            first(parts.addresses, child, u"http://jabber.org/protocol/address");
        else if (name == "request")
            first(parts.request, child, u"urn:xmpp:receipts");
        else if (name == "received")
            first(parts.received, child, u"urn:xmpp:receipts");
        else if (name == "delay")
            first(parts.delay, child, u"urn:xmpp:delay");
    }
    return parts;
}

// A missing node and a node without text both come out as an empty string, so callers need a
// single test for "nothing there".
std::u16string TextOf(const XmlNode* node)
{
    return node && node->Text() ? std::u16string(node->Text()) : std::u16string();
}

// Reads `count` digits at `at`; false unless all are digits.
bool Digits(std::u16string_view text, size_t at, size_t count, int& value)
{
    // ParseStamp relies on this refusal of short texts: it checks its separators by index only
    // after the digits were found.
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        value = value * 10 + (text[i] - u'0');
    }
    return true;
}

// Seconds since 1970 of a delay stamp, -1 unless it is well formed:
// "CCYY-MM-DDThh:mm:ss[.s+](Z|+hh:mm|-hh:mm)", or the older
// "CCYYMMDDThh:mm:ss" in UTC.
int64_t ParseStamp(std::u16string_view text)
{
    // The position of the "T" tells the forms apart: "20240229T12:30:05" has 17 characters and a
    // "T" at index 8, where the newer form has the first digit of the day. The fields then start
    // at 4, 6 and 9 instead of 5, 8 and 11.
    const bool older = text.size() == 17 && text[8] == u'T';
    const size_t month = older ? 4 : 5, day = older ? 6 : 8, time = older ? 9 : 11;
    int y, mo, d, h, mi, sec;
    // The last call proves that the text reaches at least time + 8 characters. The separator
    // checks below index into it without a length test, so they must stay after this line.
    if (!Digits(text, 0, 4, y) || !Digits(text, month, 2, mo) || !Digits(text, day, 2, d) ||
        !Digits(text, time, 2, h) || !Digits(text, time + 3, 2, mi) || !Digits(text, time + 6, 2, sec))
        return -1;
    if (text[time - 1] != u'T' || text[time + 2] != u':' || text[time + 5] != u':')
        return -1;
    if (!older && (text[4] != u'-' || text[7] != u'-'))
        return -1;
    int offset = 0;
    if (!older) {
        // The first character after the seconds, index 19 in the newer form. A fraction there is
        // skipped and does not count, but a dot without a digit after it makes the stamp
        // malformed.
        size_t at = time + 8;
        if (at < text.size() && text[at] == u'.') {
            size_t digits = ++at;
            while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
                ++at;
            if (at == digits)
                return -1;
        }
        // substr throws when it starts past the end. A text that stops right after the seconds
        // gives an empty zone, which is refused below, so the newer form must name its zone.
        std::u16string_view zone = text.substr(std::min(at, text.size()));
        int zh, zm;
        if (zone == u"Z")
            offset = 0;
        else if (zone.size() == 6 && (zone[0] == u'+' || zone[0] == u'-') && zone[3] == u':' &&
                 Digits(zone, 1, 2, zh) && Digits(zone, 4, 2, zm) && zh <= 23 && zm <= 59)
            offset = (zone[0] == u'+' ? 1 : -1) * (zh * 60 + zm) * 60;
        else
            return -1;
    }
    // These ranges come first because timegm would quietly carry excess values over, turning
    // minute 75 into the next hour. A leap second written as 60 is refused too.
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || sec > 59)
        return -1;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    // timegm reads the fields as UTC and normalises them in place. 30 February 2023 becomes 2
    // March, so the day and month no longer match what was read and the stamp is refused.
    int64_t seconds = static_cast<int64_t>(timegm(&tm));
    if (tm.tm_mday != d || tm.tm_mon != mo - 1)
        return -1;  // a day the month does not have
    // The zone is subtracted to get UTC: 14:00:00+02:00 has an offset of 7200 seconds and gives
    // 12:00:00. A time just after the start of 1970 with a positive zone can turn negative, which
    // AcceptedStamp refuses like a malformed one.
    return seconds - offset;
}

// The stamp when it is well formed and not in the future; else -1, the
// time of arrival.
int64_t AcceptedStamp(const char16_t* text)
{
    int64_t stamp = text ? ParseStamp(text) : -1;
    return stamp >= 0 && stamp <= static_cast<int64_t>(std::time(nullptr)) ? stamp : -1;
}

}  // namespace

std::u16string JabberAccount::FullJid(const std::u16string& jid)
{
    // The address is held to 255 UTF-16 units, here and again once the resource is added. An
    // address that already names a resource keeps it; otherwise the store's current resource is
    // appended, and without one the bare address is returned.
    std::u16string full = jid.substr(0, 255);
    if (full.find(u'/') != std::u16string::npos)
        return full;
    std::u16string resource = m_store.CurrentResource(jid);
    if (!resource.empty())
        full = (full + u"/" + resource).substr(0, 255);
    return full;
}

void JabberAccount::PrunePendingMessages()
{
    uint32_t now = GetTickCount();
    // The loop steps forward only when nothing was erased, because erase already returns the entry
    // that follows.
    for (auto it = m_pendingMessages.begin(); it != m_pendingMessages.end();) {
        if (now - it->second.sentTick > PendingExpiryMs)
            it = m_pendingMessages.erase(it);
        else
            ++it;
    }
}

// Sends one chat message and remembers it until the other side reports its arrival. Two numbers
// are involved: messageId is the caller's own, while the number inside the stanza id is the key
// under which OnMessageAck finds it again.
void JabberAccount::SendChatMessage(const std::u16string& jid, const std::u16string& text, int messageId,
                                    bool special)
{
    PrunePendingMessages();
    std::u16string id = NewIqId();
    // Read back from the id text with the same parser that OnMessage uses on incoming
    // acknowledgements, so both sides of the lookup agree.
    int n = XmlText::ParseIqId(id.c_str());
    XmlNode message("message");
    message.AddAttribute("type", "chat");
    message.AddAttribute("to", FullJid(jid).c_str());
    message.AddAttribute("id", id.c_str());
    std::u16string clean = XmlText::CleanMessageText(text);
    // A special message carries its real content in the "x" element and a fixed sentence in the
    // body for clients that don't know it. OnMessage puts the "x" text in place of that body.
    if (special) {
        message.NewChild("body", u"[This is not a human readable message]");
        message.NewChild("x", clean.c_str())->AddAttribute("xmlns", u"jux:x:specmsg");
    } else {
        message.NewChild("body", clean.c_str());
    }
    // Stored before the node is sent, so that an acknowledgement can't arrive ahead of its entry.
    m_pendingMessages[n] = PendingMessage{messageId, GetTickCount()};
    // Next to a body this element asks for events. The same element without a body is a report
    // about an earlier message, and OnMessage tells the two apart in that way.
    XmlNode* events = message.NewChild("x");
    events->AddAttribute("xmlns", EventNs);
    events->NewChild("composing");
    events->NewChild("delivered");
    events->NewChild("offline");
    SendNode(message);
}

// Reports an arrival once: the entry is erased, so a second acknowledgement with the same number
// finds nothing. A sender without a contact id leaves the entry waiting, whereas a missing contact
// list service still uses it up.
void JabberAccount::OnMessageAck(int contactId, int n)
{
    auto it = m_pendingMessages.find(n);
    if (!contactId || it == m_pendingMessages.end())
        return;
    if (CContactList* list = ContactListService())
        list->PostMessageAck(contactId, it->second.messageId);
    m_pendingMessages.erase(it);
}

// Builds the text from the parts, settles acknowledgements on the way, then hands the text to
// DeliverMessage and answers last. Acknowledgements must be handled before the check for an empty
// text, since a bare receipt has no text and ends there.
void JabberAccount::OnMessage(XmlNode* message)
{
    const char16_t* fromText = message->FindAttribute("from");
    if (!fromText || !*fromText)
        return;
    std::u16string from = fromText;
    const MessageParts parts = ReadParts(*message);
    if (parts.gotAccount) {
        // Only a contact already on the roster may ask for this.
        ContactRecord* record = m_store.Find(from);
        // Whether or not it is answered, such a message ends here and nothing of it is shown.
        if (record && record->hasGroup)
            SendSubscription(XmlText::BareJid(from), "subscribed");
        return;
    }
    if (parts.error || message->AttributeIs("type", u"error") || parts.ibb || parts.pubsub)
        return;
    XmlNode* bodyNode = parts.body;
    std::u16string text = TextOf(bodyNode);
    std::u16string subject = TextOf(parts.subject);
    // Subject "Hi" with body "there" becomes "Subject: Hi", a line break and "there". A subject
    // without a body stands alone, without the prefix.
    if (!subject.empty())
        text = text.empty() ? subject : u"Subject: " + subject + u"\n" + text;
    // A claimed original sender is shown, never taken as the sender.
    if (XmlNode* addresses = parts.addresses) {
        XmlNode* ofrom = addresses->FindChildWithAttribute("address", "type", u"ofrom");
        if (!text.empty() && ofrom && ofrom->FindAttribute("jid"))
            text = u"Message redirected from: " + std::u16string(ofrom->FindAttribute("jid")) + u"\n" + text;
    }
    bool wantsReceipt = parts.request != nullptr;
    bool wantsDelivered = false;
    bool conference = false;
    int64_t stamp = -1;
    if (XmlNode* received = parts.received) {
        // An id that doesn't parse as one of our numbers gives -1 and is ignored.
        int n = XmlText::ParseIqId(received->FindAttribute("id"));
        if (n != -1)
            OnMessageAck(m_store.GetContactId(from.c_str()), n);
    }
    // This stamp has precedence: the older "jabber:x:delay" below is read only while no accepted
    // stamp has been found.
    if (XmlNode* delay = parts.delay)
        stamp = AcceptedStamp(delay->FindAttribute("stamp"));
    // The order of the elements matters. Special and encrypted contents replace the text gathered
    // so far, including a subject or redirect line, while a link is put in front of whatever text
    // exists at that point.
    for (XmlNode* x : message->Children()) {
        if (x->Name() != "x")
            continue;
        const char16_t* xmlns = x->FindAttribute("xmlns");
        std::u16string_view ns = xmlns ? xmlns : u"";
        if (ns == u"jux:x:specmsg") {
            // An element of this kind without content discards the whole message, but
            // acknowledgements already handled stay in effect.
            if (!x->Text() || !*x->Text())
                return;
            text = x->Text();
        } else if (ns == u"jabber:x:encrypted") {
            if (!x->Text() || !*x->Text())
                return;
            text = u"-----BEGIN PGP MESSAGE-----\n\n" + std::u16string(x->Text()) + u"\n-----END PGP MESSAGE-----\n";
        } else if (ns == EventNs && bodyNode) {
            // With a body present the element is a request. The wish is only noted here and
            // answered after the message has passed the screening.
            if (x->FindFirstChild("delivered"))
                wantsDelivered = true;
        } else if (ns == EventNs) {
            // Both events settle the pending message: "offline" means that the server stored it
            // for later. A composing notice alone matches neither and is ignored.
            if (x->FindFirstChild("delivered") || x->FindFirstChild("offline")) {
                int n = XmlText::ParseIqId(TextOf(x->FindFirstChild("id")).c_str());
                if (n != -1)
                    OnMessageAck(m_store.GetContactId(from.c_str()), n);
            }
        } else if (ns == u"jabber:x:oob") {
            std::u16string url = TextOf(x->FindFirstChild("url"));
            if (!url.empty())
                text = text.empty() ? url : url + u"\n" + text;
        } else if (ns == u"jabber:x:conference") {
            // Conference invitations are not shown; the flag discards the message after the walk,
            // whatever text came with it.
            conference = true;
        } else if (ns == u"jabber:x:delay" && stamp < 0) {
            stamp = AcceptedStamp(x->FindAttribute("stamp"));
        }
    }
    if (conference || text.empty())
        return;
    // Line breaks as CR LF, whatever the sender used.
    std::u16string lines;
    // Carriage returns go first, so "a\r\nb" and "a\nb" reach ToCrLf as the same text. A lone
    // carriage return vanishes without leaving a break.
    for (char16_t c : text) {
        if (c != u'\r')
            lines += c;
    }
    text = XmlText::ToCrLf(lines);
    m_store.MarkMessageResource(from);
    if (!DeliverMessage(from, 0, -1, text, stamp))
        return;
    // Answers go out only for a message that was let through.
    const char16_t* id = message->FindAttribute("id");
    // The receipt repeats the sender's id so that it can be matched. A message without an id is
    // still answered, just without the attribute.
    if (wantsReceipt) {
        XmlNode receipt("message");
        receipt.AddAttribute("to", from.c_str());
        if (id)
            receipt.AddAttribute("id", id);
        XmlNode* received = receipt.NewChild("received");
        received->AddAttribute("xmlns", u"urn:xmpp:receipts");
        if (id)
            received->AddAttribute("id", id);
        SendNode(receipt);
    }
    // Sent without a body, which marks it as a report and not as a request. Both answers go out
    // when the sender asked in both ways.
    if (wantsDelivered) {
        XmlNode event("message");
        event.AddAttribute("to", from.c_str());
        XmlNode* x = event.NewChild("x");
        x->AddAttribute("xmlns", EventNs);
        x->NewChild("delivered");
        x->NewChild("id", id ? id : u"");
        SendNode(event);
    }
}

// Returns true only once the message has been posted to a contact. Known contacts get it directly;
// other senders pass the accept-only-from-list setting and the spam check first. OnMessage and
// OnPresence use the result to decide what may follow.
bool JabberAccount::DeliverMessage(const std::u16string& from, int kind, int image, const std::u16string& text,
                                   int64_t stamp)
{
    CContactList* list = ContactListService();
    if (!list || text.empty())
        return false;
    MessageRecord record;
    record.kind = kind;
    record.image = image;
    // A negative stamp leaves the record's own initial time in place.
    if (stamp >= 0)
        record.time = CTime(stamp);
    record.text = CJuxString(text.c_str());
    unsigned account = static_cast<unsigned>(m_accountNumber);
    auto admit = [&](ContactRecord* contact) {
        // A stranger who passed becomes a contact outside every group.
        list->DeleteNotInList(contact->contactId);
        int id = list->AddStrangerContact(account);
        m_store.SetContactId(contact, id);
        list->SetString(id, CJuxString(ContactList::Keys::AccountName), CJuxString(contact->jid.c_str()));
        list->SetString(id, CJuxString(ContactList::Keys::Alias), CJuxString(contact->alias.c_str()));
        list->NotifyContactAdded(id);
    };
    ContactRecord* contact = m_store.Find(from);
    // A stranger's contact may have gone from the list (the list keeps only
    // so many): the sender is then screened anew.
    const bool listed = contact && contact->contactId && list->GetContactAccount(contact->contactId) != 0;
    if (listed && !list->IsNotInList(contact->contactId)) {
        record.contact = contact->contactId;
    } else {
        // Checked before anything is created, so a refused sender leaves neither a store record
        // nor a temporary contact behind.
        if (list->GetAcceptOnlyFromList())
            return false;
        // A sender whose temporary entry still exists skips this block and is screened again under
        // the same id.
        if (!listed) {
            std::u16string bare = XmlText::BareJid(from);
            int stranger = list->FindOrAddNotInList(account, CJuxString(bare.c_str()));
            if (!contact) {
                contact = m_store.Add(from);
                contact->hasAlias = true;
                contact->alias = XmlText::JidUserPart(contact->jid);
                contact->stranger = true;
                // A flood of strangers keeps only so many; one whose contact
                // is shown (a chat or an unread message keeps it) stays.
                m_store.StrangerAdded(contact, [list](const ContactRecord& other) {
                    // True for a stranger who was admitted earlier: the contact still exists and
                    // has left the temporary list.
                    return other.contactId && list->GetContactAccount(other.contactId) != 0 &&
                           !list->IsNotInList(other.contactId);
                });
            }
            m_store.SetContactId(contact, stranger);
            list->SetString(stranger, CJuxString(ContactList::Keys::AccountName), CJuxString(contact->jid.c_str()));
            list->SetString(stranger, CJuxString(ContactList::Keys::Alias), CJuxString(contact->alias.c_str()));
        }
        record.contact = contact->contactId;
        // The check needs the contact id in the record. When it refuses, the temporary contact and
        // the store record remain for the sender's next attempt.
        if (!list->CheckAntiSpam(contact->contactId, record))
            return false;
        admit(contact);
        // Read again because admit has just deleted the old id; posting to that one would miss the
        // new contact.
        record.contact = contact->contactId;
    }
    list->PostMessageReceived(record.contact, record);
    return true;
}
