/*
 * Carries a connection's events to the queue of its owner and gives the connection its texts and
 * warnings. The connection's address goes along as the first event argument, as a number, so that
 * the receiver can tell which connection is meant.
 */
#include "NetEvents.h"

#include "CEventArgInt.h"
#include "CServicesManager.h"
#include "ServiceGuids.h"

int NetEventTarget::Deliver(const WCHAR* name, const void* connection, bool hasValue, intptr_t value, bool sync) const
{
    if (services == nullptr) {
        return Services::CServicesManager::ResultUnknownId;
    }
    auto* first = new CEventArgInt(reinterpret_cast<intptr_t>(connection));
    CEventArgInt* second = hasValue ? new CEventArgInt(value) : nullptr;
    return services->PostEvent(ownerQueue, NetworkServiceGuid, CJuxString(name), first, second, sync);
}

bool NetEventTarget::OnOwnerThread() const { return services != nullptr && services->IsQueueThread(ownerQueue); }

CJuxString NetEventTarget::Text(int id, const char* fallback) const
{
    CJuxString text;
    // No source, a refusal and an empty text all lead to the fallback.
    if (texts && texts(id, text) && text.GetLength())
        return text;
    return CJuxString(fallback, 65001);
}

void NetEventTarget::Warn(const CJuxString& text) const
{
    if (warn) {
        warn(text);
    }
}
