/*
 * Numbers the log's entries by merging two ordered sequences. Messages come by index from the
 * source, or from m_kept when there is none; the extras always stay in memory, each with the count
 * of messages before it. Append sorts an item into one of the two, and Load puts them back in
 * their common order.
 */
#include "CChatLogEntries.h"

#include <algorithm>

void CChatLogEntries::Reset(IChatLogSource* source, int stored)
{
    m_source = source;
    m_sourceBase = 0;
    m_messages = source ? std::max(stored, 0) : 0;
    m_kept.clear();
    m_extras.clear();
    m_unsaved = 0;
}

// With a source, the base moves past the cleared messages, so index 0 then means the first message
// stored afterwards.
void CChatLogEntries::Clear()
{
    if (m_source)
        m_sourceBase += m_messages;
    m_messages = 0;
    m_kept.clear();
    m_kept.shrink_to_fit();
    m_extras.clear();
    m_extras.shrink_to_fit();
    m_unsaved = 0;
}

void CChatLogEntries::Append(const ChatMessageItem& item)
{
    if (IsMessage(item.kind) && !(m_source && item.unsaved)) {
        if (!m_source)
            m_kept.push_back(item);
        // With a source the message is only counted; its content is read back from there by Load.
        ++m_messages;
    } else if (IsEntry(item.kind)) {
        m_unsaved += IsMessage(item.kind) ? 1 : 0;
        m_extras.push_back(Extra{m_messages, item});
    }
}

void CChatLogEntries::AppendStored(int count)
{
    if (m_source && count > 0)
        m_messages += count;
}

// Binary search for the number of extras that stand before an entry. Extras with `after` 2, 2 and
// 5 are entries 2, 3 and 7, so entry 7 has two before it.
int CChatLogEntries::ExtrasBefore(int entry) const
{
    // Extra k is entry k + after, which grows with k.
    int low = 0;
    int high = static_cast<int>(m_extras.size());
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (mid + m_extras[static_cast<size_t>(mid)].after < entry)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void CChatLogEntries::LoadMessages(int first, int count, std::vector<ChatMessageItem>& items) const
{
    if (count <= 0)
        return;
    if (m_source) {
        m_source->Load(m_sourceBase + first, count, items);
        return;
    }
    const int end = std::min(first + count, static_cast<int>(m_kept.size()));
    for (int i = std::max(first, 0); i < end; ++i)
        items.push_back(m_kept[static_cast<size_t>(i)]);
}

void CChatLogEntries::Load(int first, int count, std::vector<ChatMessageItem>& items) const
{
    first = std::max(first, 0);
    const int end = std::min(first + std::max(count, 0), Count());
    if (first >= end)
        return;
    int extra = ExtrasBefore(first);
    const int extrasEnd = ExtrasBefore(end);
    std::vector<ChatMessageItem> messages;
    // With extras at entries 2, 3 and 7, loading entries 3 to 7 reads three messages from index 3
    // - 1 = 2; they become entries 4, 5 and 6.
    LoadMessages(first - extra, (end - extrasEnd) - (first - extra), messages);
    size_t message = 0;
    for (int entry = first; entry < end; ++entry) {
        const auto at = static_cast<size_t>(extra);
        if (extra < extrasEnd && extra + m_extras[at].after == entry) {
            items.push_back(m_extras[at].item);
            ++extra;
        } else if (message < messages.size()) {
            items.push_back(std::move(messages[message++]));
        }
    }
}

void CChatLogEntries::SetMessageAck(int messageId, int image)
{
    auto mark = [&](ChatMessageItem& item) {
        if (item.kind != ChatMessageItem::Outgoing || item.messageId != messageId)
            return false;
        item.imageId = image;
        return true;
    };
    // Newest first, and only the first match is marked. Messages held by a source are not changed
    // here.
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (mark(*it))
            return;
    }
    for (auto it = m_extras.rbegin(); it != m_extras.rend(); ++it) {
        if (mark(it->item))
            return;
    }
}
