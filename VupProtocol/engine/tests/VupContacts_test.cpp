// Once online: the server-side list reconciled with the contact list,
// contacts' statuses and pictures, the status menu, messages both ways and
// the privacy item on the wire.
#include "CAntiSpamBot.h"
#include "VupListFixture.h"

// Drives an account through a scripted server and checks both of its sides: what the contact list
// shows and which frames were sent. A test usually scripts the server's list with UseList, goes
// online, then pushes server frames or raises requests, and polls with WaitUntil or WaitForFrame,
// since results arrive asynchronously. Frames and recorded messages add up over a whole test,
// logins included, so a count passed to a wait is the total so far and not the number since the
// last step. Where something must not happen, a test pauses briefly or pushes a later message as a
// marker before it looks.
TEST_F(VupContacts, ServerListIsReconciledOnceAfterItsLastPacket)
{
    // Each local entry stands for one case: Robert has another name on the server, Carol has none
    // there and keeps hers, Eve and her group are unknown to the server and go, and Loose sits at
    // the top level and stays.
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
    // That something does not happen again cannot be waited for, so the pause gives a second
    // reconciliation time to be announced before the counts are checked.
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
        // The address of this local travels inside the event as an integer and the result is read
        // straight after, so the helper relies on Request returning only when the handler has
        // filled it in.
        ContactStatus out;
        Request(Protocols::Events::GetContactStatusInfo, new CEventArgInt(ContactId(name)),
                new CEventArgInt(reinterpret_cast<intptr_t>(&out)));
        // One inner list per picture holds that picture's layers. With 1000 taken off each id, a
        // picture made of 1005 and 1016 reads as {5, 16}.
        std::vector<std::vector<int>> icons;
        for (int i = 0; i < out.statusImages.Count(); ++i) {
            icons.emplace_back();
            for (int k = 0; k < out.statusImages[i].Count(); ++k)
                icons.back().push_back(out.statusImages[i][k] - 1000);
        }
        return std::make_pair(out.status, icons);
    };
    using Icons = std::vector<std::vector<int>>;
    // Neither contact has been announced online yet, so both have status 0 and differ only in the
    // picture: 2 for the number, 3 for the screen name.
    EXPECT_EQ(status("20002"), std::make_pair(0, Icons{{2}}));
    EXPECT_EQ(status("alice"), std::make_pair(0, Icons{{3}})) << "screen names have their own offline picture";

    // Away with extended status 12 (its capability in TLV 0x0D).
    const Capability* xs = CapabilityMap::Shared().FindById("capXS12pic");
    ASSERT_NE(xs, nullptr);
    // The capability's 16 GUID bytes are the whole value of the TLV. Together with the status
    // value 0x0001 they must give status 11 and two pictures, the first of two layers and the
    // second of one.
    server->Push(true, 2, OscarServerFrames::UserOnline(
                              "20002", 0x0001, {{0x000D, OscarServerFrames::Bytes(xs->GetGuid(), xs->GetGuid() + 16)}}));
    ASSERT_TRUE(WaitUntil([&] { return status("20002").first == 11; }));
    EXPECT_EQ(status("20002").second, (Icons{{5, 16}, {49}}));
    // Without capabilities and with status value 0 there is one picture of one layer, so nothing
    // of the other contact's extended status may show here.
    server->Push(true, 2, OscarServerFrames::UserOnline("alice", 0x0000, {}));
    ASSERT_TRUE(WaitUntil([&] { return status("alice").first == 2; }));
    EXPECT_EQ(status("alice").second, (Icons{{7}}));
    // Going offline must also drop the extended status: the pictures return to the single {2} seen
    // before the contact came online.
    server->Push(true, 2, OscarServerFrames::UserOffline("20002"));
    ASSERT_TRUE(WaitUntil([&] { return status("20002").first == 0; }));
    EXPECT_EQ(status("20002").second, (Icons{{2}}));
}

// A backlog is read a slice at a time, each turn going on from where the
// last stopped: here a turn reads one frame, and the last notice still shows.
TEST_F(VupContacts, ABacklogIsReadToItsEndASliceAtATime)
{
    UseList({Group("Friends", 1), Contact("20002", 1, 1001)});
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return Contacts().size() == 1; }));
    // The slice is a static member shared by all accounts, so it is set back at the end of the
    // test. The wait below is an EXPECT and not an ASSERT, so that a failure there still reaches
    // the line that sets it back.
    VupAccount::ReadSliceMs = 0;
    // The notices alternate between 0x0001 for even and 0x0000 for odd turns. The one pushed after
    // them carries 0x0020, a value none of them has, so status 5 can only show once the whole
    // backlog was read.
    for (int i = 0; i < 2000; ++i)
        server->Push(true, 2, OscarServerFrames::UserOnline("20002", i % 2 ? 0x0000 : 0x0001, {}));
    server->Push(true, 2, OscarServerFrames::UserOnline("20002", 0x0020, {}));
    auto status = [&] {
        ContactStatus out;
        Request(Protocols::Events::GetContactStatusInfo, new CEventArgInt(ContactId("20002")),
                new CEventArgInt(reinterpret_cast<intptr_t>(&out)));
        return out.status;
    };
    // One frame a turn makes 2001 notices slow to read, hence the explicit limit of 30000.
    EXPECT_TRUE(WaitUntil([&] { return status() == 5; }, 30000)) << "free for chat, the last notice";
    VupAccount::ReadSliceMs = 20;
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
        // Each entry becomes one line of text: a separator is \"-\", a checked entry gets a star,
        // and submenu entries follow in brackets with stars of their own. The whole menu, its
        // order included, can then be compared at once.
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
    // Separators count as entries, so index 7 is \"Away*\": five entries, a separator, \"Lunch\",
    // then this one. Its second icon is 16, the layer a contact with the same status showed in the
    // picture test.
    EXPECT_EQ(menu[7].param, 11);
    EXPECT_EQ(menu[7].icons[1] - 1000, 16);
}

