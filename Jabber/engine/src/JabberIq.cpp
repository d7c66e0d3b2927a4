// iq stanzas of an account: answers to its requests and requests to it.
#include "JabberAccount.h"
#include "XmlText.h"

namespace {

constexpr const char16_t* StanzasNs = u"urn:ietf:params:xml:ns:xmpp-stanzas";

std::u16string Text(const char16_t* value)
{
    return value ? std::u16string(value) : std::u16string();
}

}  // namespace

void JabberAccount::RegisterHandlers()
{
    // OnRosterPush reads the child, sender and id from the context, which is what the three Want
    // flags ask for.
    m_router.AddHandler([this](XmlNode* iq, IqContext& context) { OnRosterPush(iq, context); }, IqRouter::Set,
                        IqRouter::WantChild | IqRouter::WantFrom | IqRouter::WantId, u"jabber:iq:roster", u"query");
}

// Handlers come first, then answers to the account's own requests. Only an unserved get or set is
// answered with an error; a result or error never is, or two sides could keep answering each
// other.
void JabberAccount::OnIq(XmlNode* iq)
{
    const char16_t* type = iq->FindAttribute("type");
    if (!type)
        return;
    if (m_router.DispatchRequest(iq))
        return;
    std::u16string_view kind(type);
    if (kind == u"result" || kind == u"error") {
        std::u16string ownJid = m_boundJid.empty() ? std::u16string() : m_boundJid;
        // The sender is matched as well as the id. Nothing waiting gives an empty function, and
        // the stanza is dropped.
        IqTracker::Answer answer = m_tracker.Take(Text(iq->FindAttribute("id")), Text(iq->FindAttribute("from")),
                                                  ownJid, m_server, GetTickCount());
        if (answer)
            answer(iq);
        return;
    }
    if (kind != u"get" && kind != u"set")
        return;
    // A request nobody here serves.
    auto error = MakeIq("error", iq->FindAttribute("id"), iq->FindAttribute("from"));
    XmlNode* condition = error->NewChild("error");
    condition->AddAttribute("type", "cancel");
    condition->NewChild("service-unavailable")->AddAttribute("xmlns", StanzasNs);
    SendNode(*error);
}

// A null to leaves the answer without a named recipient, as for roster pushes.
void JabberAccount::SendIqResult(const char16_t* to, const char16_t* id)
{
    SendNode(*MakeIq("result", id, to));
}
