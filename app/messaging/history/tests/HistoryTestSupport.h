// A program folder of the test's own with the services the history needs: a
// settings store, a contact list, and a protocols manager that knows three
// accounts ("alice" and "bob" on Vup, "carol" on Jabber).
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "CHistoryStore.h"
#include "ContactListTestSupport.h"

namespace HistoryTest {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector and no error, so callers check the size
// before they index into it.
inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file, so nothing of a longer older content remains.
inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Utf8(const CJuxString& text) { return ProtocolsTest::Utf8(text); }
// 65001 is the UTF-8 code page. The conversion stops at the first 0 byte, so a name that holds one
// cannot go through here.
inline CJuxString Text(const std::string& utf8) { return CJuxString(utf8.c_str(), 65001); }

// The protocol name becomes the first part of a history file's name. Accounts other than 1 to 3
// get an info whose name is not set here.
class TestProtocols final : public ContactListTest::FakeProtocols {
public:
    using FakeProtocols::FakeProtocols;
    ::Protocols::ProtocolInfo GetAccountProtocol(int account) override
    {
        ::Protocols::ProtocolInfo info;
        if (account == 1 || account == 2)
            info.name = CJuxString(u"Vup");
        else if (account == 3)
            info.name = CJuxString(u"Jabber");
        return info;
    }
};

class HistoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/history-test.XXXXXX";
        // mkdtemp writes the final name into the array in place, so the pattern cannot be a string
        // literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        ::mkdir((dir + "plugins").c_str(), 0700);
        // The services manager comes first because the objects below are built with it. The list
        // must exist before the Added events are posted to its queue.
        services = std::make_unique<Services::CServicesManager>();
        settings = std::make_unique<CSettingsManager>(*services, Text(dir + "settings.jux"));
        protocols = std::make_unique<TestProtocols>(services.get(), Text(dir + "plugins/"));
        protocols->SetAccount(1, ContactListTest::ProtoA, "alice");
        protocols->SetAccount(2, ContactListTest::ProtoA, "bob");
        protocols->SetAccount(3, ContactListTest::ProtoB, "carol");
        list = std::make_unique<CContactList>(services.get());
        services->SendLoaded();
        for (unsigned account : {1u, 2u, 3u})
            services->PostEvent(list->GetQueueId(), ProtocolsGuid, CJuxString(::Protocols::Events::Added),
                                new CEventArgInt(account), nullptr, true);
        store = std::make_unique<CHistoryStore>(services.get(), Text(dir));
        // This group belongs to account 1; tests put contacts of other accounts in group 0,
        // outside any group.
        group = list->AddGroup(1);
        list->SetString(group, CJuxString(u"Account name"), CJuxString(u"Friends"));
    }

    void TearDown() override
    {
        // Goes in the reverse order of SetUp, so the services manager outlives everything that was
        // given it, and the folder is removed last.
        store.reset();
        list.reset();
        protocols.reset();
        settings.reset();
        services.reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // An empty name or alias leaves its key unwritten instead of storing an empty string.
    int Contact(unsigned account, int inGroup, const std::string& name, const std::string& alias = "")
    {
        int id = list->AddContact(account, inGroup);
        if (!name.empty())
            list->SetString(id, CJuxString(u"Account name"), Text(name));
        if (!alias.empty())
            list->SetString(id, CJuxString(u"CL Alias"), Text(alias));
        return id;
    }

    // Gives an empty string for a contact the store cannot resolve.
    std::string Path(int contact) { return Utf8(store->GetHistoryPath(contact)); }

    // Ends in a slash, so names are appended directly.
    std::string dir;
    std::unique_ptr<Services::CServicesManager> services;
    std::unique_ptr<CSettingsManager> settings;
    std::unique_ptr<TestProtocols> protocols;
    std::unique_ptr<CContactList> list;
    std::unique_ptr<CHistoryStore> store;
    int group = 0;
};

}  // namespace HistoryTest
