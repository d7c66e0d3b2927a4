/*
 * Exercises the settings store through real files: typed reads and writes, the exact file layout,
 * recovery from damaged files with and without the last whole copy, saving in the background and
 * failing saves. The fixture gives each of its tests a fresh directory and services manager. A
 * store writes its file when it is destroyed, so many tests put one in an inner block and look at
 * the file after the block ends. Tests of damage write altered bytes to the path first and then
 * open a store on it, since the file is read at construction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ServiceGuids.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector, the same as an empty file; use Exists where
// the difference matters.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// Tests create their stores as locals, so each store is gone before the services manager it was
// given and before TearDown deletes the directory.
struct Settings : testing::Test {
    Services::CServicesManager services;
    std::string dir;
    std::string path;

    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/jux_settings_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/settings.jux";
    }
    void TearDown() override
    {
        ::umount2((dir + "/small").c_str(), MNT_DETACH);  // when a test mounted one
        // The unmount has to come first, because rm cannot remove a directory that is still a
        // mount point. In tests that mounted nothing the unmount simply fails and its result is
        // ignored.
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Built from the member at each call, so a test that changes path redirects the stores it
    // opens afterwards.
    CJuxString Path() const { return CJuxString(path.c_str(), 65001); }
    // Without the last whole copy, a damaged file gives only what it holds.
    void DropCopy() const { ::unlink((path + ".bak").c_str()); }

    // Three sections of two keys each: the file the truncation test cuts.
    Bytes SampleFile()
    {
        {
            // The block ends the store's life, and with that writes the file, before it is read
            // below.
            CSettingsManager store(services, Path());
            char type = 3;
            int port = 1080;
            store.WriteByte(NetworkServiceGuid, u"Proxy type", &type);
            store.WriteDword(NetworkServiceGuid, u"Proxy port", &port);
            store.WriteString(AppearanceGuid, u"Skin", u"Default");
            store.WriteString(AppearanceGuid, u"Lang", u"Русский");
            short volume = 5;
            store.WriteWord(GuiGuid, u"Volume", &volume);
            store.WriteByte(GuiGuid, u"Full screen", &type);
        }
        return ReadFile(path);
    }
};

}  // namespace

TEST_F(Settings, TypedReadsReportWhetherTheKeyExists)
{
    CSettingsManager store(services, Path());
    // The store registers itself with the services manager during construction.
    EXPECT_EQ(services.GetClient(SettingsServiceGuid), &store);
    char b = 0x7F;
    int d = 0x11223344;
    store.WriteByte(CoreGuid, u"Byte", &b);
    store.WriteDword(CoreGuid, u"Dword", &d);

    int dword = -1;
    // True means that the key exists, not that its value has the right size; a value too short for
    // the type reads as 0.
    EXPECT_TRUE(store.ReadDword(CoreGuid, u"Byte", &dword));
    EXPECT_EQ(dword, 0);  // one byte is too short for a dword
    char byte = 0;
    EXPECT_TRUE(store.ReadByte(CoreGuid, u"Dword", &byte));
    EXPECT_EQ(byte, 0x44);
    short word = 0;
    EXPECT_TRUE(store.ReadWord(CoreGuid, u"Dword", &word));
    EXPECT_EQ(word, 0x3344);

    // Missing: false, out untouched, nothing created.
    int keep = 77;
    // Key names are case sensitive, so "dword" is absent although "Dword" was written. The next
    // call asks for a section that does not exist at all.
    EXPECT_FALSE(store.ReadDword(CoreGuid, u"dword", &keep));
    EXPECT_FALSE(store.ReadDword(GuiGuid, u"Dword", &keep));
    EXPECT_EQ(keep, 77);
    int size = -1;
    EXPECT_FALSE(store.ReadSize(CoreGuid, u"dword", &size));
    EXPECT_EQ(size, -1);

    unsigned char buffer[4] = {};
    // The size goes in as the buffer's capacity. One byte too few makes the read fail and leaves
    // the number as it was, so the size needed must come from ReadSize.
    unsigned capacity = 3;
    EXPECT_FALSE(store.ReadBinary(CoreGuid, u"Dword", buffer, &capacity));
    EXPECT_EQ(capacity, 3u);
    capacity = 4;
    EXPECT_TRUE(store.ReadBinary(CoreGuid, u"Dword", buffer, &capacity));
    EXPECT_EQ(capacity, 4u);
    EXPECT_EQ(buffer[0], 0x44);
    EXPECT_TRUE(store.ReadSize(CoreGuid, u"Dword", &size));
    EXPECT_EQ(size, 4);

    CJuxString text;
    store.WriteString(CoreGuid, u"Text", u"žluťoučký kůň");
    EXPECT_TRUE(store.ReadString(CoreGuid, u"Text", text));
    EXPECT_TRUE(text == u"žluťoučký kůň");
    int blobSize = 3;
    store.WriteBinary(CoreGuid, u"Text", "abc", &blobSize);  // replaces the value, whatever its type
    EXPECT_TRUE(store.ReadString(CoreGuid, u"Text", text));
    EXPECT_TRUE(text == u"abc");
}

TEST_F(Settings, FileLayoutOrderAndMode)
{
    Bytes file = SampleFile();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(Exists(path + ".tmp"));

    // Sections in GUID-text order: {08C8...} appearance, {0B51...} GUI, {7955...} network.
    std::vector<std::string> names;
    // Walks the sections by their headers: one byte of name length, the name, four bytes of
    // little-endian body length. The check at the end of each round stops the walk if a length
    // leads past the file.
    for (size_t pos = 0; pos < file.size();) {
        size_t n = file[pos];
        names.emplace_back(file.begin() + pos + 1, file.begin() + pos + 1 + n);
        uint32_t length = file[pos + 1 + n] | file[pos + 2 + n] << 8 | file[pos + 3 + n] << 16 | file[pos + 4 + n] << 24;
        pos += 5 + n + length;
        ASSERT_LE(pos, file.size());
    }
    std::vector<std::string> expected = {"{08C82902-1E18-4371-8731-E1EB40E54DDA}",
                                         "{0B513779-5C02-4B3B-8DA1-BBF6DA1115DA}",
                                         "{79556045-8585-4D13-9213-265C15113A5A}"};
    EXPECT_EQ(names, expected);

    // The network section, byte for byte: "Proxy port" (4 bytes), then "Proxy type" (1 byte).
    Bytes tail(file.end() - (5 + 38 + 19 + 16), file.end());
    // The tail is 5 bytes of section framing, 38 of GUID text, 19 for "Proxy port" (1 + 10 + 4 +
    // 4) and 16 for "Proxy type" (1 + 10 + 4 + 1). The two items together give the body length 35.
    Bytes expectTail = {38};
    expectTail.insert(expectTail.end(), expected[2].begin(), expected[2].end());
    for (unsigned char c : {35, 0, 0, 0})
        expectTail.push_back(c);
    const std::string port = "Proxy port", type = "Proxy type";
    expectTail.push_back(10);
    expectTail.insert(expectTail.end(), port.begin(), port.end());
    // A length of 4, then 1080, which is 0x0438, low byte first.
    for (unsigned char c : {4, 0, 0, 0, 0x38, 0x04, 0, 0})
        expectTail.push_back(c);
    expectTail.push_back(10);
    expectTail.insert(expectTail.end(), type.begin(), type.end());
    for (unsigned char c : {1, 0, 0, 0, 3})
        expectTail.push_back(c);
    EXPECT_EQ(tail, expectTail);

    CSettingsManager again(services, Path());
    EXPECT_FALSE(again.LoadedDamagedFile());
    CJuxString lang;
    EXPECT_TRUE(again.ReadString(AppearanceGuid, u"Lang", lang));
    EXPECT_TRUE(lang == u"Русский");
}

// A file cut at every offset: every item that is whole before the cut is
// read, the damaged file is kept, the user's notice names where reading
// stopped, and the next save holds what was read.
TEST_F(Settings, TruncatedFileAtEveryOffset)
{
    Bytes file = SampleFile();
    struct Item {
        JUX_GUID owner;
        std::u16string key;
        size_t end;  // offset after the item
    };
    const JUX_GUID owners[] = {AppearanceGuid, GuiGuid, NetworkServiceGuid};  // file order
    std::vector<Item> items;
    std::vector<size_t> sectionEnds;
    // Works out from the bytes where each item and section ends, independently of the store's own
    // parser. The counter s pairs the sections with owners, so that array must follow the file's
    // order.
    for (size_t pos = 0, s = 0; pos < file.size(); ++s) {
        size_t n = file[pos];
        pos += 5 + n;
        // pos already stands behind the header, so the four length bytes are the ones just before
        // it.
        uint32_t length = file[pos - 4] | file[pos - 3] << 8 | file[pos - 2] << 16 | file[pos - 1] << 24;
        for (size_t at = pos; at < pos + length;) {
            size_t k = file[at];
            uint32_t l = file[at + 1 + k] | file[at + 2 + k] << 8 | file[at + 3 + k] << 16 | file[at + 4 + k] << 24;
            // Widens the key byte by byte, which is right only for ASCII keys such as those in the
            // sample.
            std::u16string key(file.begin() + static_cast<long>(at) + 1, file.begin() + static_cast<long>(at + 1 + k));
            at += 5 + k + l;
            items.push_back({owners[s], key, at});
        }
        pos += length;
        sectionEnds.push_back(pos);
    }
    ASSERT_EQ(items.size(), 6u);

    for (size_t cut = 0; cut < file.size(); ++cut) {
        // The stores of the round before saved over the file, so the cut version, the kept damaged
        // file and the copy are all reset in each round.
        WriteFile(path, Bytes(file.begin(), file.begin() + static_cast<long>(cut)));
        ::unlink((path + ".bad").c_str());
        DropCopy();
        // A cut at 0 or exactly between two sections leaves a shorter file that still reads whole,
        // and with the copy removed nothing shows that more was there.
        bool atBoundary = cut == 0 || std::count(sectionEnds.begin(), sectionEnds.end(), cut) == 1;
        {
            CSettingsManager store(services, Path());
            EXPECT_EQ(store.LoadedDamagedFile(), !atBoundary) << cut;
            EXPECT_EQ(store.DamageNotice().GetLength() > 0, !atBoundary) << cut;
            for (const Item& item : items) {
                int size = 0;
                // An item counts as whole once its last byte lies before the cut, so end equal to
                // cut must still be found.
                EXPECT_EQ(store.ReadSize(item.owner, CJuxString(item.key.c_str()), &size), item.end <= cut)
                    << cut << " " << std::string(item.key.begin(), item.key.end());
            }
        }
        EXPECT_EQ(Exists(path + ".bad"), !atBoundary) << cut;
        if (!atBoundary) {
            EXPECT_EQ(ReadFile(path + ".bad"), Bytes(file.begin(), file.begin() + static_cast<long>(cut))) << cut;
        }
        // What was read is what the next start reads, whole.
        CSettingsManager again(services, Path());
        // The first store has repaired the file by saving at the end of its block, so the damage
        // must not be reported a second time.
        EXPECT_FALSE(again.LoadedDamagedFile()) << cut;
        for (const Item& item : items) {
            int size = 0;
            EXPECT_EQ(again.ReadSize(item.owner, CJuxString(item.key.c_str()), &size), item.end <= cut) << cut;
        }
    }
}

// "Accounts data" holds a list of accounts, each a list of settings: a file
// cut inside it keeps every account that is whole, the cut account with the
// settings it has whole, and says where reading stopped.
TEST_F(Settings, ACutInsideANestedListKeepsWhatIsWhole)
{
    // Turns name and value pairs into the bytes of a bag. The result can itself be a value in
    // another call, which is how the nested lists are made.
    auto bagBytes = [](const std::vector<std::pair<std::u16string, Bytes>>& entries) {
        CPropertyBag bag;
        for (const auto& [name, value] : entries)
            bag.Insert(CPropertyItem(CJuxString(name.c_str()), value.data(), static_cast<int>(value.size())));
        Bytes out(bag.GetSerializedSize());
        bag.Serialize(out.data(), static_cast<unsigned>(out.size()));
        return out;
    };
    const Bytes first = bagBytes({{u"Login", {'a', 'n', 'n'}}, {u"Password", {'p', '1'}}, {u"Server", {'s'}}});
    const Bytes second = bagBytes({{u"Login", {'b', 'e', 'a'}}, {u"Password", {'p', '2'}}, {u"Server", {'t'}}});
    const Bytes accounts = bagBytes({{u"{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}1", first},
                                     {u"{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}2", second}});
    {
        CSettingsManager store(services, Path());
        char type = 3;
        store.WriteByte(NetworkServiceGuid, u"Proxy type", &type);
        int size = static_cast<int>(accounts.size());
        store.WriteBinary(ProtocolsGuid, u"Accounts data", accounts.data(), &size);
    }
    Bytes file = ReadFile(path);
    // The second account's "Password" is cut in its length: its "Login" stays.
    const std::string pass2 = "Password";
    // The second account's bytes end the file, so the search starts at them and passes over the
    // first account's key of the same name.
    auto at = std::search(file.begin() + static_cast<long>(file.size() - second.size()), file.end(), pass2.begin(),
                          pass2.end());
    ASSERT_NE(at, file.end());
    // Eight bytes of "Password" and two of its four length bytes remain.
    WriteFile(path, Bytes(file.begin(), at + 10));
    DropCopy();

    CSettingsManager store(services, Path());
    EXPECT_TRUE(store.LoadedDamagedFile());
    char type = 0;
    EXPECT_TRUE(store.ReadByte(NetworkServiceGuid, u"Proxy type", &type));
    int size = 0;
    ASSERT_TRUE(store.ReadSize(ProtocolsGuid, u"Accounts data", &size));
    Bytes read(static_cast<size_t>(size));
    unsigned length = read.size();
    ASSERT_TRUE(store.ReadBinary(ProtocolsGuid, u"Accounts data", read.data(), &length));
    // The cut account comes back as a valid list with "Login" alone, so the lengths around it have
    // been written anew to fit.
    EXPECT_EQ(read, bagBytes({{u"{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}1", first},
                              {u"{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}2", bagBytes({{u"Login", {'b', 'e', 'a'}}})}}));
    std::string notice;
    // Narrowing each unit to a char is enough here because the texts searched for are ASCII.
    for (char16_t unit : std::u16string(store.DamageNotice().GetUnits()))
        notice += static_cast<char>(unit);
    EXPECT_NE(notice.find("settings.jux.bad"), std::string::npos) << notice;
    EXPECT_NE(notice.find("accounts > Accounts data > {BB11FAAD-81A3-4CD4-913B-39DDA89CF340}2 > Password"),
              std::string::npos)
        << notice;
}

// An item whose length runs past its section: the items before it stay, it
// and the rest of its section are dropped, later sections stay.
TEST_F(Settings, DamagedItemKeepsWhatCameBeforeItAndLaterSections)
{
    Bytes file = SampleFile();
    // First section ("Lang", then "Skin"): the second item's value length runs past the bag.
    size_t firstItem = 1 + 38 + 4;
    // The first item starts at 1 + 38 + 4 = 43, behind the name length, the GUID text and the
    // section length.
    size_t n = file[firstItem];
    // The two low length bytes are enough for a value this short.
    uint32_t l = file[firstItem + 1 + n] | file[firstItem + 2 + n] << 8;
    size_t secondItem = firstItem + 5 + n + l;
    // Sets the third byte of the value length. For the seven bytes of "Default" the length becomes
    // 0x7F0007, over eight million, far past the section's end.
    file[secondItem + 1 + file[secondItem] + 2] = 0x7F;
    WriteFile(path, file);
    DropCopy();
    CSettingsManager store(services, Path());
    EXPECT_TRUE(store.LoadedDamagedFile());
    CJuxString text;
    EXPECT_TRUE(store.ReadString(AppearanceGuid, u"Lang", text));
    EXPECT_FALSE(store.ReadString(AppearanceGuid, u"Skin", text));
    char type = 0;
    // The section's own length was left intact, so the reader can still step over the damaged
    // section to the ones behind it.
    EXPECT_TRUE(store.ReadByte(NetworkServiceGuid, u"Proxy type", &type));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(ReadFile(path + ".bad"), file);
    EXPECT_NE(std::u16string(store.DamageNotice().GetUnits()).find(u"appearance > Skin"), std::u16string::npos);
}

// Every save leaves a copy beside the file (mode 0600, it holds secrets). A
// file cut anywhere then gets back from it what it no longer holds, and the
// notice names what was taken.
TEST_F(Settings, CutFileTakesWhatItLacksFromTheLastWholeCopy)
{
    // SampleFile's store has already saved once at its exit, so the copy exists and equals the
    // file.
    Bytes file = SampleFile();
    ASSERT_EQ(ReadFile(path + ".bak"), file);
    struct stat info {};
    ASSERT_EQ(::stat((path + ".bak").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const Bytes copy = file;
    for (size_t cut = 0; cut < file.size(); ++cut) {
        // Both files are laid out afresh in each round, since the store of the round before writes
        // at its exit.
        WriteFile(path, Bytes(file.begin(), file.begin() + static_cast<long>(cut)));
        WriteFile(path + ".bak", copy);
        CSettingsManager store(services, Path());
        char type = 0;
        int port = 0;
        short volume = 0;
        CJuxString skin;
        EXPECT_TRUE(store.ReadByte(NetworkServiceGuid, u"Proxy type", &type) && type == 3) << cut;
        EXPECT_TRUE(store.ReadDword(NetworkServiceGuid, u"Proxy port", &port) && port == 1080) << cut;
        EXPECT_TRUE(store.ReadString(AppearanceGuid, u"Skin", skin) && skin == CJuxString(u"Default")) << cut;
        EXPECT_TRUE(store.ReadWord(GuiGuid, u"Volume", &volume) && volume == 5) << cut;
        // The null check keeps a notice without units from reaching the string constructor as a
        // null pointer.
        const std::u16string notice(store.DamageNotice().GetUnits() ? store.DamageNotice().GetUnits() : u"");
        // Unlike in the test without a copy, a cut at a section's end or at 0 counts as damage
        // too: the copy shows which sections are gone.
        EXPECT_TRUE(store.LoadedDamagedFile()) << cut;
        EXPECT_NE(notice.find(u"last whole copy"), std::u16string::npos) << cut;
        EXPECT_NE(notice.find(u"network"), std::u16string::npos) << cut;  // the last section is always cut
        // The copy holds everything the file did, so nothing may be listed as lost.
        EXPECT_EQ(notice.find(u"could not be read"), std::u16string::npos) << cut;
    }
}

// A whole file of other bytes beside an older copy (restored from a backup,
// copied from elsewhere) is no cut copy, even when it lacks the copy's
// sections or begins as the copy does: it is taken exactly as it stands,
// with no notice and nothing kept aside, and the copy follows it at the
// next save.
TEST_F(Settings, AnotherWholeFileBesideAnOlderCopyIsTakenAsItStands)
{
    const Bytes copy = SampleFile();  // appearance, windows, network
    auto write = [&](bool withAppearance) {
        // With the old file gone the store starts empty, so the saved file holds just the keys
        // written below.
        std::remove(path.c_str());
        {
            CSettingsManager store(services, Path());
            if (withAppearance) {
                store.WriteString(AppearanceGuid, u"Skin", u"Default");
                store.WriteString(AppearanceGuid, u"Lang", u"Русский");
            }
            short volume = 2;
            store.WriteWord(GuiGuid, u"Volume", &volume);
        }
        return ReadFile(path);
    };
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {{"other sections", write(false)}, {"the copy's first section, then others", write(true)}};
    // Makes sure that the second case really begins as the copy does. The appearance section is 43
    // + 23 + 16 = 82 bytes long, so the 60 compared lie inside it.
    ASSERT_TRUE(std::equal(copy.begin(), copy.begin() + 60, cases[1].file.begin()));
    for (const auto& c : cases) {
        WriteFile(path, c.file);
        WriteFile(path + ".bak", copy);
        ::unlink((path + ".bad").c_str());
        {
            CSettingsManager store(services, Path());
            EXPECT_FALSE(store.LoadedDamagedFile()) << c.name;
            EXPECT_EQ(store.DamageNotice().GetLength(), 0) << c.name;
            short volume = 0;
            EXPECT_TRUE(store.ReadWord(GuiGuid, u"Volume", &volume) && volume == 2) << c.name;
            char type = 0;
            EXPECT_FALSE(store.ReadByte(NetworkServiceGuid, u"Proxy type", &type)) << c.name;
            // Both files have this section, but only the copy's has this key. It must not be
            // merged in, because the section was not cut.
            EXPECT_FALSE(store.ReadByte(GuiGuid, u"Full screen", &type)) << c.name;
        }  // saved at exit
        // These checks need the block above to have ended: the save at exit must write the file
        // unchanged and bring the copy into line with it.
        EXPECT_FALSE(Exists(path + ".bad")) << c.name;
        EXPECT_EQ(ReadFile(path), c.file) << c.name;
        EXPECT_EQ(ReadFile(path + ".bak"), c.file) << c.name;
    }
}

// What the damaged file still holds whole is newer than the copy and stays;
// an account cut in the middle is filled in from the copy, item by item.
TEST_F(Settings, NewerValuesOfTheDamagedFileStay)
{
    // Returns a string, not a byte vector, so that one bag's result can be passed straight in as a
    // value of another.
    auto bagBytes = [](const std::vector<std::pair<std::u16string, std::string>>& entries) {
        CPropertyBag bag;
        for (const auto& [name, value] : entries)
            bag.Insert(CPropertyItem(CJuxString(name.c_str()), value.data(), static_cast<int>(value.size())));
        Bytes out(bag.GetSerializedSize());
        bag.Serialize(out.data(), static_cast<unsigned>(out.size()));
        return std::string(out.begin(), out.end());
    };
    // The first login differs between the older and the newer data, so the result shows which file
    // an account came from.
    auto accounts = [&](const std::string& firstLogin, const std::string& secondPassword) {
        return bagBytes({{u"{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}1", bagBytes({{u"Login", firstLogin}})},
                         {u"{BB11FAAD-81A3-4CD4-913B-39DDA89CF340}2",
                          bagBytes({{u"Login", "bea"}, {u"Password", secondPassword}, {u"Server", "t"}})}});
    };
    auto write = [&](char fullScreen, const std::string& data) {
        CSettingsManager store(services, Path());
        store.WriteByte(AppearanceGuid, u"Full screen", &fullScreen);
        int size = static_cast<int>(data.size());
        store.WriteBinary(ProtocolsGuid, u"Accounts data", data.data(), &size);
    };
    // The older state is saved and kept as the copy before the newer one is written over it.
    write(1, accounts("old", "p2"));
    const Bytes copy = ReadFile(path);
    write(2, accounts("new", "p2"));
    Bytes file = ReadFile(path);
    // Cut inside the second account's "Password".
    const std::string password = "Password";
    // Only the second account has a "Password", so here the search can start at the beginning of
    // the file.
    auto at = std::search(file.begin(), file.end(), password.begin(), password.end());
    ASSERT_NE(at, file.end());
    WriteFile(path, Bytes(file.begin(), at + 10));
    // Saving the newer state also renewed the copy on disk, so the older one has to be put back.
    WriteFile(path + ".bak", copy);

    CSettingsManager store(services, Path());
    EXPECT_TRUE(store.LoadedDamagedFile());
    char fullScreen = 0;
    EXPECT_TRUE(store.ReadByte(AppearanceGuid, u"Full screen", &fullScreen));
    EXPECT_EQ(fullScreen, 2);
    int size = 0;
    ASSERT_TRUE(store.ReadSize(ProtocolsGuid, u"Accounts data", &size));
    std::string read(static_cast<size_t>(size), '\0');
    unsigned length = static_cast<unsigned>(size);
    ASSERT_TRUE(store.ReadBinary(ProtocolsGuid, u"Accounts data", read.data(), &length));
    // "new" can come only from the damaged file, while "Password" and "Server" were cut off and
    // come from the copy. Both states use "p2", so the merged list equals the newer one.
    EXPECT_EQ(read, accounts("new", "p2"));
    const std::u16string notice(store.DamageNotice().GetUnits());
    EXPECT_NE(notice.find(u"accounts > Accounts data"), std::u16string::npos);
    // In the language pack's words when it has them.
    const std::u16string translated(store.DamageNotice([](int id, const char16_t* english) {
        // Only the label of the accounts section is translated; the other texts fall back to the
        // English passed in.
        return id == 271 ? CJuxString(u"účty") : CJuxString(english);
    }).GetUnits());
    EXPECT_NE(translated.find(u"účty > Accounts data"), std::u16string::npos);
}

TEST_F(Settings, EmptyAndOneByteFilesGiveAnEmptyStore)
{
    // The single zero byte announces an empty name but lacks the four length bytes that must
    // follow, so no section can be read from it.
    for (const Bytes& content : {Bytes{}, Bytes{0}}) {
        WriteFile(path, content);
        CSettingsManager store(services, Path());
        int size = 0;
        EXPECT_FALSE(store.ReadSize(CoreGuid, u"VerCheckTime", &size));
    }
    ::unlink(path.c_str());
    // A file that does not exist is a first start, not damage.
    CSettingsManager missing(services, Path());
    EXPECT_FALSE(missing.LoadedDamagedFile());
}

TEST_F(Settings, FailedSaveLeavesTheOldFile)
{
    Bytes file = SampleFile();
    // A directory under the temporary file's name blocks its creation even for root, whom file
    // permissions would not stop.
    ASSERT_EQ(::mkdir((path + ".tmp").c_str(), 0700), 0);  // the temporary file cannot be made
    {
        CSettingsManager store(services, Path());
        char type = 9;
        store.WriteByte(NetworkServiceGuid, u"Proxy type", &type);
    }
    // The changed value is gone, but the previous file is intact, byte for byte.
    EXPECT_EQ(ReadFile(path), file);
}

TEST_F(Settings, ForeignSectionNamesAreKeptAndWrittenBack)
{
    // A section named "abcd", which is no GUID, with a body of 1 + 1 + 4 + 1 = 7 bytes: the key
    // "k" with the value 5.
    Bytes file = {4, 'a', 'b', 'c', 'd', 7, 0, 0, 0, 1, 'k', 1, 0, 0, 0, 5};
    WriteFile(path, file);
    {
        CSettingsManager store(services, Path());
        EXPECT_FALSE(store.LoadedDamagedFile());
    }
    EXPECT_EQ(ReadFile(path), file);
}

TEST_F(Settings, ThreadsReadAndWriteAtOnce)
{
    CSettingsManager store(services, Path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            // Threads 0 and 2 share one section, 1 and 3 the other, so writers meet in the same
            // bag.
            const JUX_GUID owner = t % 2 ? GuiGuid : CoreGuid;
            for (int i = 0; i < 500; ++i) {
                // The thread number in the key keeps the threads off each other's values, so each
                // must read back what it has just written. The 50 names are used ten times over,
                // which mixes inserts with replacements.
                CJuxString key((std::to_string(t) + "/" + std::to_string(i % 50)).c_str(), 65001);
                store.WriteDword(owner, key, &i);
                int value = -1;
                EXPECT_TRUE(store.ReadDword(owner, key, &value));
                EXPECT_EQ(value, i);
            }
        });
    }
    // All threads must have ended before the store they refer to is destroyed.
    for (auto& thread : threads)
        thread.join();
}

// Polls for about five seconds at most, so a slow machine does not fail a test while a quick one
// moves on at once. The condition is called many times and must bear that.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// What a second program would read from the file now (from a copy: a store
// writes its file back when it goes).
int StoredDword(const std::string& path, const JUX_GUID& owner, const char16_t* key)
{
    // An old duplicate is removed first, so if the file does not exist now the reader finds none
    // and the result is -1.
    std::string copy = path + ".copy";
    ::unlink(copy.c_str());
    if (Exists(path))
        WriteFile(copy, ReadFile(path));
    // A manager of its own keeps the reader from registering in the one that holds the store under
    // test.
    Services::CServicesManager services;
    CSettingsManager reader(services, CJuxString(copy.c_str(), 65001));
    int value = -1;
    // The result is ignored because a failed read leaves value at -1, which then stands for "not
    // stored".
    reader.ReadDword(owner, CJuxString(key), &value);
    return value;
}

TEST_F(Settings, ChangesReachTheFileSoonWithoutAnExit)
{
    CSettingsManager store(services, Path());
    // The callback is for failed saves, which this test does not expect.
    store.SaveSoon(20, [] {});
    for (int i = 1; i <= 50; ++i)
        store.WriteDword(CoreGuid, u"Counter", &i);
    EXPECT_TRUE(WaitFor([&] { return StoredDword(path, CoreGuid, u"Counter") == 50; }));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The value a key already holds is no change: the file stays as it is.
    int same = 50;
    // The test checks that writing an equal value triggers no save; the pause gives an unwanted
    // one time to happen.
    store.WriteDword(CoreGuid, u"Counter", &same);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    struct stat again {};
    ASSERT_EQ(::stat(path.c_str(), &again), 0);
    // The same inode number shows that no new file has been put in place of the old one.
    EXPECT_EQ(again.st_ino, info.st_ino);

    // Stopped: later changes wait for the exit.
    store.StopSaving();
    int later = 51;
    store.WriteDword(CoreGuid, u"Counter", &later);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The value 51 exists only in memory here, until the store is destroyed at the end of the
    // test.
    EXPECT_EQ(StoredDword(path, CoreGuid, u"Counter"), 50);
}

// A file system too small for the new file: the old one stays, and the
// failure is reported once until a save works again.
TEST_F(Settings, SaveOnAFullDiskWarnsAndKeepsTheOldFile)
{
    std::string small = dir + "/small";
    ASSERT_EQ(::mkdir(small.c_str(), 0700), 0);
    // Mounting needs privileges that an ordinary user lacks, so the test is skipped there rather
    // than failed.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // Stores opened from here on work on the small file system, while dir stays as it was for
    // TearDown to unmount and delete.
    path = small + "/settings.jux";
    {
        CSettingsManager first(services, Path());
        int one = 1;
        first.WriteDword(CoreGuid, u"Counter", &one);
    }
    Bytes old = ReadFile(path);
    ASSERT_FALSE(old.empty());
    {
        // Atomic because the count is changed by the store's callback while this thread polls it.
        // It is declared before the store so that it outlives it.
        std::atomic<int> failures{0};
        CSettingsManager store(services, Path());
        store.SaveSoon(10, [&] { ++failures; });
        // 102400 bytes cannot fit into the 65536 of the file system.
        std::vector<unsigned char> big(100 * 1024, 0x5a);
        int size = static_cast<int>(big.size());
        store.WriteBinary(CoreGuid, u"Big", big.data(), &size);
        EXPECT_TRUE(WaitFor([&] { return failures.load() == 1; }));
        int two = 2;
        // A further change while the big value is still there leads to another save that must
        // fail, yet the count has to stay at 1.
        store.WriteDword(CoreGuid, u"Counter", &two);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(failures.load(), 1) << "one warning for one failing streak";
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_FALSE(Exists(path + ".tmp"));

        size = 1;
        store.WriteBinary(CoreGuid, u"Big", big.data(), &size);  // fits again
        // The counter's 2 could not be saved while the big value was in the way, so finding it
        // shows that the unsaved changes went out together.
        EXPECT_TRUE(WaitFor([&] { return StoredDword(path, CoreGuid, u"Counter") == 2; }));
        // The inner assignment restores the full size, and its address is passed on, so the save
        // fails again. The save that worked in between ended the first streak, hence a second
        // report.
        store.WriteBinary(CoreGuid, u"Big", big.data(), &(size = static_cast<int>(big.size())));
        EXPECT_TRUE(WaitFor([&] { return failures.load() == 2; })) << "a new streak warns again";
    }
}

TEST(SettingsPath, BesideTheProgram)
{
    CJuxString path = CSettingsManager::GetSettingsFilePath();
    unsigned char* bytes = path.GetBuffer(65001);
    // The text is copied before FreeBuffer, because the buffer must not be used afterwards.
    std::string text = reinterpret_cast<char*>(bytes);
    path.FreeBuffer(bytes);
    char self[4096] = {};
    // readlink adds no terminator. The zeroed array and the one byte held back make sure that
    // there is one.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string exe = self;
    // The part up to and including the last slash is the program's directory.
    EXPECT_EQ(text, exe.substr(0, exe.rfind('/') + 1) + "settings.jux");
}
