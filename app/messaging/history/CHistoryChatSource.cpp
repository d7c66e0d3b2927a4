#include "CHistoryChatSource.h"

#include <iterator>

#include "CHistoryStore.h"
#include "HistoryChatItems.h"

CHistoryChatSource::CHistoryChatSource(Services::CServicesManager* services, const CJuxString& programDir,
                                       int contact, int base, const CJuxString& ownName)
    : m_services(services), m_programDir(programDir), m_contact(contact), m_base(base), m_ownName(ownName)
{
}

void CHistoryChatSource::KeepUnsaved(int number, const ChatMessageItem& item)
{
    if (number >= 0)
        m_unsaved[number] = item;
}

int CHistoryChatSource::UnsavedBefore(int n) const
{
    return static_cast<int>(std::distance(m_unsaved.begin(), m_unsaved.lower_bound(n)));
}

void CHistoryChatSource::Load(int first, int count, std::vector<ChatMessageItem>& items)
{
    if (first < 0 || count <= 0)
        return;
    const int end = first + count;
    const int fileFirst = m_base + first - UnsavedBefore(first);
    const int fileCount = count - (UnsavedBefore(end) - UnsavedBefore(first));
    std::vector<HistoryItem> loaded;
    if (fileCount > 0)
        CHistoryStore(m_services, m_programDir).LoadRange(m_contact, fileFirst, fileCount, loaded, m_ownName);
    items.reserve(items.size() + static_cast<size_t>(count));
    auto kept = m_unsaved.lower_bound(first);
    size_t next = 0;
    for (int n = first; n < end; ++n) {
        if (kept != m_unsaved.end() && kept->first == n) {
            items.push_back(kept->second);
            ++kept;
        } else if (next < loaded.size()) {
            items.push_back(ToChatMessageItem(loaded[next++]));
        }
    }
}