TEST_F(VupContacts, MessagesInAndOut)
{
    UseList({Group("Friends", 1), Contact("20002", 1, 1001), Contact("alice", 1, 1002)});
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return Contacts().size() == 2; }));

    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("20002", "hi from bob", 0xAABB));
    // The recorder is filled from the event queue, so the message is waited for before its fields
    // are read; indexing an empty vector would be undefined.
    ASSERT_TRUE(WaitUntil([&] { return messages->Messages().size() == 1; }));
    EXPECT_EQ(Utf8(messages->Messages()[0].text), "hi from bob");
    EXPECT_EQ(messages->Messages()[0].contact, ContactId("20002"));
    ASSERT_TRUE(server->WaitForFrame("04/0B")) << "a listed contact is acknowledged";
    EXPECT_EQ(LastFrame("04/0B").RequestId(), 11u);
    // A zero inside a UTF-16 text is left out; what follows it is kept.
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("20002", std::string("\0h\0i\0\0\0t\0o\0o\0\0", 14), 0xAABC, 2));
    ASSERT_TRUE(WaitUntil([&] { return messages->Messages().size() == 2; }));
    // The 14 bytes are seven two-byte units: h, i, zero, t, o, o, zero. Both zeros are dropped,
    // which leaves 5 characters. The byte count is passed explicitly because a string built from
    // the bare literal would end at its first zero.
    EXPECT_EQ(messages->Messages()[1].text.GetLength(), 5);
    EXPECT_EQ(Utf8(messages->Messages()[1].text), "hitoo");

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
    // Both sends must have reached the server before the frames are copied, as sent[0] and sent[1]
    // are read below without a size check. The order of sending tells which is which.
    ASSERT_TRUE(server->WaitForFrame("04/06", 2));
    std::vector<CScriptedOscarServer::Frame> sent;
    for (const auto& frame : server->Frames()) {
        if (frame.Name() == "04/06")
            sent.push_back(frame);
    }
    // The data starts with a 10-byte SNAC header. The message cookie fills the next 8 bytes, 10 to
    // 17, and the channel follows in bytes 18 and 19, high byte first, so 00 01 gives 1.
    auto channel = [](const CScriptedOscarServer::Frame& f) { return f.data[18] << 8 | f.data[19]; };
    auto cookieHigh = [](const CScriptedOscarServer::Frame& f) {
        return static_cast<int>(f.data[10] << 24 | f.data[11] << 16 | f.data[12] << 8 | f.data[13]);
    };
    EXPECT_EQ(channel(sent[0]), 1);
    // The message id given to the send comes back as the first four bytes of the cookie, which
    // ties a frame on the wire to the message it carries.
    EXPECT_EQ(cookieHigh(sent[0]), 41);
    const std::string cyrillic = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in code page 1251
    EXPECT_NE(std::string(sent[0].data.begin(), sent[0].data.end()).find(cyrillic), std::string::npos);
    EXPECT_EQ(channel(sent[1]), 1);
    // Each letter takes two bytes with the high one first, so \"Hi\" is 00 48 00 69. The length 4
    // is needed because the very first byte is zero.
    const std::string utf16 = std::string("\0H\0i", 4);
    EXPECT_NE(std::string(sent[1].data.begin(), sent[1].data.end()).find(utf16), std::string::npos);
}

