// "CL data" as the settings file may hold it, damaged or not: loading it for
// an account never crashes, and what the service saves of a load loads back
// to the same list. (Entries come back in the text order of their positions,
// so past ten entries the order may change between runs; the entries do not.)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CPropertyBag.h"

#include "CContactList.h"
#include "CEventArgInt.h"
#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ProtocolEvents.h"
#include "ServiceGuids.h"

namespace {

// The protocols manager without plug-ins; account 1 is "{Vup}fuzz".
class OneAccount : public CProtocolsManager {
public:
    OneAccount(Services::CServicesManager* services, const CJuxString& dir) : CProtocolsManager(services, {}, &dir) {}

    CJuxString GetAccountName(int account, bool withProtocol) override
    {
        if (account != 1)
            return {};
        return (withProtocol ? VupProtocolGuid.GetString() : CJuxString()) + CJuxString(u"fuzz");
    }
};

struct World {
    World()
        : settings(services, CJuxString(u"/nonexistent-jux-fuzz/settings.jux")),
          protocols(&services, CJuxString(u"/nonexistent-jux-fuzz/")),
          list(&services)
    {
        services.SendLoaded();
    }

    void Report(const char16_t* name)
    {
        services.PostEvent(list.GetQueueId(), ProtocolsGuid, CJuxString(name), new CEventArgInt(1), nullptr, true);
    }

    std::vector<unsigned char> Saved()
    {
        list.SaveAll();
        int size = 0;
        settings.ReadSize(ContactListGuid, CJuxString(u"CL data"), &size);
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        unsigned length = static_cast<unsigned>(size);
        settings.ReadBinary(ContactListGuid, CJuxString(u"CL data"), bytes.data(), &length);
        return bytes;
    }

    void LoadFrom(const unsigned char* data, size_t size)
    {
        Report(Protocols::Events::AccountChanged);  // starts empty
        int length = static_cast<int>(size);
        settings.WriteBinary(ContactListGuid, CJuxString(u"CL data"), data, &length);
        Report(Protocols::Events::Added);
    }

    Services::CServicesManager services;
    CSettingsManager settings;
    OneAccount protocols;
    CContactList list;
};

std::string Bytes(const CPropertyItem& item)
{
    const char* data = reinterpret_cast<const char*>(item.GetData());
    return data ? std::string(data, item.GetLength()) : std::string();
}

// The saved value with every list's entries (and every group's members)
// sorted, so that two saves of one list compare equal.
std::vector<std::string> Canonical(const std::vector<unsigned char>& saved)
{
    const CJuxString key = VupProtocolGuid.GetString() + CJuxString(u"fuzz");
    CPropertyBag lists;
    lists.Parse(saved.data(), static_cast<unsigned>(saved.size()));
    std::vector<std::string> out;
    for (unsigned i = 0; const CPropertyItem* item = lists.GetAt(i); ++i) {
        if (!(item->GetName() == key)) {
            out.push_back("other " + Bytes(*item));
            continue;
        }
        CPropertyBag account;
        account.Parse(item->GetData(), item->GetLength());
        std::vector<std::string> entries;
        for (unsigned e = 0; const CPropertyItem* entry = account.GetAt(e); ++e) {
            CPropertyBag group;
            group.Parse(entry->GetData(), entry->GetLength());
            const CPropertyItem* settings = group.Find(CJuxString(u"Group settings"));
            if (!settings) {
                entries.push_back("contact " + Bytes(*entry));
                continue;
            }
            std::vector<std::string> members;
            for (unsigned m = 0; const CPropertyItem* member = group.GetAt(m); ++m) {
                if (member != settings)
                    members.push_back(Bytes(*member));
            }
            std::sort(members.begin(), members.end());
            std::string text = "group " + Bytes(*settings);
            for (const std::string& member : members)
                text += " member " + member;
            entries.push_back(text);
        }
        std::sort(entries.begin(), entries.end());
        out.insert(out.end(), entries.begin(), entries.end());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made once and left for the process's end: the store never writes a file.
    static World* world = new World;
    world->LoadFrom(data, size);
    std::vector<unsigned char> first = world->Saved();
    world->LoadFrom(first.data(), first.size());
    if (Canonical(world->Saved()) != Canonical(first))
        std::abort();
    return 0;
}
