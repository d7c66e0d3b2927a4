// Presence: the account's own status out, the contacts' statuses in, and
// the subscription requests that arrive as presence.
#include "CContactList.h"
#include "JabberAccount.h"
#include "JabberImages.h"
#include "JabberTexts.h"
#include "XmlText.h"

namespace {

constexpr const char16_t* StatusNs = u"jux:x:status";
constexpr const char16_t* CapsNode = u"http://jux.example.net/caps";

// What one status number means when sent: the state the account keeps, the number for our own
// status element (0 for none) and the standard "show" text, where null leaves the element out.
struct Outgoing {
    int state;
    int extended;
    const char16_t* show;
};

// Several statuses share a standard "show" and differ in the extended number. Status 13 goes out
// as "dnd" with 8, so other clients see "dnd" while StatusFromExtended turns the 8 back into 13.
// Numbers not listed become plain 2.
Outgoing MapOutgoing(int status)
{
    switch (status) {
    case 3: return {3, 0, nullptr};
    case 5: return {5, 0, u"chat"};
    case 6: return {2, 4, nullptr};
    case 7: return {2, 5, nullptr};
    case 8: return {2, 6, nullptr};
    case 9: return {2, 7, nullptr};
    case 10: return {11, 10, u"away"};
    case 11: return {11, 0, u"away"};
    case 12: return {12, 0, u"xa"};
    case 13: return {14, 8, u"dnd"};
    case 14: return {14, 0, u"dnd"};
    default: return {2, 0, nullptr};
    }
}

// A missing, empty or unknown "show" counts as 2, the plain online status.
int StatusFromShow(const XmlNode* show)
{
    std::u16string_view text = show && show->Text() ? show->Text() : u"";
    if (text == u"away")
        return 11;
    if (text == u"xa")
        return 12;
    if (text == u"dnd")
        return 14;
    if (text == u"chat")
        return 5;
    return 2;
}

// The inverse of the extended column in MapOutgoing. 0 means an unknown value, and OnPresence then
// keeps the status taken from "show".
int StatusFromExtended(std::u16string_view value)
{
    if (value == u"4") return 6;
    if (value == u"5") return 7;
    if (value == u"6") return 8;
    if (value == u"7") return 9;
    if (value == u"8") return 13;
    if (value == u"10") return 10;
    return 0;
}

// Reads a priority into the range of a signed byte. A missing text or a character that is not a
// digit gives 0. "-1" becomes 255 after the mask and -1 after the cast, while an out-of-range
// "200" wraps to -56.
int Priority(const XmlNode* priority)
{
    if (!priority || !priority->Text())
        return 0;
    std::u16string_view text = priority->Text();
    bool negative = !text.empty() && text[0] == u'-';
    long value = 0;
    for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return 0;
        // The mask keeps a long row of digits from overflowing. It does not alter the low eight
        // bits, which are the ones used at the end.
        value = (value * 10 + (text[i] - u'0')) & 0xFFFF;
    }
    return static_cast<signed char>(static_cast<unsigned char>((negative ? -value : value) & 0xFF));
}

