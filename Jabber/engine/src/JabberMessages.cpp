// Chat messages: sending with delivery events, receiving with the stranger
// screening, receipts and events answered only for messages let through.
#include <ctime>

#include "CContactList.h"
#include "ContactListEvents.h"
#include "JabberAccount.h"
#include "XmlText.h"

namespace {

constexpr const char16_t* EventNs = u"jabber:x:event";
constexpr uint32_t PendingExpiryMs = 3600000;

XmlNode* ChildWithNs(XmlNode* node, const char* name, const char16_t* xmlns)
{
    return node->FindChildWithAttribute(name, "xmlns", xmlns);
}

std::u16string TextOf(const XmlNode* node)
{
    return node && node->Text() ? std::u16string(node->Text()) : std::u16string();
}

// "CCYY-MM-DDThh:mm:ss[.sss](Z|+hh:mm)" or the older "CCYYMMDDThh:mm:ss"
// (UTC); -1 when it is neither.
int64_t ParseStamp(std::u16string_view text)
{
    std::string digits;
    for (char16_t c : text.substr(0, std::min<size_t>(text.size(), 19))) {
        if (c >= u'0' && c <= u'9')
            digits += static_cast<char>(c);
        else if (c != u'-' && c != u':' && c != u'T')
            break;
    }
    if (digits.size() != 14)
        return -1;
    std::tm tm{};
    tm.tm_year = std::stoi(digits.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(digits.substr(4, 2)) - 1;
    tm.tm_mday = std::stoi(digits.substr(6, 2));
    tm.tm_hour = std::stoi(digits.substr(8, 2));
    tm.tm_min = std::stoi(digits.substr(10, 2));
    tm.tm_sec = std::stoi(digits.substr(12, 2));
    if (tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
        return -1;
    int64_t seconds = static_cast<int64_t>(timegm(&tm));
    // A numeric offset after the seconds (and any fraction).
    size_t zone = text.find_first_of(u"+-", 19);
    if (zone != std::u16string_view::npos && zone + 6 <= text.size()) {
        int hours = (text[zone + 1] - u'0') * 10 + (text[zone + 2] - u'0');
        int minutes = (text[zone + 4] - u'0') * 10 + (text[zone + 5] - u'0');
        int offset = (hours * 60 + minutes) * 60;
        seconds += text[zone] == u'+' ? -offset : offset;
    }
    return seconds;
}

}  // namespace

std::u16string JabberAccount::FullJid(const std::u16string& jid)
{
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
    for (auto it = m_pendingMessages.begin(); it != m_pendingMessages.end();) {
        if (now - it->second.sentTick > PendingExpiryMs)
            it = m_pendingMessages.erase(it);
        else
            ++it;
    }
}

void JabberAccount::SendChatMessage(const std::u16string& jid, const std::u16string& text, int messageId,
                                    bool special)
{
    PrunePendingMessages();
    std::u16string id = NewIqId();
    int n = XmlText::ParseIqId(id.c_str());
    XmlNode message("message");
    message.AddAttribute("type", "chat");
    message.AddAttribute("to", FullJid(jid).c_str());
    message.AddAttribute("id", id.c_str());
    std::u16string clean = XmlText::CleanMessageText(text);
    if (special) {
        message.NewChild("body", u"[This is not a human readable message]");
        message.NewChild("x", clean.c_str())->AddAttribute("xmlns", u"jux:x:specmsg");
    } else {
        message.NewChild("body", clean.c_str());
    }
    m_pendingMessages[n] = PendingMessage{messageId, GetTickCount()};
    XmlNode* events = message.NewChild("x");
    events->AddAttribute("xmlns", EventNs);
    events->NewChild("composing");
    events->NewChild("delivered");
    events->NewChild("offline");
    SendNode(message);
}

void JabberAccount::OnMessageAck(int contactId, int n)
{
    auto it = m_pendingMessages.find(n);
    if (!contactId || it == m_pendingMessages.end())
        return;
    if (CContactList* list = ContactListService())
        list->PostMessageAck(contactId, it->second.messageId);
    m_pendingMessages.erase(it);
}

void JabberAccount::OnMessage(XmlNode* message)
{
    const char16_t* fromText = message->FindAttribute("from");
    if (!fromText || !*fromText)
        return;
    std::u16string from = fromText;
    if (ChildWithNs(message, "x", u"jux:x:gotaccount")) {
        // Only a contact already on the roster may ask for this.
        ContactRecord* record = m_store.Find(from);
        if (record && record->hasGroup)
            SendSubscription(XmlText::BareJid(from), "subscribed");
        return;
    }
    if (message->FindFirstChild("error") || message->AttributeIs("type", u"error") ||
        ChildWithNs(message, "data", u"http://jabber.org/protocol/ibb") ||
        ChildWithNs(message, "event", u"http://jabber.org/protocol/pubsub#event"))
        return;
    XmlNode* bodyNode = message->FindFirstChild("body");
    std::u16string text = TextOf(bodyNode);
    std::u16string subject = TextOf(message->FindFirstChild("subject"));
    if (!subject.empty())
        text = text.empty() ? subject : u"Subject: " + subject + u"\n" + text;
    // A claimed original sender is shown, never taken as the sender.
    if (XmlNode* addresses = ChildWithNs(message, "addresses", u"http://jabber.org/protocol/address")) {
        XmlNode* ofrom = addresses->FindChildWithAttribute("address", "type", u"ofrom");
        if (!text.empty() && ofrom && ofrom->FindAttribute("jid"))
            text = u"Message redirected from: " + std::u16string(ofrom->FindAttribute("jid")) + u"\n" + text;
    }
    bool wantsReceipt = ChildWithNs(message, "request", u"urn:xmpp:receipts") != nullptr;
    bool wantsDelivered = false;
    bool conference = false;
    int64_t stamp = -1;
    if (XmlNode* received = ChildWithNs(message, "received", u"urn:xmpp:receipts")) {
        int n = XmlText::ParseIqId(received->FindAttribute("id"));
        if (n != -1)
            OnMessageAck(m_store.GetContactId(from.c_str()), n);
    }
    if (XmlNode* delay = ChildWithNs(message, "delay", u"urn:xmpp:delay"))
        stamp = ParseStamp(delay->FindAttribute("stamp") ? delay->FindAttribute("stamp") : u"");
    for (int i = 1; XmlNode* x = message->FindChild("x", i); ++i) {
        const char16_t* xmlns = x->FindAttribute("xmlns");
        std::u16string_view ns = xmlns ? xmlns : u"";
        if (ns == u"jux:x:specmsg") {
            if (!x->Text() || !*x->Text())
                return;
            text = x->Text();
        } else if (ns == u"jabber:x:encrypted") {
            if (!x->Text() || !*x->Text())
                return;
            text = u"-----BEGIN PGP MESSAGE-----\n\n" + std::u16string(x->Text()) + u"\n-----END PGP MESSAGE-----\n";
        } else if (ns == EventNs && bodyNode) {
            if (x->FindFirstChild("delivered"))
                wantsDelivered = true;
        } else if (ns == EventNs) {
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
            conference = true;
        } else if (ns == u"jabber:x:delay" && stamp < 0 && x->FindAttribute("stamp")) {
            stamp = ParseStamp(x->FindAttribute("stamp"));
        }
    }
    if (conference || text.empty())
        return;
    // Line breaks as CR LF, whatever the sender used.
    std::u16string lines;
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

bool JabberAccount::DeliverMessage(const std::u16string& from, int kind, int image, const std::u16string& text,
                                   int64_t stamp)
{
    CContactList* list = ContactListService();
    if (!list || text.empty())
        return false;
    MessageRecord record;
    record.kind = kind;
    record.image = image;
    if (stamp >= 0)
        record.time = CTime(stamp);
    record.text = CJuxString(text.c_str());
    unsigned account = static_cast<unsigned>(m_accountNumber);
    auto admit = [&](ContactRecord* contact) {
        // A stranger who passed becomes a contact outside every group, kept
        // unsaved until the user takes it into the list.
        list->DeleteNotInList(contact->contactId);
        int id = list->AddStrangerContact(account);
        m_store.SetContactId(contact, id);
        list->SetString(id, CJuxString(ContactList::Keys::AccountName), CJuxString(contact->jid.c_str()));
        list->SetString(id, CJuxString(ContactList::Keys::Alias), CJuxString(contact->alias.c_str()));
        list->NotifyContactAdded(id);
    };
    ContactRecord* contact = m_store.Find(from);
    if (contact && contact->contactId && !list->IsNotInList(contact->contactId)) {
        record.contact = contact->contactId;
    } else {
        if (list->GetAcceptOnlyFromList())
            return false;
        if (!contact) {
            std::u16string bare = XmlText::BareJid(from);
            int stranger = list->FindOrAddNotInList(account, CJuxString(bare.c_str()));
            contact = m_store.Add(from);
            contact->hasAlias = true;
            contact->alias = XmlText::JidUserPart(contact->jid);
            m_store.SetContactId(contact, stranger);
            list->SetString(stranger, CJuxString(ContactList::Keys::AccountName), CJuxString(contact->jid.c_str()));
            list->SetString(stranger, CJuxString(ContactList::Keys::Alias), CJuxString(contact->alias.c_str()));
        }
        record.contact = contact->contactId;
        if (!list->CheckAntiSpam(contact->contactId, record))
            return false;
        admit(contact);
        record.contact = contact->contactId;
    }
    list->PostMessageReceived(record.contact, record);
    return true;
}