TEST_F(VupContacts, PrivacyChoiceGoesOutOnceAsTheListsPrivacyItem)
{
    UseList({Group("Friends", 1)});
    GoOnline();
    ASSERT_TRUE(server->WaitForFrame("13/08")) << "online makes the privacy item: visible for all but invisible";
    // The item exists by now, so this choice goes out as an update (13/09) and not as a second add
    // (13/08).
    account->PostPrivacyChoice(2);
    ASSERT_TRUE(server->WaitForFrame("13/09"));
    const auto update = LastFrame("13/09");
    // ... 00 CA 00 01 02: the privacy status TLV.
    const std::string data(update.data.begin(), update.data.end());
    // The search string has zero bytes in it, so its length 5 is given. Its last byte is the mode,
    // here 2 as chosen.
    EXPECT_NE(data.find(std::string("\x00\xCA\x00\x01\x02", 5)), std::string::npos);
    // The repeated 2 is posted before the 1, so if it did send a frame, that frame would come on
    // top of the two expected and the count below would be 3.
    account->PostPrivacyChoice(2);
    account->PostPrivacyChoice(1);
    ASSERT_TRUE(server->WaitForFrame("13/09", 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int updates = 0;
    for (const auto& frame : server->Frames())
        updates += frame.Name() == "13/09";
    EXPECT_EQ(updates, 2) << "the same choice again sends nothing";
}

TEST_F(VupContacts, ListEditsApplyOnlyWhenTheServerAcknowledges)
{
    CScriptedOscarServer::Account known;
    known.password = "secret";
    known.list = {Group("Friends", 1), Group("Work", 2), Contact("20002", 1, 1001, "Bob")};
    // The server hands these out one per edit, in the order of the steps below: add Family, rename
    // to Robert, add Later (14), Later sent again, the move's delete, the move's add, rename to
    // Bobby (3), delete. An edit put in between would shift every later result.
    known.editResults = {0, 0, 14, 0, 0, 0, 3, 0};
    server->SetAccount("10001", known);
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return Contacts().size() == 1; }));
    const int bob = ContactId("20002");
    auto group = [&](const std::string& name) {
        // Items without a contact are groups. The result is 0 when no group has the name, which
        // lets the waits below poll with \"!= 0\" until the acknowledgement has created it.
        CJuxArray<ContactListRef> refs(10);
        list->GetAccountItems(kAccount, refs);
        for (int i = 0; i < refs.Count(); ++i) {
            CJuxString found;
            if (!refs[i].contact && list->GetString(refs[i].group, Text("Account name"), found) &&
                Utf8(found) == name)
                return refs[i].group;
        }
        return 0;
    };

    // A new group appears once its add is acknowledged (result 0).
    Request(Protocols::Events::CreateGroup, CreateStringEventArg(Text("Family")));
    ASSERT_TRUE(WaitUntil([&] { return group("Family") != 0; }));

    // Renaming changes only the display name TLV (result 0).
    Request(Protocols::Events::RenameContact, new CEventArgInt(bob), CreateStringEventArg(Text("Robert")));
    ASSERT_TRUE(WaitUntil([&] { return Contacts()["20002"].second == "Robert"; }));
    const auto rename = LastFrame("13/09");
    const std::string renameData(rename.data.begin(), rename.data.end());
    // Names are preceded by a two-byte length: 00 05 before \"20002\", and type 01 31 with length
    // 00 06 before \"Robert\". The first literal is split after \\x05 because the digit 2 would
    // otherwise be read as part of the hex escape.
    EXPECT_NE(renameData.find(std::string("\x00\x05" "20002", 7)), std::string::npos) << "the account name stays";
    EXPECT_NE(renameData.find(std::string("\x01\x31\x00\x06" "Robert", 10)), std::string::npos);

    // Authorization required (14): the add is sent again at once with TLV
    // 0x66, the user is told, and the item comes with the second answer.
    manager->Clear();
    Request(Protocols::Events::CreateGroup, CreateStringEventArg(Text("Later")));
    ASSERT_TRUE(manager->WaitFor("Warning Contact is authorization required"));
    ASSERT_TRUE(WaitUntil([&] { return group("Later") != 0; }));
    // No other edit is under way, so the last two frames are the refused add and its repeat, both
    // 13/08.
    const auto adds = server->Frames();
    ASSERT_EQ(adds[adds.size() - 2].Name(), "13/08");
    EXPECT_EQ(adds.back().Name(), "13/08");
    const std::string resent(adds.back().data.begin(), adds.back().data.end());
    // The TLV is empty: type 00 66, then length 00 00. Being appended last, it makes up the final
    // four bytes of the frame.
    EXPECT_EQ(resent.substr(resent.size() - 4), std::string("\x00\x66\x00\x00", 4));

    // A move: batch start, delete, add with a new item id, batch end; the
    // contact moves with the add's acknowledgement.
    const size_t before = server->Frames().size();
    Request(Protocols::Events::MoveContact, new CEventArgInt(bob), new CEventArgInt(group("Work")));
    ASSERT_TRUE(WaitUntil([&] { return Contacts()["20002"].first == "Work"; }));
    // Only frames from the count taken before the request onward belong to the move; the adds and
    // the rename from earlier steps lie before it.
    Names move;
    for (size_t i = before; i < server->Frames().size(); ++i)
        move.push_back(server->Frames()[i].Name());
    EXPECT_EQ(move, (Names{"13/11", "13/0A", "13/08", "13/12"}));

    // An error is reported and changes nothing (result 3).
    manager->Clear();
    Request(Protocols::Events::RenameContact, new CEventArgInt(bob), CreateStringEventArg(Text("Bobby")));
    ASSERT_TRUE(manager->WaitFor("Warning Item already exist"));
    // The old name is still there after the warning, so the new one was never applied ahead of the
    // answer.
    EXPECT_EQ(Contacts()["20002"].second, "Robert");
    Request(Protocols::Events::DeleteContact, new CEventArgInt(bob));
    ASSERT_TRUE(WaitUntil([&] { return Contacts().count("20002") == 0; })) << "gone with the acknowledgement";

    // A local top-level contact goes at once, without a packet.
    const int loose = AddLocal(0, "60006", "Loose");
    // The account is told of the contact through this event, as it was put into the list directly.
    // The frame count is taken afterwards, so only what the delete sends could change it.
    Request(Protocols::Events::ContactAddedToNotInList, new CEventArgInt(loose));
    const size_t frames = server->Frames().size();
    Request(Protocols::Events::DeleteContact, new CEventArgInt(loose));
    ASSERT_TRUE(WaitUntil([&] { return Contacts().count("60006") == 0; }));
    EXPECT_EQ(server->Frames().size(), frames);
}

