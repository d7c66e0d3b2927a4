/*
 * Serves pages of a chat log from the history store, shifting the log's message numbers by the
 * base.
 */
#include "CHistoryChatSource.h"

#include "CHistoryStore.h"
#include "HistoryChatItems.h"

CHistoryChatSource::CHistoryChatSource(Services::CServicesManager* services, const CJuxString& programDir,
                                       int contact, int base, const CJuxString& ownName)
    : m_services(services), m_programDir(programDir), m_contact(contact), m_base(base), m_ownName(ownName)
{
}

void CHistoryChatSource::Load(int first, int count, std::vector<ChatMessageItem>& items)
{
    if (first < 0 || count <= 0)
        return;
    std::vector<HistoryItem> loaded;
    // No result is checked: whatever reached loaded is appended, so the caller can get fewer than
    // count items.
    CHistoryStore(m_services, m_programDir).LoadRange(m_contact, m_base + first, count, loaded, m_ownName);
    items.reserve(items.size() + loaded.size());
    for (const HistoryItem& item : loaded)
        items.push_back(ToChatMessageItem(item));
}
