// The fixture of the tests once online: the session fixture with the plug-in's
// pictures numbered (picture n has the index 1000 + n), the contact list's
// announcements counted, and the server-side list, contacts and groups of an
// account at hand.
#pragma once

#include "CEventArgString.h"
#include "CImageService.h"
#include "CMenuInfo.h"
#include "CMenuItemInfo.h"
#include "ContactStatus.h"
#include "MessageRecord.h"

#include <algorithm>
#include "VupSessionFixture.h"

// Gives plug-in picture n the index 1000 + n.
class CountingImages final : public CImageService {
public:
    int DrawImage(unsigned, HDC&, int, int, int, int, bool, BYTE) override { return 0; }
    // The first picture gets 1000 and each further call the next number, so an index depends on
    // the order in which pictures are added.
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
        // The queue must exist before the loop, because each name is subscribed to by the queue's
        // number.
        m_queue = services.CreateQueue(this, CJuxString(u"Announcements"));
        for (const char16_t* name : ContactList::Events::Announcements)
            services.Subscribe(ContactListGuid, CJuxString(name), m_queue);
    }
    // Uses the services manager by reference, so this object has to go before the manager does;
    // the fixture's TearDown sees to that.
    ~Announcements() { m_services.DestroyQueue(m_queue); }
    int OnEvent(const JUX_GUID&, const CJuxString& name, CEventArg*, CEventArg*) override
    {
        // Guards m_names, so a test can call Count while an announcement is being recorded on
        // another thread.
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

// The fields are name, group number, item number, type and TLVs. A group has item number 0 and
// type 1; a contact has its own item number and type 0.
inline OscarServerFrames::ListItem Group(const std::string& name, uint16_t id) { return {name, id, 0, 1, {}}; }
inline OscarServerFrames::ListItem Contact(const std::string& name, uint16_t group, uint16_t id, const std::string& alias = "")
{
    OscarServerFrames::ListItem item{name, group, id, 0, {}};
    // Without an alias the item carries no 0x0131 TLV at all, which is not the same as one with
    // empty text.
    if (!alias.empty())
        item.tlvs.push_back({0x0131, OscarServerFrames::Text(alias)});
    return item;
}

class VupContacts : public VupSession {
protected:
    // The base comes first because it provides the services used here. The picture service is
    // registered before the plug-in is handed the services, so it is already there when the
    // plug-in asks for it.
    void SetUp() override
    {
        VupSession::SetUp();
        images = std::make_unique<CountingImages>();
        imagesClient = services->RegisterClient(AppearanceGuid, images.get());
        CVupPlugin::Instance().SetServices(services.get());
        announcements = std::make_unique<Announcements>(*services);
    }
    // Undoes SetUp while the services still exist: the announcements' queue and the picture client
    // need them to sign off, and the plug-in lets go of them before the base tears down.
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
    std::map<std::string, std::pair<std::string, std::string>> Contacts(int account = kAccount)
    {
        // Keyed by name, so of two contacts with the same name only the later one stays;
        // ShownContacts keeps both.
        std::map<std::string, std::pair<std::string, std::string>> out;
        CJuxArray<ContactListRef> refs(10);
        list->GetAccountItems(static_cast<unsigned>(account), refs);
        for (int i = 0; i < refs.Count(); ++i) {
            // An entry whose contact is 0 stands for a group itself.
            if (!refs[i].contact)
                continue;
            CJuxString name, alias, group;
            list->GetString(refs[i].contact, Text("Account name"), name);
            list->GetString(refs[i].contact, Text("CL Alias"), alias);
            // The group is given by its alias here, while ShownContacts and Groups read its
            // "Account name".
            if (refs[i].group)
                list->GetString(refs[i].group, Text("CL Alias"), group);
            out[Utf8(name)] = {Utf8(group), Utf8(alias)};
        }
        return out;
    }
    // "group/name" of every contact of the account, sorted; a name twice
    // when two contacts have it.
    std::vector<std::string> ShownContacts()
    {
        std::vector<std::string> out;
        CJuxArray<ContactListRef> refs(10);
        list->GetAccountItems(kAccount, refs);
        for (int i = 0; i < refs.Count(); ++i) {
            if (!refs[i].contact)
                continue;
            CJuxString name, group;
            list->GetString(refs[i].contact, Text("Account name"), name);
            if (refs[i].group)
                list->GetString(refs[i].group, Text("Account name"), group);
            // A contact outside any group comes out with an empty first part, as "/20002".
            out.push_back(Utf8(group) + "/" + Utf8(name));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The contact is in the account's list (not deleted, not a stranger's).
    bool Listed(int contact)
    {
        // Expects a contact number other than 0, since entries for groups have 0 there and would
        // match.
        CJuxArray<ContactListRef> refs(10);
        list->GetAccountItems(kAccount, refs);
        for (int i = 0; i < refs.Count(); ++i) {
            if (refs[i].contact == contact)
                return true;
        }
        return false;
    }
    // Offline, then online again: the next login.
    void Relogin()
    {
        // Forgets earlier events first, or an old "Status changed 0" would end the wait below at
        // once. A failed ASSERT leaves only this helper, not the test that called it.
        manager->Clear();
        SetStatus(0);
        ASSERT_TRUE(manager->WaitFor("Status changed 0"));
        // The old session is gone at the server before the next one starts.
        ASSERT_TRUE(WaitUntil([&] { return server->OpenConnections() == 0; }));
        GoOnline();
    }
    std::vector<std::string> Groups()
    {
        // Kept in the contact list's own order, not sorted as in ShownContacts.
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
        // Group 0 puts the contact on the account's top level.
        int id = group ? list->AddContact(kAccount, group) : list->AddContact(kAccount, 0);
        list->SetString(id, Text("Account name"), Text(name));
        list->SetString(id, Text("CL Alias"), Text(alias));
        // Announced last, so that whoever hears of the contact already finds its name and alias.
        list->NotifyContactAdded(id);
        return id;
    }
    int AddLocalGroup(const std::string& name)
    {
        int id = list->AddGroup(kAccount);
        list->SetString(id, Text("Account name"), Text(name));
        // Alias and name are the same, so Contacts and ShownContacts give this group the same
        // text.
        list->SetString(id, Text("CL Alias"), Text(name));
        list->NotifyGroupAdded(id);
        return id;
    }
    int ContactId(const std::string& name, int account = kAccount)
    {
        // To learn whether a contact is in the list use Listed, which only goes through the
        // account's items.
        return list->FindOrAddNotInList(static_cast<unsigned>(account), Text(name));
    }

    // The newest frame of that name the server got; others may follow it.
    CScriptedOscarServer::Frame LastFrame(const std::string& name)
    {
        // A copy of its own, so both ends of the backward search belong to the same vector even if
        // the server gets more frames meanwhile.
        const std::vector<CScriptedOscarServer::Frame> frames = server->Frames();
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            if (it->Name() == name)
                return *it;
        }
        // No such frame gives an empty Frame and no failure, so wait for the frame before asking
        // for it.
        return {};
    }

    // Registered with the services as a bare pointer, so it must live until TearDown has
    // unregistered it.
    std::unique_ptr<CountingImages> images;
    int imagesClient = 0;
    std::unique_ptr<Announcements> announcements;
};
