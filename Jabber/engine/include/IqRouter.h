// Handlers of the iq requests ("get" and "set") an account receives, chosen
// by the namespace and name of the request's first child. Every handler that
// matches runs, in registration order.
//
// Threads: handlers are added on any thread under the lock; dispatch runs on
// the account's queue thread and calls the handlers outside the lock.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class XmlNode;

struct IqContext {
    int kind = 0;                   // IqRouter::Get or IqRouter::Set
    const char16_t* from = nullptr; // the iq's "from", or null
    const char16_t* xmlns = nullptr;
    std::u16string childName;
    XmlNode* child = nullptr;
    int contactId = 0;
    const char16_t* to = nullptr;
    const char16_t* id = nullptr;
};

class IqRouter {
public:
    static constexpr int Get = 4;
    static constexpr int Set = 8;

    // Fields a handler wants beyond child, its name, its namespace and the id.
    enum Fields { WantChild = 0x01, WantName = 0x02, WantNamespace = 0x04, WantFrom = 0x08, WantContact = 0x10,
                  WantTo = 0x20, WantId = 0x40 };

    using Handler = std::function<void(XmlNode* iq, IqContext& context)>;
    using ContactLookup = std::function<int(const char16_t* from)>;

    // Null namespace or child name accept any.
    void AddHandler(Handler handler, int typeMask, int fields, const char16_t* xmlns, const char16_t* childName);
    // True when at least one handler ran.
    bool DispatchRequest(XmlNode* iq, const ContactLookup& lookup = {});
    void Clear();

private:
    struct Entry {
        Handler handler;
        int typeMask;
        int fields;
        bool anyNamespace;
        std::u16string xmlns;
        bool anyName;
        std::u16string childName;
    };

    std::mutex m_lock;
    std::vector<Entry> m_handlers;
};