namespace {

// Stands in for a menu the program has filled before asking the account to adjust it. Each entry's
// text is its id, for example \"#1004\", so a comparison shows which entries were kept, removed or
// surrounded by new ones.
CJuxArray<CMenuItemInfo> ProgramMenu(std::initializer_list<DWORD> ids)
{
    CJuxArray<CMenuItemInfo> menu(10);
    for (DWORD id : ids) {
        CMenuItemInfo item(Text("#" + std::to_string(id)), id, 0);
        menu.Append(item);
    }
    return menu;
}

// Reduces a menu to its texts in order, with \"-\" for a separator whatever text that entry has.
std::vector<std::string> Texts(const CJuxArray<CMenuItemInfo>& menu)
{
    std::vector<std::string> out;
    for (int i = 0; i < menu.Count(); ++i)
        out.push_back(menu[i].type == CMenuItemInfo::Separator ? "-" : Utf8(menu[i].text));
    return out;
}

}  // namespace

TEST_F(VupContacts, MenusFollowTheSessionAndTheContact)
{
    OscarServerFrames::ListItem awaiting = Contact("40004", 1, 1002);
    // An empty TLV 0x66 on a list item marks a contact whose authorization is still awaited; it is
    // what earns 40004 the extra menu entry checked below.
    awaiting.tlvs.push_back({0x0066, {}});
    UseList({Group("Friends", 1), Contact("20002", 1, 1001), awaiting});
    auto menuOf = [&](const char16_t* request, intptr_t subject, std::initializer_list<DWORD> ids) {
        // The account edits this copy in place through the pointer in the second argument. Every
        // call builds a fresh menu, so no check sees what an earlier one left behind.
        auto menu = ProgramMenu(ids);
        Request(request, new CEventArgInt(subject), new CEventArgInt(reinterpret_cast<intptr_t>(&menu)));
        return Texts(menu);
    };
    const std::initializer_list<DWORD> groupIds{2000, 2001, 2002, 2003, 2004, 2005, 2006};
    const std::initializer_list<DWORD> contactIds{4001, 4002, 4003, 4004, 4005, 4007, 4008, 4009, 4010, 4011};
    EXPECT_EQ(menuOf(Protocols::Events::InitRootMenu, 0, {1001, 1002, 1003, 1004, 1005}),
              (Names{"#1001", "#1004", "#1005"}))
        << "offline: no new group";
    // Subject 0 is the top level, where contacts are local and need no server, so adding stays on
    // offer while offline. Any other subject, such as 5 below, is left with two entries until the
    // account is online.
    EXPECT_EQ(menuOf(Protocols::Events::InitGroupMenu, 0, groupIds),
              (Names{"#2000", "#2001", "#2002", "#2005", "-", "Add contact"}));
    EXPECT_EQ(menuOf(Protocols::Events::InitGroupMenu, 5, groupIds), (Names{"#2000", "#2001"}));
    EXPECT_TRUE(menuOf(Protocols::Events::InitFindMenu, 0, {}).empty()) << "offline: nothing to add to";

    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return Contacts().size() == 2; }));
    // "Load cl" is on: no "Update contact list".
    EXPECT_EQ(menuOf(Protocols::Events::InitRootMenu, 0, {1001, 1002, 1003, 1004, 1005}),
              (Names{"#1001", "#1002", "#1003", "#1004", "Add contact", "#1005"}));
    EXPECT_EQ(menuOf(Protocols::Events::InitGroupMenu, 5, groupIds),
              (Names{"#2000", "#2001", "#2002", "#2003", "#2004", "#2005", "-", "Add contact"}));
    EXPECT_EQ(menuOf(Protocols::Events::InitFindMenu, 0, {}), (Names{"Add contact"}));
    const Names privacy{"-", "Add to visible list", "Add to invisible list", "Add to ignore list"};
    auto with = [](Names head, const Names& tail) {
        // The head is taken by value, so the shared privacy entries can be appended without
        // changing either list of the caller.
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // 30003 is not on the server's list. Against the ids passed in, 4002 and 4011 go and \"Add to
    // contact list\" takes the place of 4009. A listed contact loses only 4002, and one awaiting
    // authorization has \"Authorization request\" in that place.
    EXPECT_EQ(menuOf(Protocols::Events::InitContactMenu, ContactId("30003"), contactIds),
              with({"#4001", "#4003", "#4004", "#4005", "#4007", "#4008", "Add to contact list", "#4010"}, privacy))
        << "a stranger";
    EXPECT_EQ(menuOf(Protocols::Events::InitContactMenu, ContactId("20002"), contactIds),
              with({"#4001", "#4003", "#4004", "#4005", "#4007", "#4008", "#4009", "#4010", "#4011"}, privacy));
    EXPECT_EQ(menuOf(Protocols::Events::InitContactMenu, ContactId("40004"), contactIds),
              with({"#4001", "Authorization request", "#4003", "#4004", "#4005", "#4007", "#4008", "#4009", "#4010",
                    "#4011"},
                   privacy))
        << "authorization awaited";

    // An authorization request shows in the message window's menu until it
    // is answered.
    OscarServerFrames::Bytes request{5, '2', '0', '0', '0', '2', 0, 6, 'p', 'l', 'e', 'a', 's', 'e'};
    // The body is a one-byte length 5 with the name, then a two-byte length 6 with the reason. The
    // reason reaches the user as an ordinary message behind the prefix \"Authorization request:
    // \".
    server->Push(true, 2, OscarServerFrames::Snac(0x13, 0x19, 0, 0, request));
    ASSERT_TRUE(WaitUntil([&] { return messages->Messages().size() == 1; }));
    EXPECT_EQ(Utf8(messages->Messages()[0].text), "Authorization request: please");
    // The menu starts empty, so whatever is in it afterwards was put there by the account.
    auto window = ProgramMenu({});
    const int bob = ContactId("20002");
    Request(Protocols::Events::InitMessageWindowMenu, new CEventArgInt(bob),
            new CEventArgInt(reinterpret_cast<intptr_t>(&window)));
    ASSERT_EQ(Texts(window), (Names{"Authorization"}));
    const CMenuItemInfo accept = (*window[0].subMenu)[0];
    EXPECT_EQ(accept.param, kAccount);
    account->PostMenuCommand(VupAccount::MenuAcceptAuth, bob);  // what the item's callback does
    ASSERT_TRUE(server->WaitForFrame("13/1A"));
    // A second, empty menu is requested because the first still holds the entry from before the
    // answer.
    auto after = ProgramMenu({});
    Request(Protocols::Events::InitMessageWindowMenu, new CEventArgInt(bob),
            new CEventArgInt(reinterpret_cast<intptr_t>(&after)));
    EXPECT_TRUE(Texts(after).empty()) << "answered";
}

