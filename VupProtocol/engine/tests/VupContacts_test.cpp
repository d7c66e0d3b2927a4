// Once online: the server-side list reconciled with the contact list,
// contacts' statuses and pictures, the status menu, messages both ways and
// the privacy item on the wire.
#include "CImageService.h"
#include "CMenuInfo.h"
#include "CMenuItemInfo.h"
#include "ContactStatus.h"
#include "MessageRecord.h"
#include "VupSessionFixture.h"

namespace {

// Gives plug-in picture n the index 1000 + n.
class CountingImages final : public CImageService {
public:
    int DrawImage(unsigned, HDC&, int, int, int, int, bool, BYTE) override { return 0; }
    int AddImage(JUX_GUID, const CJuxString&) override { return 1000 + m_next++; }
    void ReleaseImage(unsigned) override {}
    HBRUSH GetBackgroundBrush(int) override { return nullptr; }
    HBITMAP CreateBackgroundBitmap(int, HWND) override { return nullptr; }

private:
    int m_next = 0;
};

// Names of the contact list's announcements, in order.
class Announcements final : public CEventsClient {
public:
    explicit Announcements(Services::CServicesManager& services) : m_services(services)
    {
        m_queue = services.CreateQueue(this, CJuxString(u"Announcements"));
        for (const char16_t* name : ContactList::Events::Announcements)
            services.Subscribe(ContactListGuid, CJuxString(name), m_queue);
    }
    ~Announcements() { m_services.DestroyQueue(m_queue); }
    int OnEvent(const JUX_GUID&, const CJuxString& name, CEventArg*, CEventArg*) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_names.push_back(Utf8(name));
        return 0;
    }
    int Count(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<int>(std::count(m_names.begin(), m_names.end(), name));
    }

private:
    Services::CServicesManager& m_services;
    int m_queue = 0;
    std::mutex m_lock;
    std::vector<std::string> m_names;
};

OscarServerFrames::ListItem Group(const std::string& name, uint16_t id) { return {name, id, 0, 1, {}}; }
OscarServerFrames::ListItem Contact(const std::string& name, uint16_t group, uint16_t id, const std::string& alias = "")
{
    OscarServerFrames::ListItem item{name, group, id, 0, {}};
    if (!alias.empty())
        item.tlvs.push_back({0x0131, OscarServerFrames::Text(alias)});
    return item;
}

}  // namespace

class VupContacts : public VupSession {
protected:
    void SetUp() override
    {
        VupSession::SetUp();
        images = std::make_unique<CountingImages>();
        imagesClient = services->RegisterClient(AppearanceGuid, images.get());
        CVupPlugin::Instance().SetServices(services.get());
        announcements = std::make_unique<Announcements>(*services);
    }
    void TearDown() override
    {
        announcements.reset();
        services->UnregisterClient(imagesClient);
        CVupPlugin::Instance().SetServices(nullptr);
        VupSession::TearDown();
        CVupPlugin::Instance().ReleaseImages();
    }

    void UseList(const std::vector<OscarServerFrames::ListItem>& items, size_t packets = 1)
    {
        CScriptedOscarServer::Account known;
        known.password = "secret";
        known.list = items;
        known.listPackets = packets;
        server->SetAccount("10001", known);
    }
    // name -> (group name or "", alias) of the account's contacts.
    std::map<std::string, std::pair<std::string, std::string>> Contacts()
    {
        std::map<std::string, std::pair<std::string, std::string>> out;
        CJuxArray<ContactListRef> refs(10);
        list->GetAccountItems(kAccount, refs);
        for (int i = 0; i < refs.Count(); ++i) {
            if (!refs[i].contact)
                continue;
            CJuxString name, alias, group;
            list->GetString(refs[i].contact, Text("Account name"), name);
            list->GetString(refs[i].contact, Text("CL Alias"), alias);
            if (refs[i].group)
                list->GetString(refs[i].group, Text("CL Alias"), group);
            out[Utf8(name)] = {Utf8(group), Utf8(alias)};
        }
        return out;
    }
    std::vector<std::string> Groups()
    {
        std::vector<std::string> out;
        CJuxArray<ContactListRef> refs(10);
        list->GetAccountItems(kAccount, refs);
        for (int i = 0; i < refs.Count(); ++i) {
            if (refs[i].contact)
                continue;
            CJuxString name;
            list->GetString(refs[i].group, Text("Account name"), name);
            out.push_back(Utf8(name));
        }
        return out;
    }
    int AddLocal(int group, const std::string& name, const std::string& alias)
    {
        int id = group ? list->AddContact(kAccount, group) : list->AddContact(kAccount, 0);
        list->SetString(id, Text("Account name"), Text(name));
        list->SetString(id, Text("CL Alias"), Text(alias));
        list->NotifyContactAdded(id);
        return id;
    }
    int AddLocalGroup(const std::string& name)
    {
        int id = list->AddGroup(kAccount);
        list->SetString(id, Text("Account name"), Text(name));
        list->SetString(id, Text("CL Alias"), Text(name));
        list->NotifyGroupAdded(id);
        return id;
    }
    int ContactId(const std::string& name) { return list->FindOrAddNotInList(kAccount, Text(name)); }

