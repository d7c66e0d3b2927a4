// Where a connection's worker reports: the owner's queue through the service
// bus, and warnings for the user.
#pragma once

#include <cstdint>
#include <functional>

#include "CJuxString.h"

namespace Services {
class CServicesManager;
}

// Shows a warning text to the user (the notifications manager's warning).
using NetWarningHandler = std::function<void(const CJuxString& text)>;
// The program's text of an id in the user's language; false when it has none.
using NetTextSource = std::function<bool(int id, CJuxString& text)>;
// The name of the account whose event queue it is; empty when none is known.
using NetOwnerNameSource = std::function<CJuxString(int ownerQueue)>;

struct NetEventTarget {
    Services::CServicesManager* services = nullptr;
    int ownerQueue = 0;
    NetWarningHandler warn;
    NetTextSource texts;
    NetOwnerNameSource ownerNames;
    // Whose connection it is, named in its warnings; empty when unknown.
    CJuxString owner;

    // Posts (or, with sync, sends and returns the handler's result) the event
    // with the connection as the first argument and, when hasValue, the value
    // as the second.
    int Deliver(const WCHAR* name, const void* connection, bool hasValue, intptr_t value, bool sync) const;
    void Warn(const CJuxString& text) const;
    // The text of the id, or the built-in English one.
    CJuxString Text(int id, const char* fallback) const;
    // True on the owner queue's own thread.
    bool OnOwnerThread() const;
};
