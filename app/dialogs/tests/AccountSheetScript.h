// An account's options sheet that runs a test script from its own loop, and
// a queue that counts the protocols manager's "Account changed" (the option
// pages' report of a new login name).
#pragma once

#include <atomic>
#include <functional>

#include "CAccountOptionsSheet.h"
#include "CEventsClient.h"
#include "DialogTestSupport.h"

namespace dialogtest {

class ScriptedSheet : public Scripted<CAccountOptionsSheet, ScriptedSheet> {
public:
    ScriptedSheet(int account, std::function<void(ScriptedSheet&)> run) : Scripted(nullptr, account)
    {
        script = std::move(run);
    }
};

class ChangeCounter : public CEventsClient {
public:
    int OnEvent(const JUX_GUID&, const CJuxString& name, CEventArg*, CEventArg*) override
    {
        if (name == CJuxString(u"Account changed"))
            ++changes;
        return 0;
    }
    std::atomic<int> changes{0};
};

}  // namespace dialogtest