namespace {

// The contact of the last message, after waiting for it to be the count-th.
int LastSender(MessageRecorder& messages, size_t count)
{
    // The count covers every message recorded since the test began, so callers pass 1, 2, 3 as
    // they go. On a timeout the result is -1, which keeps the index below from running past the
    // end.
    if (!WaitUntil([&] { return messages.Messages().size() >= count; }))
        return -1;
    return messages.Messages()[count - 1].contact;
}

// Items of the cached list ("CL data": version, then the count).
int CachedItems(MemorySettings& settings)
{
    const std::vector<BYTE> cache = settings.Raw(kAccount, "CL data");
    // Byte 0 is the version and bytes 1 and 2 the count, high byte first: 00 02 gives 2. A cache
    // too short to hold a count gives -1, which no expected number matches.
    return cache.size() < 3 ? -1 : cache[1] << 8 | cache[2];
}

}  // namespace

TEST_F(VupContacts, BuddyInTwoGroupsStaysOneContactPerItemOverLogins)
{
    UseList({Group("Friends", 1), Group("Work", 2), Contact("20002", 1, 1001, "Bob"), Contact("20002", 2, 1002, "Bob")});
    const Names twice{"Friends/20002", "Work/20002"};
    // A login that matched the two items by name alone would merge them or add a further copy, and
    // repeating it shows whether copies pile up. The login number also serves as the number of
    // messages expected so far.
    for (size_t login = 1; login <= 3; ++login) {
        if (login == 1)
            GoOnline();
        else
            ASSERT_NO_FATAL_FAILURE(Relogin());
        // The message comes after the list's changes, so they are all in.
        server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("20002", "hi", static_cast<uint32_t>(login)));
        const int sender = LastSender(*messages, login);
        EXPECT_EQ(ShownContacts(), twice) << "login " << login;
        EXPECT_TRUE(Listed(sender)) << "login " << login;
    }
}

TEST_F(VupContacts, WithoutLoadingTheListTopLevelContactsDoNotPileUpAndADeletedOneWritesAsAStranger)
{
    // With this setting off the server's list is never requested, so the group and contact
    // scripted below must not appear in any run.
    settings.SetByte(kAccount, Text("Load cl"), 0);
    const int loose = AddLocal(0, "60006", "Loose");
    UseList({Group("Server", 1), Contact("30003", 1, 1001)});
    // Three runs, each from the list the last one cached.
    for (int run = 1; run <= 3; ++run) {
        if (run > 1) {
            // Destroy is what writes the cache and Create starts the next run from it. The count
            // has to stay 2: a top-level contact stored again on each run would make it 3.
            Request(Protocols::Events::Destroy);
            EXPECT_EQ(CachedItems(settings), 2) << "the top-level contact and the privacy item, run " << run;
            Request(Protocols::Events::Create);
        }
        GoOnline();
        EXPECT_EQ(ShownContacts(), Names{"/60006"}) << "run " << run;
    }
    const Names sent = server->FrameNames();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "13/04"), 0) << "the list is not asked for";

    Request(Protocols::Events::DeleteContact, new CEventArgInt(loose));
    ASSERT_TRUE(WaitUntil([&] { return ShownContacts().empty(); }));
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("60006", "still here", 1));
    const int sender = LastSender(*messages, 1);
    // The deleted contact's id must not come back to life; the sender gets a new contact, although
    // the account name is the same.
    EXPECT_NE(sender, loose);
    EXPECT_TRUE(Listed(sender)) << "a stranger let in becomes a top-level contact";
    EXPECT_EQ(ShownContacts(), Names{"/60006"});
    Request(Protocols::Events::Destroy);
    EXPECT_EQ(CachedItems(settings), 1) << "the privacy item: a stranger let in is not kept until taken into a group";
}

