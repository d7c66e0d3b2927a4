/*
 * Checks CHistoryStore against real files in a temporary program folder: what a contact's file is
 * called, what is saved and read back, which contacts are saved at all, and what happens when a
 * file cannot be used. The fixture builds the folder, the services and a store anew for each test,
 * so no test sees files left by another. Messages go in through SaveHistoryMessage and are then
 * checked both through the load calls and by looking at the folder and the raw bytes. Files and
 * Texts turn a folder and a list of loaded items into plain values that compare in one step.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>

#include <set>

#include "HistoryTestSupport.h"

using namespace HistoryTest;

namespace {

// Lists subfolders as well as files. A folder that cannot be opened gives an empty set, just as an
// empty one does, so "no files" also holds when the History folder was never made.
std::set<std::string> Files(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        closedir(d);
    }
    return names;
}

// Keeps the order of the items, so comparing the result also checks the order in which the store
// returned them.
std::vector<std::string> Texts(const std::vector<HistoryItem>& items)
{
    std::vector<std::string> out;
    for (const HistoryItem& item : items)
        out.push_back(Utf8(item.text));
    return out;
}

using HistoryStore = HistoryFixture;

}  // namespace

TEST_F(HistoryStore, FirstMessageCreatesTheFolderAndTheFile)
{
    // Account 2 is "bob" on Vup, so the file name is built from the protocol, the account name and
    // the contact's name, not from the alias "Bobby".
    int bob = Contact(2, 0, "bob@example.org", "Bobby");
    EXPECT_EQ(Path(bob), dir + "History/Vup_bob_bob@example.org.jhx");
    ASSERT_EQ(store->SaveHistoryMessage(bob, 0, 1600000000, Text("Привет, 世界")), HistoryOk);
    ASSERT_EQ(store->SaveHistoryMessage(bob, 1, 1600000060, CJuxString(u"hello")), HistoryOk);
    Bytes file = ReadBytes(Path(bob));
    // The name read below ends at byte 60, so the file must have at least 61 bytes before the
    // iterators are formed.
    ASSERT_GT(file.size(), 60u);
    EXPECT_EQ(file[37], 2);  // count
    EXPECT_EQ(file[41], 2);  // last number
    // The header keeps the names the contact had when the file was made.
    EXPECT_EQ(std::string(file.begin() + 46, file.begin() + 61), "bob@example.org");

    // The alias changes after both messages are on disk, which lets the load show where it takes
    // the sender from.
    list->SetString(bob, CJuxString(u"CL Alias"), CJuxString(u"Robert"));
    std::vector<HistoryItem> items;
    ASSERT_EQ(store->LoadHistory(bob, items, CJuxString(u"Me")), HistoryOk);
    ASSERT_EQ(static_cast<int>(items.size()), 2);
    EXPECT_EQ(items[0].kind, 0);
    // The image follows the kind: 22 for kind 0, shown under the contact's alias, and 23 for kind
    // 1, shown under the name passed to the load.
    EXPECT_EQ(items[0].image, 22);
    EXPECT_EQ(Utf8(items[0].sender), "Robert");  // the current alias, not the stored one
    EXPECT_EQ(Utf8(items[0].text), "Привет, 世界");
    // The expected date goes through CTime as well, so the check holds in whatever time zone the
    // test runs.
    EXPECT_EQ(Utf8(items[0].timeText), "(" + Utf8(CTime(DWORD(1600000000)).GetShortDateString()) + ")");
    EXPECT_EQ(items[1].kind, 1);
    EXPECT_EQ(items[1].image, 23);
    EXPECT_EQ(Utf8(items[1].sender), "Me");

    std::vector<HistoryItem> last;
    ASSERT_EQ(store->LoadLastHistory(bob, 1, last, CJuxString(u"Me")), HistoryOk);
    EXPECT_EQ(Texts(last), std::vector<std::string>{"hello"});

    EXPECT_TRUE(store->DeleteHistory(bob));
    // The first call removed the file, so the second has nothing to delete and says so.
    EXPECT_FALSE(store->DeleteHistory(bob));
    std::vector<HistoryItem> none;
    // A missing history is reported as an error, not as an empty success, and the caller's list
    // stays empty.
    EXPECT_EQ(store->LoadHistory(bob, none, CJuxString(u"Me")), HistoryCannotOpen);
    EXPECT_EQ(static_cast<int>(none.size()), 0);
}

// Names from the network cannot leave the History folder, and two different
// names never share a file.
TEST_F(HistoryStore, FileNamesStayInTheFolder)
{
    struct {
        unsigned account;
        std::string name;  // UTF-8, may hold a 0 byte
        // Slashes, backslashes, control characters and "%" become "%" and two hex digits, while
        // dots, "@" and letters such as "Ё" stay. Escaping "%" itself keeps names apart: "a/b"
        // gives "a%2Fb", but a contact really named "a%2Fb" gives "a%252Fb".
        std::string file;
    } cases[] = {
        {1, "plain", "Vup_alice_plain.jhx"},
        {3, "juliet@capulet.lit", "Jabber_carol_juliet@capulet.lit.jhx"},
        {1, "../../settings.jux", "Vup_alice_..%2F..%2Fsettings.jux.jhx"},
        {1, "..", "Vup_alice_...jhx"},
        {1, "a\\b", "Vup_alice_a%5Cb.jhx"},
        {1, std::string("nul\0cut", 7), "Vup_alice_nul%00cut.jhx"},
        {1, "line\nbreak\x7f", "Vup_alice_line%0Abreak%7F.jhx"},
        {1, "a/b", "Vup_alice_a%2Fb.jhx"},
        {1, "a%2Fb", "Vup_alice_a%252Fb.jhx"},
        {1, "Ёлка", "Vup_alice_Ёлка.jhx"},
    };
    std::set<std::string> expected;
    for (const auto& c : cases) {
        // The Contact helper is not used here because it converts through c_str(), which would cut
        // "nul\0cut" to "nul". The name is passed with its length instead.
        int id = list->AddContact(c.account, 0);
        list->SetString(id, CJuxString(u"Account name"),
                        CJuxString(c.name.data(), static_cast<int>(c.name.size()), 65001));
        EXPECT_EQ(Path(id), dir + "History/" + c.file) << c.file;
        EXPECT_EQ(store->SaveHistoryMessage(id, 0, 1, CJuxString(u"x")), HistoryOk) << c.file;
        expected.insert(c.file);
    }
    // A file written elsewhere would be missing from this set or would turn up in the program
    // folder checked next.
    EXPECT_EQ(Files(dir + "History"), expected);
    std::set<std::string> top = Files(dir);
    // The settings file may or may not be on disk by now; erasing a name that is absent does
    // nothing, so both cases pass.
    top.erase("settings.jux");
    EXPECT_EQ(top, (std::set<std::string>{"History", "plugins"}));
}

// A contact that cannot be resolved gets no file at all, never a shared one.
TEST_F(HistoryStore, UnresolvedContactsGetNoFile)
{
    protocols->SetAccount(4, ContactListTest::ProtoA, "");  // an account without a name
    // The contact list is told of account 4 the same way SetUp tells it of accounts 1 to 3, before
    // a contact is added to that account.
    services->PostEvent(list->GetQueueId(), ProtocolsGuid, CJuxString(::Protocols::Events::Added),
                        new CEventArgInt(4u), nullptr, true);
    // With an empty name the helper never writes "Account name", so this contact has a valid id
    // but no name.
    int noName = Contact(1, group, "");
    int noAccountName = Contact(4, 0, "dave");
    int unknown = 0x7FFFFFF0;
    for (int contact : {noName, noAccountName, unknown}) {
        // An empty path is the sign that a contact has no file; saving, loading and deleting must
        // then all fail.
        EXPECT_EQ(store->GetHistoryPath(contact).GetLength(), 0) << contact;
        EXPECT_EQ(store->SaveHistoryMessage(contact, 0, 1, CJuxString(u"lost")), HistoryCannotOpen) << contact;
        std::vector<HistoryItem> items;
        EXPECT_EQ(store->LoadHistory(contact, items, CJuxString(u"I")), HistoryCannotOpen);
        EXPECT_FALSE(store->DeleteHistory(contact));
    }
    EXPECT_TRUE(Files(dir + "History").empty());
    // Without the services nothing is known either.
    CHistoryStore bare(nullptr, Text(dir));
    EXPECT_EQ(bare.SaveHistoryMessage(noName, 0, 1, CJuxString(u"x")), HistoryCannotOpen);
    EXPECT_TRUE(bare.IsHistoryEnabled(0));
}

TEST_F(HistoryStore, SwitchesDecideWhichContactsAreSaved)
{
    int inGroup = Contact(1, group, "friend");
    int outside = Contact(1, 0, "stranger");
    int notInList = list->FindOrAddNotInList(1, CJuxString(u"spammer"));
    struct {
        // The rows run in order on one store and a written key stays written, so the rows with -1
        // have to come before those that set that key.
        int save;       // -1: key not written yet
        int notInList;  // -1: key not written yet
        // Contacts in a group follow switch 0 alone; the others need both switches. The row {1, 0}
        // therefore saves only the friend, and {0, 1} saves nobody.
        bool grouped, others;
    } cases[] = {
        {-1, -1, true, true}, {0, -1, false, false}, {1, -1, true, true},
        {1, 0, true, false},  {1, 1, true, true},    {0, 1, false, false},
    };
    for (const auto& c : cases) {
        if (c.save >= 0)
            store->SetHistoryEnabled(0, c.save != 0);
        if (c.notInList >= 0)
            store->SetHistoryEnabled(1, c.notInList != 0);
        EXPECT_EQ(store->IsHistoryEnabled(0), c.grouped);
        EXPECT_EQ(store->IsHistoryEnabled(1), c.others);
        for (int contact : {inGroup, outside, notInList}) {
            // Removes what an earlier row saved, so that a file found below can only come from
            // this row. The result is ignored because there may be nothing to delete.
            store->DeleteHistory(contact);
            // Saving succeeds even when the switch is off, so only the file on disk shows whether
            // the message was kept.
            EXPECT_EQ(store->SaveHistoryMessage(contact, 0, 1, CJuxString(u"m")), HistoryOk);
            bool saved = ::access(Path(contact).c_str(), F_OK) == 0;
            EXPECT_EQ(saved, contact == inGroup ? c.grouped : c.others)
                << c.save << "/" << c.notInList << " contact " << contact;
        }
    }
}

TEST_F(HistoryStore, LastMessagesForANewTab)
{
    int bob = Contact(1, group, "bob");
    for (int i = 1; i <= 6; ++i)
        ASSERT_EQ(store->SaveHistoryMessage(bob, i % 2, 1000 + i, Text("m" + std::to_string(i))), HistoryOk);
    struct {
        // Both kinds count towards n, and the result runs from oldest to newest: 4 of 6 messages
        // skips m1 and m2. More than there are gives all of them, and 0 is a success with an empty
        // list.
        int n;
        std::vector<std::string> texts;
    } cases[] = {{4, {"m3", "m4", "m5", "m6"}},
                 {6, {"m1", "m2", "m3", "m4", "m5", "m6"}},
                 {50, {"m1", "m2", "m3", "m4", "m5", "m6"}},
                 {0, {}}};
    for (const auto& c : cases) {
        std::vector<HistoryItem> items;
        EXPECT_EQ(store->LoadLastHistory(bob, c.n, items, CJuxString(u"I")), HistoryOk);
        EXPECT_EQ(Texts(items), c.texts) << c.n;
    }
}

// A history written by another version stays as it is, byte for byte; the
// contact's new messages go to a file beside it, which the readers show.
TEST_F(HistoryStore, AnotherVersionsFileIsLeftAndNewMessagesGoBesideIt)
{
    int bob = Contact(1, group, "bob");
    ASSERT_EQ(store->SaveHistoryMessage(bob, 0, 1000, Text("old")), HistoryOk);
    const std::string path = Path(bob);
    Bytes other = ReadBytes(path);
    // Changing this one header byte is enough for the store to treat the file as another
    // version's.
    other[3] = 7;
    WriteBytes(path, other);

    bool stored = false;
    ASSERT_EQ(store->SaveHistoryMessage(bob, 1, 1001, Text("new one"), &stored), HistoryOk);
    EXPECT_TRUE(stored);
    ASSERT_EQ(store->SaveHistoryMessage(bob, 0, 1002, Text("new two")), HistoryOk);
    EXPECT_EQ(ReadBytes(path), other);
    // Dropping ".jhx" and adding the mark gives "Vup_alice_bob%v1.jhx". No contact name can
    // produce it, because a "%" in a name is written as "%25".
    const std::string beside = path.substr(0, path.size() - 4) + "%v1.jhx";
    EXPECT_EQ(Files(dir + "History"),
              (std::set<std::string>{path.substr(path.rfind('/') + 1), beside.substr(beside.rfind('/') + 1)}));
    std::vector<HistoryItem> items;
    EXPECT_EQ(store->LoadHistory(bob, items, CJuxString(u"I")), HistoryOk);
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"new one", "new two"}));
    // Deleting succeeds for the contact's own messages, yet the other version's file must still
    // hold the same bytes.
    EXPECT_TRUE(store->DeleteHistory(bob));
    EXPECT_EQ(ReadBytes(path), other);
}

// A message that cannot be saved is said to be unsaved, and the user is
// told once per file, with its name and the reason.
TEST_F(HistoryStore, AFailedSaveIsToldOnceWithTheFileAndTheReason)
{
    std::vector<std::string> told;
    // A second store on the same services and folder, this time with a callback for warnings. The
    // fixture's Path still gives the right file, since both stores name files alike.
    CHistoryStore warned(services.get(), Text(dir), [&](const CJuxString& text) { told.push_back(Utf8(text)); });
    int bob = Contact(1, group, "bob", "Bob %2");  // an alias from the network is no mark
    ASSERT_EQ(warned.SaveHistoryMessage(bob, 0, 1000, Text("kept")), HistoryOk);
    const std::string path = Path(bob);
    std::vector<HistoryItem> items;
    warned.LoadHistory(bob, items, CJuxString(u"I"));  // a read lets the writer's file go
    ASSERT_EQ(std::rename(path.c_str(), (path + ".away").c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);  // nobody, not even root, writes a file there
    for (const char* text : {"lost", "lost too"}) {
        // Starts as true so that the false checked below must have been set by the call.
        bool stored = true;
        EXPECT_NE(warned.SaveHistoryMessage(bob, 0, 1001, Text(text), &stored), HistoryOk);
        EXPECT_FALSE(stored);
    }
    ASSERT_EQ(told.size(), 1u);
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_NE(told[0].find("of Bob %2 could"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(name), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("may not be written to"), std::string::npos) << told[0];
    // Saving off: nothing is written, and the message is not in the history.
    rmdir(path.c_str());
    warned.SetHistoryEnabled(0, false);
    bool stored = true;
    // With saving off the result is HistoryOk but stored is false, so a caller has to look at
    // stored to know whether the message is in the history. No warning is added either.
    EXPECT_EQ(warned.SaveHistoryMessage(bob, 0, 1002, Text("off"), &stored), HistoryOk);
    EXPECT_FALSE(stored);
    EXPECT_EQ(told.size(), 1u);
}
