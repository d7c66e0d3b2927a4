/*
 * Remembers sent queries with the function that awaits each answer, and gives that function out
 * once, when the id and sender of a reply fit. Expired entries are dropped during Take, without
 * their function being called.
 */
#include "IqTracker.h"

#include "XmlText.h"

namespace {

bool SameJid(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? static_cast<char16_t>(a[i] + 32) : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? static_cast<char16_t>(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

void IqTracker::Add(std::u16string id, int key, std::u16string to, Answer answer, uint32_t now)
{
    Entry entry{std::move(id), key, std::move(to), std::move(answer), now};
    // A new query with the same nonzero key takes the old one's place, so a late reply to the old
    // id finds nothing. Key 0 never replaces.
    if (key != 0) {
        for (Entry& existing : m_entries) {
            if (existing.key == key) {
                existing = std::move(entry);
                return;
            }
        }
    }
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(m_entries.size() + 8);
    m_entries.push_back(std::move(entry));
}

bool IqTracker::SenderMatches(const std::u16string& to, const std::u16string& from, const std::u16string& ownJid,
                              const std::u16string& server)
{
    // A query without an addressee may be answered without a sender, by any resource of the own
    // account, or by the server.
    if (to.empty()) {
        return from.empty() || SameJid(XmlText::BareJid(from), XmlText::BareJid(ownJid)) || SameJid(from, server);
    }
    return SameJid(from, to);
}

IqTracker::Answer IqTracker::Take(const std::u16string& id, const std::u16string& from, const std::u16string& ownJid,
                                  const std::u16string& server, uint32_t now)
{
    for (size_t i = 0; i < m_entries.size();) {
        // Unsigned subtraction survives the tick counter's wrap: sent at 0xFFFFFFF0 and now 0x10
        // gives 32.
        if (now - m_entries[i].sentTick > ExpiryMs)
            m_entries.erase(m_entries.begin() + static_cast<long>(i));
        else
            ++i;
    }
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->id == id && SenderMatches(it->to, from, ownJid, server)) {
            Answer answer = std::move(it->answer);
            m_entries.erase(it);
            return answer;
        }
    }
    // An empty function, which the caller must test before calling.
    return Answer();
}
