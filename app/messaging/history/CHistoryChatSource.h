// A contact's history file as the store of a chat log: the log's stored
// message n is message base + n of the file (messages, not records: a long
// text kept in several records is one message). Messages the history does
// not have are kept by the chat log itself (ChatMessageItem::unsaved).
// GUI thread (the chat log view calls it while it pages).
#pragma once

#include <vector>

#include "CJuxString.h"
#include "IChatLogSource.h"

namespace Services {
class CServicesManager;
}

class CHistoryChatSource : public IChatLogSource {
public:
    // base: the file's number of the log's first stored message.
    CHistoryChatSource(Services::CServicesManager* services, const CJuxString& programDir, int contact, int base,
                       const CJuxString& ownName);

    void Load(int first, int count, std::vector<ChatMessageItem>& items) override;

private:
    Services::CServicesManager* m_services;
    CJuxString m_programDir;
    int m_contact;
    int m_base;
    CJuxString m_ownName;
};
