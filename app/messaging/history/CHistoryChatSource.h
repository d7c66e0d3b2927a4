// A contact's history file as the store of a chat log: the log's stored
// message n is the message that begins in record base + n of the file.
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
