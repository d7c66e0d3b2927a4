/*
 * Keeps handlers with filters on request type, namespace and child name, and passes an incoming
 * get or set to each that matches, in the order they were added. Matching is done under the lock,
 * the calls after it. The result tells the caller whether any handler was found.
 */
#include "IqRouter.h"

#include "XmlNode.h"
#include "XmlText.h"

void IqRouter::AddHandler(Handler handler, int typeMask, int fields, const char16_t* xmlns, const char16_t* childName)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A null namespace or name matches everything; the flags keep that apart from an empty string,
    // which is compared like any other.
    m_handlers.push_back(Entry{std::move(handler), typeMask, fields, xmlns == nullptr, xmlns ? xmlns : u"",
                               childName == nullptr, childName ? childName : u""});
}

void IqRouter::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_handlers.clear();
}

bool IqRouter::DispatchRequest(XmlNode* iq, const ContactLookup& lookup)
{
    const char16_t* type = iq ? iq->FindAttribute("type") : nullptr;
    if (!type)
        return false;
    std::u16string_view kindText(type);
    int kind = kindText == u"get" ? Get : kindText == u"set" ? Set : 0;
    if (!kind)
        return false;
    XmlNode* child = iq->FirstChild();
    if (!child || child->Name().empty())
        return false;
    std::u16string childName = XmlText::Utf8ToUtf16(child->Name());
    const char16_t* xmlns = child->FindAttribute("xmlns");

    std::vector<Entry> matching;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const Entry& entry : m_handlers) {
            if (!(entry.typeMask & kind))
                continue;
            if (!entry.anyNamespace && (!xmlns || entry.xmlns != xmlns))
                continue;
            if (!entry.anyName && entry.childName != childName)
                continue;
            // Copied so that a handler can call AddHandler or Clear without blocking on this
            // non-recursive mutex, and so that Clear cannot destroy a handler while it runs.
            matching.push_back(entry);
        }
    }
    for (Entry& entry : matching) {
        IqContext context;
        context.kind = kind;
        context.child = child;
        context.childName = childName;
        context.xmlns = xmlns;
        context.id = iq->FindAttribute("id");
        // The contact lookup needs the sender, so WantContact fills it in too.
        if (entry.fields & (WantFrom | WantContact))
            context.from = iq->FindAttribute("from");
        if ((entry.fields & WantContact) && lookup)
            context.contactId = lookup(context.from);
        if (entry.fields & WantTo)
            context.to = iq->FindAttribute("to");
        entry.handler(iq, context);
    }
    return !matching.empty();
}