TEST_F(VupContacts, MembersOfADeletedGroupWriteAsStrangers)
{
    UseList({Group("Friends", 1), Contact("20002", 1, 1001), Group("Work", 2), Contact("30003", 2, 1002),
             Contact("40004", 2, 1003)});
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return Groups().size() == 2 && ShownContacts().size() == 3; }));
    // The group's id is looked up through one of its members, which has to happen before the
    // delete takes that member away.
    const int work = list->GetContactGroup(ContactId("30003"));
    Request(Protocols::Events::DeleteGroup, new CEventArgInt(work));
    ASSERT_TRUE(WaitUntil([&] { return ShownContacts() == Names{"Friends/20002"}; })) << ::testing::PrintToString(ShownContacts());
    // The group goes by its own event, which may come after its members'.
    EXPECT_TRUE(WaitUntil([&] { return Groups() == Names{"Friends"}; })) << ::testing::PrintToString(Groups());
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("30003", "where did you go?", 1));
    EXPECT_TRUE(Listed(LastSender(*messages, 1)));
    // A top-level contact is written with nothing before the slash, so \"/30003\" shows that the
    // sender returned outside any group, while 40004, who wrote nothing, stays gone.
    EXPECT_EQ(ShownContacts(), (Names{"/30003", "Friends/20002"}));

    // This server keeps no edits: at the next logins the group is back with
    // its members, and their messages arrive.
    for (size_t login = 2; login <= 3; ++login) {
        ASSERT_NO_FATAL_FAILURE(Relogin());
        server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("40004", "hello", static_cast<uint32_t>(login)));
        EXPECT_TRUE(Listed(LastSender(*messages, login))) << "login " << login;
        // After the login 30003 is back under Work and no longer at the top level, so the
        // stranger's contact must not linger beside the listed one.
        EXPECT_EQ(ShownContacts(), (Names{"Friends/20002", "Work/30003", "Work/40004"})) << "login " << login;
    }
}

// The list drops a stranger's contact nobody looks at; his next message
// is screened anew and comes from a new contact.
TEST_F(VupContacts, AStrangerWhoseContactWentWritesAsANewStranger)
{
    UseList({Group("Friends", 1), Contact("20002", 1, 1001)});
    GoOnline();
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("70007", "first", 1));
    const int first = LastSender(*messages, 1);
    ASSERT_TRUE(Listed(first));
    // The delete goes straight to the contact list and not through a request to the account, as
    // when the list itself drops the contact. The wait for account 0 makes sure it is gone before
    // the next message comes.
    list->DeleteContact(first);
    ASSERT_TRUE(WaitUntil([&] { return list->GetContactAccount(first) == 0; }));
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("70007", "again", 2));
    const int second = LastSender(*messages, 2);
    EXPECT_NE(second, first);
    EXPECT_TRUE(Listed(second));
    EXPECT_TRUE(list->IsStranger(second));
}

// A flood of strangers keeps only so many of their entries; the list's
// contacts and a stranger still shown (his chat open) keep theirs, and one
// dropped who writes again is simply new again.
TEST_F(VupContacts, AFloodOfStrangersKeepsTheirEntriesBounded)
{
    UseList({Group("Friends", 1), Contact("20002", 1, 1001)});
    GoOnline();
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("70007", "hello", 1));
    const int shown = LastSender(*messages, 1);
    ASSERT_TRUE(list->IsStranger(shown));
    // A request answered on the queue thread: what the account did before is seen.
    auto entries = [&] {
        // Sent without arguments, this carries no message; it only serves to get behind the work
        // already queued, so that the count is up to date.
        Request(Protocols::Events::SendMessage);
        return account->ItemCount();
    };
    const size_t before = entries();

    list->AntiSpam().SetEnabled(true);  // the flood is asked its question, never delivered
    constexpr int kStrangers = 1000;
    // The names run from 800000 to 800999, all different, so each message comes from a stranger
    // not seen before.
    for (int n = 0; n < kStrangers; ++n)
        server->Push(true, 2, OscarServerFrames::IncomingPlainMessage(std::to_string(800000 + n), "buy now",
                                                                      static_cast<uint32_t>(n + 2)));
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("20002", "still here", 9999));
    // The listed contact's message follows the flood on the same connection, so its arrival means
    // the flood has been read. That it is only the second one recorded shows that none of the
    // flood was delivered.
    ASSERT_EQ(LastSender(*messages, 2), ContactId("20002"));
    EXPECT_LE(entries(), before + VupAccount::MaxStrangers);
    EXPECT_EQ(ShownContacts(), (Names{"/70007", "Friends/20002"}));

    // A reply goes out to the one shown, and a text to the oldest of the
    // flood (the bot's question, late) though his entry went.
    auto sentTo = [&](const std::string& name) {
        for (const auto& frame : server->Frames()) {
            // Byte 20 holds the length of the recipient's name and the name starts at byte 21. The
            // size check comes first, so a short frame is passed over and not read beyond its end:
            // a name of 5 needs more than 26 bytes.
            if (frame.Name() == "04/06" && frame.data.size() > 21u + frame.data[20] &&
                std::string(frame.data.begin() + 21, frame.data.begin() + 21 + frame.data[20]) == name)
                return true;
        }
        return false;
    };
    auto send = [&](int contact, const std::string& text) {
        MessageRecord message;
        message.contact = contact;
        message.text = Text(text);
        Request(Protocols::Events::SendMessage, CreateMessageEventArg(message));
    };
    send(shown, "who are you?");
    send(ContactId("800000"), "what is two and two?");
    EXPECT_TRUE(WaitUntil([&] { return sentTo("70007") && sentTo("800000"); }));

    // With the bot off the message is delivered and not met with a question, so it becomes the
    // third one recorded.
    list->AntiSpam().SetEnabled(false);
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("800000", "me again", 99999));
    const int again = LastSender(*messages, 3);
    EXPECT_TRUE(list->IsStranger(again));
    EXPECT_EQ(ShownContacts(), (Names{"/70007", "/800000", "Friends/20002"}));
}