    std::unique_ptr<CountingImages> images;
    int imagesClient = 0;
    std::unique_ptr<Announcements> announcements;
};

TEST_F(VupContacts, ServerListIsReconciledOnceAfterItsLastPacket)
{
    const int friends = AddLocalGroup("Friends");
    AddLocal(friends, "20002", "Robert");
    AddLocal(friends, "30003", "Carol");
    const int old = AddLocalGroup("Old");
    AddLocal(old, "50005", "Eve");
    AddLocal(0, "60006", "Loose");
    // A contact before its group, the list in three packets.
    UseList({Contact("40004", 3, 1003, "Dan"), Group("Friends", 1), Contact("20002", 1, 1001, "Bob"), Group("Late", 3),
             Contact("30003", 1, 1002), Contact("70007", 0, 1004)},
            3);
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return Groups().size() == 2 && Contacts().size() == 4; }))
        << ::testing::PrintToString(Groups());
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(Contacts(), (std::map<std::string, Entry>{{"20002", {"Friends", "Bob"}},
                                                          {"30003", {"Friends", "Carol"}},
                                                          {"40004", {"Late", "Dan"}},
                                                          {"60006", {"", "Loose"}}}));
    EXPECT_EQ(Groups(), (std::vector<std::string>{"Friends", "Late"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(announcements->Count("Contact changed"), 1) << "only the alias that changed";
    EXPECT_EQ(announcements->Count("Transaction begin"), 1) << "reconciled once";
}

TEST_F(VupContacts, ContactStatusesShowTheirPictures)
{
    UseList({Group("Friends", 1), Contact("20002", 1, 1001), Contact("alice", 1, 1002)});
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return Contacts().size() == 2; }));
    auto status = [&](const std::string& name) {
        ContactStatus out;
        Request(Protocols::Events::GetContactStatusInfo, new CEventArgInt(ContactId(name)),
                new CEventArgInt(reinterpret_cast<intptr_t>(&out)));
        std::vector<std::vector<int>> icons;
        for (int i = 0; i < out.statusImages.Count(); ++i) {
            icons.emplace_back();
            for (int k = 0; k < out.statusImages[i].Count(); ++k)
                icons.back().push_back(out.statusImages[i][k] - 1000);
        }
        return std::make_pair(out.status, icons);
    };
    using Icons = std::vector<std::vector<int>>;
    EXPECT_EQ(status("20002"), std::make_pair(0, Icons{{2}}));
    EXPECT_EQ(status("alice"), std::make_pair(0, Icons{{3}})) << "screen names have their own offline picture";

    // Away with extended status 12 (its capability in TLV 0x0D).
    const Capability* xs = CapabilityMap::Shared().FindById("capXS12pic");
    ASSERT_NE(xs, nullptr);
    server->Push(true, 2, OscarServerFrames::UserOnline(
                              "20002", 0x0001, {{0x000D, OscarServerFrames::Bytes(xs->GetGuid(), xs->GetGuid() + 16)}}));
    ASSERT_TRUE(WaitUntil([&] { return status("20002").first == 11; }));
    EXPECT_EQ(status("20002").second, (Icons{{5, 16}, {49}}));
    server->Push(true, 2, OscarServerFrames::UserOnline("alice", 0x0000, {}));
    ASSERT_TRUE(WaitUntil([&] { return status("alice").first == 2; }));
    EXPECT_EQ(status("alice").second, (Icons{{7}}));
    server->Push(true, 2, OscarServerFrames::UserOffline("20002"));
    ASSERT_TRUE(WaitUntil([&] { return status("20002").first == 0; }));
    EXPECT_EQ(status("20002").second, (Icons{{2}}));
}