// Domains compare without regard to ASCII letter case.
bool SameDomain(std::u16string_view a, std::u16string_view b)
{
    // Two empty domains don't match, so an unset server name can't make a sender count as the
    // account's own server.
    if (a.empty() || a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? a[i] + 32 : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? b[i] + 32 : b[i];
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

// Puts the requested status into effect on a running session. Status 4 is treated as 3, and before
// login is complete nothing happens.
void JabberAccount::ApplyStatus()
{
    if (m_state.load() < 2)
        return;
    int status = m_requested.load() == 4 ? 3 : m_requested.load();
    Outgoing mapped = MapOutgoing(status);
    // The mapped states are all 2 or higher, so the check at the start of SendPresence still
    // passes after this change.
    m_state = mapped.state;
    m_extendedStatus = mapped.extended;
    SendPresence(status);
}

void JabberAccount::SendPresence(int status)
{
    if (m_state.load() < 2)
        return;
    Outgoing mapped = MapOutgoing(status);
    XmlNode presence("presence");
    presence.NewChild("priority", u"0");
    XmlNode* caps = presence.NewChild("c");
    caps->AddAttribute("xmlns", u"http://jabber.org/protocol/caps");
    caps->AddAttribute("node", CapsNode);
    caps->AddAttribute("ver", u"0.1.1.1");
    // Invisibility is expressed by the type of the presence, not by a "show" element. A server may
    // refuse it, which OnPresence handles.
    if (status == 3)
        presence.AddAttribute("type", "invisible");
    else if (mapped.show)
        presence.NewChild("show", mapped.show);
    if (mapped.extended) {
        XmlNode* x = presence.NewChild("x");
        x->AddAttribute("xmlns", StatusNs);
        x->AddAttribute("value", mapped.extended);
    }
    SendNode(presence);
}

void JabberAccount::SendSubscription(const std::u16string& jid, const char* type)
{
    if (m_state.load() < 2 || jid.empty())
        return;
    XmlNode presence("presence");
    presence.AddAttribute("to", jid.c_str());
    presence.AddAttribute("type", type);
    SendNode(presence);
}

void JabberAccount::OnPresence(XmlNode* presence)
{
    const char16_t* fromText = presence->FindAttribute("from");
    const char16_t* to = presence->FindAttribute("to");
    const char16_t* typeText = presence->FindAttribute("type");
    std::u16string_view type = typeText ? typeText : u"";
    // The server refusing our own presence: an invisible one falls back.
    if (type == u"error" && (!fromText || ContactStore::SameContact(fromText, m_boundJid))) {
        // Only a refused invisible status is repaired; other errors about our own presence are
        // dropped.
        if (m_requested.load() == 3 && m_state.load() >= 2) {
            Warn(JabberTexts::WarningInvisibleRefused, u"The server does not accept invisible presence; "
                                                         u"the account is shown online");
            // Must come before ApplyStatus, which reads it. It also keeps a second refusal from
            // repeating the warning, since the request is no longer 3.
            m_requested = 2;
            ApplyStatus();
            PostStatus(2);
        }
        return;
    }
    // A presence addressed to its own sender is our own, echoed by the server, and says nothing
    // about a contact.
    if (!fromText || (to && std::u16string_view(to) == fromText) || !ContactListService())
        return;
    std::u16string from = fromText;
    if (type.empty() || type == u"available") {
        // A presence from someone unknown creates no record; only messages and requests let
        // through by DeliverMessage do that.
        if (!m_store.Find(from))
            return;
        XmlNode* statusNode = presence->FindFirstChild("status");
        // The status from "show" is written first and may be overridden below: "dnd" gives 14, and
        // an extended value of 8 then makes it 13.
        m_store.UpdateResource(from, StatusFromShow(presence->FindFirstChild("show")),
                               statusNode && statusNode->Text() ? statusNode->Text() : nullptr,
                               Priority(presence->FindFirstChild("priority")));
        // The last extended status element with a known value counts.
        int status = 0;
        for (const XmlNode* x : presence->Children()) {
            const char16_t* value = x->FindAttribute("value");
            if (x->Name() == "x" && value && x->AttributeIs("xmlns", StatusNs) && StatusFromExtended(value))
                status = StatusFromExtended(value);
        }
        if (status) {
            m_store.SetResourceStatus(from, status);
        }
        UpdateContactStatus(from);
    } else if (type == u"unavailable") {
        // Held over the whole branch because the record pointer and its resource list are used
        // across several store calls.
        std::lock_guard<std::recursive_mutex> lock(m_store.Lock());
        ContactRecord* record = m_store.Find(from);
        if (!record)
            return;
        m_store.RemoveResource(from);
        // If the last resource left is the account's own session, it is removed as well. Otherwise
        // a contact entry for the account itself would go on looking online through this very
        // connection.
        if (record->resources.size() == 1 && !m_boundJid.empty() && m_store.FindResource(m_boundJid) &&
            m_store.Find(m_boundJid) == record)
            m_store.RemoveResource(m_boundJid);
        // Only when no resource remains does the contact go offline and take over the farewell
        // text. With another client still connected, its status goes on counting.
        if (record->resources.empty()) {
            XmlNode* statusNode = presence->FindFirstChild("status");
            record->bare.status = 0;
            record->bare.hasStatusText = statusNode && statusNode->Text();
            record->bare.statusText = record->bare.hasStatusText ? statusNode->Text() : u"";
        }
        UpdateContactStatus(from);
    } else if (type == u"subscribe") {
        // The account's own server is granted at once; any other service
        // asks the user like anyone else.
        if (from.find(u'@') == std::u16string::npos && SameDomain(XmlText::BareJid(from), m_server)) {
            // Two conditions lead here: the address has no "@" and its domain is our server. A
            // user on that same server has an "@" and goes through the request below.
            SendSubscription(from, "subscribed");
            return;
        }
        // Never granted on its own: the user answers the request.
        {
            // Marks a contact who is already known. A stranger has no record yet, so the flag is
            // set again after delivery. The lock ends before DeliverMessage is called.
            std::lock_guard<std::recursive_mutex> lock(m_store.Lock());
            if (ContactRecord* record = m_store.Find(from))
                record->authorizationRequest = true;
        }
        JabberImages::Register(m_services);
        CJuxString notice = JabberTexts::Get(30, u"Authorization request: ");
        const WCHAR* units = notice.GetUnits();
        std::u16string text = units ? std::u16string(units, static_cast<size_t>(notice.GetLength())) : u"";
        // The request is shown as a message and passes the same screening as one, so the setting
        // to accept only from the list also hides requests from strangers. The -1 stands for the
        // time of arrival.
        if (DeliverMessage(from, 0, JabberImages::At(JabberImages::Request), text + XmlText::BareJid(from), -1)) {
            std::lock_guard<std::recursive_mutex> lock(m_store.Lock());
            if (ContactRecord* record = m_store.Find(from))
                record->authorizationRequest = true;  // a stranger let through has a record now
        }
    } else if (type == u"subscribed") {
        ContactRecord* record = m_store.Find(from);
        if (!record)
            return;
        // Adds our side to the subscription: 0 becomes 1 and 2 becomes 3. Values 1 and 3 stay, so
        // a repeated answer changes nothing.
        int subscription = record->subscription == 2 ? 3 : record->subscription == 0 ? 1 : record->subscription;
        WriteSubscription(record, subscription);
    }
}