TEST_F(VupContacts, OnlyValidPrivacyModesGoToTheServer)
{
    // Without this, going online would choose a mode by itself and create the item, and there
    // would be no state without a mode to test.
    settings.SetByte(kAccount, Text("Auto-switch privacy status"), 0);
    UseList({Group("Friends", 1), Contact("20002", 1, 1001)});
    GoOnline();
    // The list again, with no privacy item and no mode chosen yet.
    account->PostMenuCommand(VupAccount::MenuUpdateList, 0);
    ASSERT_TRUE(server->WaitForFrame("13/04", 2));
    // The message is pushed after the list was asked for again, so once it is recorded the list
    // has been dealt with and a missing 13/08 means something.
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("20002", "after the list", 1));
    ASSERT_EQ(LastSender(*messages, 1), ContactId("20002"));
    for (const auto& frame : server->Frames())
        EXPECT_NE(frame.Name(), "13/08") << "no privacy item without a mode";
    // There is no item to update yet, so the first choice made goes out as an add, with the mode 3
    // as the last byte of the TLV.
    account->PostPrivacyChoice(3);
    ASSERT_TRUE(server->WaitForFrame("13/08"));
    const auto add = LastFrame("13/08");
    EXPECT_NE(std::string(add.data.begin(), add.data.end()).find(std::string("\x00\xCA\x00\x01\x03", 5)),
              std::string::npos);
}

namespace {

// The item a list edit names: name, group id, item id.
struct WireItem {
    std::string name;
    // The -1 defaults stay when a frame cannot be parsed. Ids read from two bytes are never
    // negative, so such a result differs from any real item.
    int group = -1;
    int item = -1;
    bool operator==(const WireItem&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print both items when a
// comparison fails, so it has to stay in the namespace of the type.
void PrintTo(const WireItem& item, std::ostream* out)
{
    *out << "{" << item.name << ", " << item.group << ", " << item.item << "}";
}

WireItem ItemOf(const CScriptedOscarServer::Frame& frame)
{
    const auto& d = frame.data;  // SNAC header, then the item
    if (d.size() < 12)
        return {};
    // The name's length is in bytes 10 and 11, the name starts at 12, and group and item id
    // follow, each two bytes with the high one first. For \"20002\" the group is in bytes 17 and
    // 18 and the item in 19 and 20, so at least 16 + 5 bytes are required.
    const size_t length = d[10] << 8 | d[11];
    if (d.size() < 16 + length)
        return {};
    return {std::string(d.begin() + 12, d.begin() + 12 + static_cast<std::ptrdiff_t>(length)),
            d[12 + length] << 8 | d[13 + length], d[14 + length] << 8 | d[15 + length]};
}

}  // namespace

// The move's acknowledgement moves the copy the user moved; the other
// copy keeps its group and item, so its own later edits name it.
TEST_F(VupContacts, MovingOneCopyOfABuddyInTwoGroupsMovesOnlyThatCopy)
{
    UseList({Group("Friends", 1), Group("Work", 2), Group("Family", 3), Contact("20002", 1, 1001, "Bob"),
             Contact("20002", 2, 1002, "Bob")});
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return ShownContacts() == (Names{"Friends/20002", "Work/20002"}); }));
    auto groupNamed = [&](const std::string& name) {
        CJuxArray<ContactListRef> refs(10);
        list->GetAccountItems(kAccount, refs);
        for (int i = 0; i < refs.Count(); ++i) {
            CJuxString shown;
            if (!refs[i].contact && list->GetString(refs[i].group, Text("Account name"), shown) && Utf8(shown) == name)
                return refs[i].group;
        }
        return 0;
    };
    auto copyIn = [&](const std::string& group) {
        // Both copies have the same account name, so a lookup by name could not tell them apart;
        // the group does. It returns 0 if the group holds no contact.
        const int id = groupNamed(group);
        CJuxArray<ContactListRef> refs(10);
        list->GetAccountItems(kAccount, refs);
        for (int i = 0; i < refs.Count(); ++i) {
            if (refs[i].contact && refs[i].group == id)
                return refs[i].contact;
        }
        return 0;
    };
    auto move = [&](const std::string& from, const std::string& to, size_t moves) {
        Request(Protocols::Events::MoveContact, new CEventArgInt(copyIn(from)), new CEventArgInt(groupNamed(to)));
        // The count is the total of batch ends so far. Waiting for this move's own end makes sure
        // that the last delete and the last add are the ones it sent.
        EXPECT_TRUE(server->WaitForFrame("13/12", moves));
        return std::make_pair(ItemOf(LastFrame("13/0A")), ItemOf(LastFrame("13/08")));
    };

    const auto first = move("Friends", "Family", 1);
    // The delete must name the item the moved copy came from, group 1 and item 1001, and not 1002,
    // which has the same name.
    EXPECT_EQ(first.first, (WireItem{"20002", 1, 1001}));
    EXPECT_TRUE(WaitUntil([&] { return ShownContacts() == (Names{"Family/20002", "Work/20002"}); }))
        << ::testing::PrintToString(ShownContacts());

    // Each copy's next move deletes the item it stands for now.
    EXPECT_EQ(move("Work", "Friends", 2).first, (WireItem{"20002", 2, 1002}));
    EXPECT_TRUE(WaitUntil([&] { return ShownContacts() == (Names{"Family/20002", "Friends/20002"}); }))
        << ::testing::PrintToString(ShownContacts());
    // This copy has moved before, so its delete must name group 3 and the item id its first move's
    // add was given, not the old 1001.
    EXPECT_EQ(move("Family", "Work", 3).first, (WireItem{"20002", 3, first.second.item}));
    EXPECT_TRUE(WaitUntil([&] { return ShownContacts() == (Names{"Friends/20002", "Work/20002"}); }))
        << ::testing::PrintToString(ShownContacts());
}

