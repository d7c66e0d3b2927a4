// The lookup files' reader, the tables and the code combo boxes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jux/TestScreen.h>

#include "LookupTable.h"

namespace fs = std::filesystem;

namespace {

std::u16string Str(const CJuxString& s) { return std::u16string(s.GetUnits() ? s.GetUnits() : u"", s.GetLength()); }

// The table as "code=name" entries in code order.
std::vector<std::u16string> Entries(const LookupTable& table)
{
    std::vector<std::u16string> out;
    for (const auto& [code, name] : table) {
        std::string number = std::to_string(code);
        out.push_back(std::u16string(number.begin(), number.end()) + u"=" + Str(name));
    }
    return out;
}

struct ParseCase {
    const char* what;
    std::u16string text;
    std::vector<std::u16string> entries;
};

class LookupParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LookupParse, StoresEachLineUnderItsCode)
{
    const ParseCase& c = GetParam();
    LookupTable table;
    ParseLookupText(c.text.data(), c.text.size(), table);
    EXPECT_EQ(Entries(table), c.entries) << c.what;
}

// Together with "1;" this line has 302 units. The first 253 are kept, the code and semicolon take
// two of them, and 251 remain for the name.
const std::u16string kLong(300, u'x');

// These cases fix how tolerant the parser is: a malformed line is still stored, under whatever
// number its start gives, instead of being rejected. The code is read as an integer prefix, so
// "-12x" gives -12 and text without digits gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupParse,
    ::testing::Values(
        ParseCase{"two lines, the last without CR LF", u"1;One\r\n2;Two", {u"1=One", u"2=Two"}},
        ParseCase{"a closing CR LF adds no line", u"1;One\r\n", {u"1=One"}},
        ParseCase{"every semicolon is dropped", u"5;New;York\r\n", {u"5=NewYork"}},
        ParseCase{"letters only as code give 0", u"abc;Name\r\n", {u"0=Name"}},
        ParseCase{"a bare number has an empty name", u"7", {u"7="}},
        ParseCase{"the later line wins", u"3;Old\r\n3;New\r\n", {u"3=New"}},
        ParseCase{"an empty line is code 0", u"\r\n4;Four", {u"0=", u"4=Four"}},
        ParseCase{"blanks, sign and trailing text of the code", u"  -12x;Minus\r\n+8;Plus", {u"-12=Minus", u"8=Plus"}},
        ParseCase{"a CR without LF stays in the name", u"9;A\rB\r\n", {u"9=A\rB"}},
        ParseCase{"a byte-order mark is skipped", u"\xFEFF" u"6;Six", {u"6=Six"}},
        ParseCase{"a huge code stops at the limit", u"99999999999;Big", {u"2147483647=Big"}},
        ParseCase{"an empty text stores nothing", u"", {}},
        ParseCase{"a long line keeps its first 253 units", u"1;" + kLong + u"\r\n2;B",
                  {u"1=" + kLong.substr(0, 251), u"2=B"}}));

TEST(Lookup, NameLookupsAndInsertingLookup)
{
    LookupTable table;
    table.Set(12, CJuxString(u"English"));
    EXPECT_EQ(Str(LookupName(table, 12)), u"English");
    // LookupName does not insert, so the count stays 1 after asking for the absent 13; the index
    // operator does, and raises it to 2.
    EXPECT_EQ(Str(LookupName(table, 13)), u"");
    EXPECT_EQ(table.Count(), 1u);
    EXPECT_EQ(Str(table[13]), u"");
    EXPECT_EQ(table.Count(), 2u);
}

// Gives each test a folder of its own and removes it with its contents afterwards, so files from
// one test cannot reach another.
class LookupFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs a writable array and not a literal.
        char name[] = "/tmp/jux_vup_lookup_XXXXXX";
        m_folder = std::string(mkdtemp(name)) + "/";
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // 65001 is the UTF-8 code page; m_folder already ends in a slash.
    CJuxString Path(const char* file) { return CJuxString((m_folder + file).c_str(), 65001); }
    void Write(const char* file, const std::string& bytes)
    {
        std::ofstream(m_folder + file, std::ios::binary) << bytes;
    }
    std::string m_folder;
};

