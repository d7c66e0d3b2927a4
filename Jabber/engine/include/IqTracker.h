// The iq requests an account sent and waits for, matched to their answers by
// the whole id (a running number and a random part) and by the sender: an
// answer must come from the address the request went to, or, for a request
// to the server, from the server, the account's own JID or no one.
//
// Entries expire ExpiryMs after they were added. Used on the account's queue
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class XmlNode;

class IqTracker {
public:
    static constexpr uint32_t ExpiryMs = 120000;
    using Answer = std::function<void(XmlNode* answer)>;

    struct Entry {
        std::u16string id;
        int key = 0;
        std::u16string to;  // empty: the server
        Answer answer;
        uint32_t sentTick = 0;
    };

    // A non-zero key keeps at most one entry of that key: a new one replaces it.
    void Add(std::u16string id, int key, std::u16string to, Answer answer, uint32_t now);
    // Drops expired entries, then removes and returns the answer of the entry
    // with that id whose address matches the sender; empty when none.
    Answer Take(const std::u16string& id, const std::u16string& from, const std::u16string& ownJid,
                const std::u16string& server, uint32_t now);
    void Reset() { m_entries.clear(); }
    void Free() { m_entries = std::vector<Entry>(); }
    size_t Count() const { return m_entries.size(); }

    // Whether an answer from `from` may answer a request sent to `to`.
    static bool SenderMatches(const std::u16string& to, const std::u16string& from, const std::u16string& ownJid,
                              const std::u16string& server);

private:
    std::vector<Entry> m_entries;
};