// After a restart the list comes from the cache, whose entries know no
// contacts until the next login; the top level's delete still deletes.
TEST_F(VupContacts, DeletingTheTopLevelOfflineAfterARestartDeletesItsContacts)
{
    UseList({Group("Friends", 1), Contact("20002", 1, 1001)});
    AddLocal(0, "60006", "Loose");
    AddLocal(0, "70007", "Other");
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return ShownContacts() == (Names{"/60006", "/70007", "Friends/20002"}); }));
    // The account goes offline before the restart, so the delete below happens with no session and
    // works from the cached list alone.
    SetStatus(0);
    ASSERT_TRUE(manager->WaitFor("Status changed 0"));
    Request(Protocols::Events::Destroy);
    Request(Protocols::Events::Create);
    const size_t frames = server->Frames().size();

    // Group 0 is the top level. Only the two loose contacts may go; the one in Friends stays, and
    // the unchanged frame count shows that nothing was sent.
    Request(Protocols::Events::DeleteGroup, new CEventArgInt(0));
    EXPECT_TRUE(WaitUntil([&] { return ShownContacts() == Names{"Friends/20002"}; }))
        << ::testing::PrintToString(ShownContacts());
    EXPECT_EQ(server->Frames().size(), frames);
}

// "Update contact list" asks for the whole list again; until it has come
// the list in hand serves both ways.
TEST_F(VupContacts, MessagesGoBothWaysWhileTheListIsAskedForAgain)
{
    const std::vector<OscarServerFrames::ListItem> items{Group("Friends", 1), Contact("20002", 1, 1001)};
    UseList(items);
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] { return ShownContacts() == Names{"Friends/20002"}; }));
    const int bob = ContactId("20002");
    // The server stops answering list requests, which holds the account in the state between
    // asking and receiving until the list is pushed by hand below.
    server->Mute("13/04", true);
    account->PostMenuCommand(VupAccount::MenuUpdateList, 0);
    ASSERT_TRUE(server->WaitForFrame("13/04", 2));

    MessageRecord message;
    message.contact = bob;
    message.messageId = 7;
    message.text = Text("still there?");
    Request(Protocols::Events::SendMessage, CreateMessageEventArg(message));
    EXPECT_TRUE(server->WaitForFrame("04/06")) << ::testing::PrintToString(server->FrameNames());
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("20002", "yes", 1));
    EXPECT_EQ(LastSender(*messages, 1), bob) << "from the listed contact, not a stranger";

    // The list arrives (in two packets) and replaces the one in hand.
    server->Push(true, 2, OscarServerFrames::List({items[0]}, true));
    server->Push(true, 2, OscarServerFrames::List({items[1]}, false));
    server->Push(true, 2, OscarServerFrames::IncomingPlainMessage("20002", "and now?", 2));
    // The same contact id as before means that the new list was matched to the existing contact
    // and did not replace it with another one.
    EXPECT_EQ(LastSender(*messages, 2), bob);
    EXPECT_EQ(ShownContacts(), Names{"Friends/20002"});
    Request(Protocols::Events::SendMessage, CreateMessageEventArg(message));
    EXPECT_TRUE(server->WaitForFrame("04/06", 2));
}