TEST_F(LookupFile, ReadsLittleEndianUnitsAcrossReads)
{
    // More than one read of 510 bytes, and a last odd byte that is no unit.
    std::u16string text;
    // Codes 1 to 9 give 10 units a line and 10 to 60 give 12, 702 units in all. With the last line
    // and the odd byte the file has 1413 bytes, which takes three reads.
    for (int code = 1; code <= 60; ++code) {
        std::string line = std::to_string(code) + ";Name " + std::to_string(code) + "\r\n";
        text += std::u16string(line.begin(), line.end());
    }
    text += u"61;\u0416";
    std::string bytes;
    for (char16_t unit : text) {
        // Low byte first: U+0416 becomes 16 04, whatever the byte order of the machine running the
        // test.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    Write("list.txt", bytes + "\x01");
    LookupTable table;
    LoadLookupFile(Path("list.txt"), table);
    ASSERT_EQ(table.Count(), 61u);
    EXPECT_EQ(Str(LookupName(table, 60)), u"Name 60");
    EXPECT_EQ(Str(LookupName(table, 61)), u"\u0416");
}

TEST_F(LookupFile, MissingFileIsCreatedEmptyAndDamagedFilesNeverCrash)
{
    LookupTable table;
    LoadLookupFile(Path("missing.txt"), table);
    EXPECT_EQ(table.Count(), 0u);
    ASSERT_TRUE(fs::exists(m_folder + "missing.txt"));
    EXPECT_EQ(fs::file_size(m_folder + "missing.txt"), 0u);

    // Bytes that are no text: whatever they become, the reader stays inside.
    std::string junk;
    // 37 is odd, so the sequence runs through all 256 byte values, zero included, before it
    // repeats.
    for (int i = 0; i < 4000; ++i)
        junk.push_back(static_cast<char>((i * 37) & 0xFF));
    Write("junk.txt", junk);
    // No count is checked here, since the bytes have no defined meaning; the test is that the call
    // returns.
    LoadLookupFile(Path("junk.txt"), table);

    // A folder that does not exist: nothing is read, nothing is created.
    LookupTable none;
    LoadLookupFile(CJuxString((m_folder + "no/such/countries.txt").c_str(), 65001), none);
    EXPECT_EQ(none.Count(), 0u);
}

// Reads the real files from a folder given at build time, so it fails when an installed list loses
// or renumbers one of these entries.
TEST(LookupTables, TheInstalledFilesNameTheirCodes)
{
    LoadLookupTables(CJuxString(JUX_VUP_FOLDER, 65001));
    struct {
        LookupTable& table;
        int code;
        const char16_t* name;
    } expected[] = {
        {CountryTable(), 49, u"Germany"},       {OccupationTable(), 5, u"Computers"},
        {LanguageTable(), 12, u"English"},      {InterestTable(), 113, u"Music"},
        {GroupTable(), 299, u"Other"},          {PastBackgroundTable(), 303, u"University"},
        {GenderTable(), 1, u"Female"},          {MaritalStatusTable(), 20, u"Married"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(Str(LookupName(e.table, e.code)), e.name);
        // No code 0 entry: every line of the files has its code.
        CJuxString ignored;
        EXPECT_FALSE(e.table.Find(0, ignored)) << e.code;
    }
    // One known country would also be found in a file cut short; the count shows that the bulk of
    // the list was read.
    EXPECT_GT(CountryTable().Count(), 200u);
}

class CodeCombo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { jux::test::UseHeadlessScreen("240x320@96"); }
    void SetUp() override
    {
        m_page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        // CBS_SORT orders items by name, so an item's index says nothing about its code, and the
        // code has to travel as item data.
        CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, 0, 0, 100, 100, m_page,
                        reinterpret_cast<HMENU>(kCombo), nullptr, nullptr);
        // Codes and names sort differently, and two codes share a name, so mixing up index, code
        // and name shows.
        m_table.Set(3, CJuxString(u"Zulu"));
        m_table.Set(1, CJuxString(u"Alpha"));
        m_table.Set(2, CJuxString(u"Mike"));
        m_table.Set(4, CJuxString(u"Mike"));
    }
    void TearDown() override { DestroyWindow(m_page); }
    LRESULT Combo(UINT message, WPARAM w = 0, LPARAM l = 0) { return SendDlgItemMessageW(m_page, kCombo, message, w, l); }

    static constexpr int kCombo = 1007;
    HWND m_page = nullptr;
    LookupTable m_table;
};

TEST_F(CodeCombo, FillsSortedNamesWithCodesAndAnEmptyFirstItem)
{
    FillCodeCombo(m_page, kCombo, m_table);
    FillCodeCombo(m_page, kCombo, m_table);  // twice: the same items
    // Four table entries and the empty item; a second fill that did not clear first would give
    // ten.
    ASSERT_EQ(Combo(CB_GETCOUNT), 5);
    const int codes[] = {0, 1, 2, 4, 3};  // "", Alpha, Mike, Mike, Zulu
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Combo(CB_GETITEMDATA, i), codes[i]) << i;
    // Without a selection the code is 0, the same as for the empty item.
    EXPECT_EQ(SelectedCode(m_page, kCombo), 0);  // nothing selected

    SelectCode(m_page, kCombo, m_table, 3);
    EXPECT_EQ(SelectedCode(m_page, kCombo), 3);
    // Two codes of one name: either selects the first of the two.
    SelectCode(m_page, kCombo, m_table, 4);
    EXPECT_EQ(SelectedCode(m_page, kCombo), 2);
    // Code 0 selects the empty item.
    SelectCode(m_page, kCombo, m_table, 0);
    EXPECT_EQ(Combo(CB_GETCURSEL), 0);
    EXPECT_EQ(SelectedCode(m_page, kCombo), 0);
    // A code the file lacks shows as itself and stays the selected code,
    // once however often it is selected.
    SelectCode(m_page, kCombo, m_table, 77);
    SelectCode(m_page, kCombo, m_table, 77);
    EXPECT_EQ(SelectedCode(m_page, kCombo), 77);
    // Five filled items and one added for 77, not two.
    EXPECT_EQ(Combo(CB_GETCOUNT), 6);
    WCHAR text[16] = {};
    Combo(CB_GETLBTEXT, static_cast<WPARAM>(Combo(CB_GETCURSEL)), reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"77");
}

TEST(Lookup, CodeTextFallsBackToTheCode)
{
    // A missing entry and one with an empty name both show the number, except code 0, which gives
    // empty text.
    LookupTable table;
    table.Set(1, CJuxString(u"Female"));
    table[9];  // an inserted entry without a name
    EXPECT_EQ(Str(CodeText(table, 1)), u"Female");
    EXPECT_EQ(Str(CodeText(table, 9)), u"9");
    EXPECT_EQ(Str(CodeText(table, 300)), u"300");
    EXPECT_EQ(Str(CodeText(table, 0)), u"");
}

}  // namespace
