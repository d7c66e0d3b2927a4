// A contact's history file as the store of a chat log: the log's stored
// message n is message base + n of the file (messages, not records: a long
// text kept in several records is one message), except the messages the log
// was told could not be saved: those the source keeps itself, in their place,
// and the file's messages after them move up by one each.
// GUI thread (the chat log view calls it while it pages).
#pragma once

#include <map>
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
    void KeepUnsaved(int number, const ChatMessageItem& item) override;

private:
    // Unsaved messages numbered below n.
    int UnsavedBefore(int n) const;

    Services::CServicesManager* m_services;
    CJuxString m_programDir;
    int m_contact;
    int m_base;
    CJuxString m_ownName;
    std::map<int, ChatMessageItem> m_unsaved;
};
