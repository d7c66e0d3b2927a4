// The anti-spam bot: screens messages from senders who are not in the list.
// A stranger's first message is dropped and answered with a question; a
// reply equal to the answer (case ignored) is dropped and answered with the
// confirmation, and lets exactly one later message through; any other reply
// is dropped silently, as is everything the sender writes after it.
//
// The lists live in memory only. Each holds at most MaxListed contacts, the
// oldest dropping out first, so a flood of strangers cannot grow them without
// end. The texts and the switch are settings under GuiGuid.
//
// Threads: Check runs on the thread of the account that received the
// message. One lock guards the lists; nothing else is called while it is
// held, and the texts go out as posted requests through the protocols
// manager, so an account's thread never waits for an account.
#pragma once

#include <functional>

#include "CJuxArray.h"
#include "CJuxCriticalSection.h"
#include "CJuxString.h"
#include "MessageRecord.h"

class CSettingsManager;

namespace Services {
class CServicesManager;
}

class CAntiSpamBot {
public:
    enum Text { Question = 0, Answer = 1, Confirmation = 2 };

    static constexpr int MaxListed = 1000;

    // accountOf gives the account of a contact, 0 when unknown.
    CAntiSpamBot(Services::CServicesManager* services, std::function<unsigned(int contact)> accountOf);

    // 1 when the message may be delivered, 0 when it is dropped.
    int Check(int contact, const MessageRecord& message);

    bool IsEnabled();
    void SetEnabled(bool enabled);
    // The stored text, or the built-in one when none is stored; empty for an
    // unknown number.
    CJuxString GetText(int which);
    // A changed answer makes everybody who was asked be asked again.
    void SetText(int which, const CJuxString& text);
    // Sends the text to the contact, silently, through its account.
    void SendText(int which, int contact);

private:
    CSettingsManager* Settings() const;
    static int IndexOf(const CJuxArray<int>& list, int contact);
    static void RemoveFrom(CJuxArray<int>& list, int contact);
    static void AppendCapped(CJuxArray<int>& list, int contact);
    static bool SameIgnoringCase(CJuxString a, CJuxString b);

    Services::CServicesManager* m_services;
    std::function<unsigned(int)> m_accountOf;
    CJuxCriticalSection m_lock;
    CJuxArray<int> m_asked;
    CJuxArray<int> m_passed;
    CJuxArray<int> m_failed;
};