TEST_F(VupContacts, StatusMenuMarksTheChoiceAndOffersPrivacyAndPicture)
{
    UseList({});
    SetStatus(11);
    ASSERT_TRUE(manager->WaitFor("Status changed 11"));
    CJuxArray<CMenuItemInfo> menu(10);
    Request(Protocols::Events::GetStatusMenuInfo, new CEventArgInt(reinterpret_cast<intptr_t>(&menu)));
    std::vector<std::string> lines;
    for (int i = 0; i < menu.Count(); ++i) {
        const CMenuItemInfo& item = menu[i];
        if (item.type == CMenuItemInfo::Separator) {
            lines.push_back("-");
            continue;
        }
        std::string line = Utf8(item.text) + (item.checked ? "*" : "");
        if (item.subMenu) {
            for (int k = 0; k < item.subMenu->Count(); ++k)
                line += " [" + Utf8((*item.subMenu)[k].text) + ((*item.subMenu)[k].checked ? "*" : "") + "]";
        }
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Free 4 chat", "Evil", "Depression", "@ Home", "@ Work", "-", "Lunch", "Away*",
                         "Not available", "Occupied", "Do not disturb", "-", "Online", "Invisible",
                         "Invisible for all", "-", "Offline", "-",
                         "Privacy status [Visible for all] [Visible only for visible list] "
                         "[Visible for all except invisible list*] [Visible only for contact list] [Invisible for all]",
                         "Status picture"}));
    EXPECT_EQ(menu[7].param, 11);
    EXPECT_EQ(menu[7].icons[1] - 1000, 16);
}

TEST_F(VupContacts, MessagesInAndOut)
{
    UseList({Group("Friends", 1), Contact("20002", 1, 1001), Contact("alice", 1, 1002)});
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return Contacts().size() == 2; }));

    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("20002", "hi from bob", 0xAABB));
    ASSERT_TRUE(WaitUntil([&] { return messages->Messages().size() == 1; }));
    EXPECT_EQ(Utf8(messages->Messages()[0].text), "hi from bob");
    EXPECT_EQ(messages->Messages()[0].contact, ContactId("20002"));
    ASSERT_TRUE(server->WaitForFrame("04/0B")) << "a listed contact is acknowledged";
    EXPECT_EQ(server->Frames().back().RequestId(), 11u);

    // An offline number gets channel 1 in code page 1251, a screen name UTF-16.
    auto send = [&](const std::string& name, const std::string& text, int id) {
        MessageRecord message;
        message.contact = ContactId(name);
        message.messageId = id;
        message.text = Text(text);
        Request(Protocols::Events::SendMessage, CreateMessageEventArg(message));
    };
    send("20002", "Привет", 41);
    send("alice", "Hi", 42);
    ASSERT_TRUE(server->WaitForFrame("04/06", 2));
    std::vector<CScriptedOscarServer::Frame> sent;
    for (const auto& frame : server->Frames()) {
        if (frame.Name() == "04/06")
            sent.push_back(frame);
    }
    auto channel = [](const CScriptedOscarServer::Frame& f) { return f.data[18] << 8 | f.data[19]; };
    auto cookieHigh = [](const CScriptedOscarServer::Frame& f) {
        return static_cast<int>(f.data[10] << 24 | f.data[11] << 16 | f.data[12] << 8 | f.data[13]);
    };
    EXPECT_EQ(channel(sent[0]), 1);
    EXPECT_EQ(cookieHigh(sent[0]), 41);
    const std::string cyrillic = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in code page 1251
    EXPECT_NE(std::string(sent[0].data.begin(), sent[0].data.end()).find(cyrillic), std::string::npos);
    EXPECT_EQ(channel(sent[1]), 1);
    const std::string utf16 = std::string("\0H\0i", 4);
    EXPECT_NE(std::string(sent[1].data.begin(), sent[1].data.end()).find(utf16), std::string::npos);
}

TEST_F(VupContacts, PrivacyChoiceGoesOutOnceAsTheListsPrivacyItem)
{
    UseList({Group("Friends", 1)});
    GoOnline();
    ASSERT_TRUE(server->WaitForFrame("13/08")) << "online makes the privacy item: visible for all but invisible";
    account->PostPrivacyChoice(2);
    ASSERT_TRUE(server->WaitForFrame("13/09"));
    const auto update = server->Frames().back();
    // ... 00 CA 00 01 02: the privacy status TLV.
    const std::string data(update.data.begin(), update.data.end());
    EXPECT_NE(data.find(std::string("\x00\xCA\x00\x01\x02", 5)), std::string::npos);
    account->PostPrivacyChoice(2);
    account->PostPrivacyChoice(1);
    ASSERT_TRUE(server->WaitForFrame("13/09", 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int updates = 0;
    for (const auto& frame : server->Frames())
        updates += frame.Name() == "13/09";
    EXPECT_EQ(updates, 2) << "the same choice again sends nothing";
}
