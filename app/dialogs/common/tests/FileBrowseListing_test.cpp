// What the file browser lists and how it names sizes, extensions and folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CommonDialogTest.h"
#include "FileBrowseListing.h"

namespace listing = FileBrowseListing;
using commondlg::TempFolder;

namespace {

// Reduces a listing to its names in the order given, so one comparison checks order, filtering and
// completeness together.
std::vector<std::u16string> Names(const std::vector<listing::Entry>& entries)
{
    std::vector<std::u16string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

}  // namespace

TEST(FileBrowseListing, SizeTextsAtTheUnitEdgesAndBeyondFourGigabytes)
{
    // The unit changes only above the edge: 1024 stays in plain bytes, while 1025 / 1024 = 1.0009
    // reads 1.00K. M is the largest unit expected, so five gigabytes read as 5120.00M. Cut to its
    // low 32 bits, the last size would be 10 and read as plain bytes.
    const struct {
        uint64_t size;
        const char16_t* text;
    } cases[] = {
        {0, u"0"},
        {1024, u"1024"},
        {1025, u"1.00K"},
        {1048576, u"1024.00K"},
        {1048577, u"1.00M"},
        // Above 32 bits: the whole size counts, not its low half.
        {(5ull << 30) + 1, u"5120.00M"},
        {(1ull << 32) + 10, u"4096.00M"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listing::SizeText(c.size), c.text) << c.size;
}

TEST(FileBrowseListing, ExtensionsOfPatternsAndTypedNames)
{
    // The semicolon ends a pattern rather than separating two, so the last one adds no empty
    // entry.
    EXPECT_EQ(listing::Patterns(u"*.wav;*.ini;"), (std::vector<std::u16string>{u"*.wav", u"*.ini"}));
    EXPECT_EQ(listing::Patterns(u""), std::vector<std::u16string>{});
    EXPECT_EQ(listing::Patterns(u"*.txt"), std::vector<std::u16string>{});  // not ended by ';'
    const struct {
        const char16_t* name;
        const char16_t* pattern;
        const char16_t* result;
    } cases[] = {
        {u"colors", u"*.ini", u"colors.ini"},
        {u"colors.ini", u"*.ini", u"colors.ini"},
        {u"colors.INI", u"*.ini", u"colors.INI.ini"},  // compared case-sensitively
        {u"log", u"*.*", u"log"},                       // a wildcard adds nothing
        {u"log", u"", u"log"},
    };
    // Both steps are chained: the pattern yields the extension, which is then added unless the
    // name already ends in it.
    for (const auto& c : cases)
        EXPECT_EQ(listing::WithExtension(c.name, listing::PatternExtension(c.pattern)), c.result);
}

TEST(FileBrowseListing, FolderPaths)
{
    EXPECT_EQ(listing::FolderOf(u"/tmp/a/colors.ini"), u"/tmp/a/");
    EXPECT_EQ(listing::FolderOf(u"colors.ini"), u"/");
    EXPECT_EQ(listing::Parent(u"/tmp/a/"), u"/tmp/");
    EXPECT_EQ(listing::Parent(u"/tmp/"), u"/");
    EXPECT_EQ(listing::Parent(u"/"), u"/");
    // The index counts components from the root: 0 keeps only the root, 1 keeps "tmp" as well. An
    // index past the last component gives the whole path.
    EXPECT_EQ(listing::CutAfter(u"/tmp/a/b/", 0), u"/");
    EXPECT_EQ(listing::CutAfter(u"/tmp/a/b/", 1), u"/tmp/");
    EXPECT_EQ(listing::CutAfter(u"/tmp/a/b/", 3), u"/tmp/a/b/");
    EXPECT_EQ(listing::CutAfter(u"/tmp/a/b/", 9), u"/tmp/a/b/");
    EXPECT_EQ(listing::Components(u"/tmp/a/"), (std::vector<std::u16string>{u"tmp", u"a"}));
    EXPECT_TRUE(listing::Components(u"/").empty());
}

TEST(FileBrowseListing, FoldersFirstThenMatchingFilesEachByNameAndHiddenOnlyWhenAsked)
{
    TempFolder dir;
    commondlg::FillSampleFolder(dir);
    dir.Folder("folder.ini");  // a folder that matches the mask is still a folder

    // Starts at a value no listing can give, so the check below proves that the call wrote the
    // count.
    int folders = -1;
    auto shown = listing::List(dir.Wide(), u"*.ini", false, folders);
    // Names sort by character code, capitals before small letters, hence Z.ini before a.ini. The
    // mask filters files only: Alpha and sub stay.
    EXPECT_EQ(Names(shown), (std::vector<std::u16string>{u"Alpha", u"folder.ini", u"sub", u"Z.ini", u"a.ini", u"b.ini"}));
    EXPECT_EQ(folders, 3);
    EXPECT_TRUE(shown[0].folder);
    EXPECT_FALSE(shown[4].folder);
    EXPECT_EQ(shown[4].size, 1025u);

    // An empty mask admits every file. The dot sorts before letters, so hidden names lead their
    // group.
    auto all = listing::List(dir.Wide(), u"", true, folders);
    EXPECT_EQ(Names(all), (std::vector<std::u16string>{u".cache", u"Alpha", u"folder.ini", u"sub", u".secret.ini",
                                                       u"Z.ini", u"a.ini", u"b.ini", u"notes.txt"}));
    EXPECT_EQ(folders, 4);

    // A folder that is gone lists nothing.
    EXPECT_TRUE(listing::List(dir.Wide() + u"gone/", u"", true, folders).empty());
    // The count is reset even on failure; otherwise the 4 of the previous call would remain.
    EXPECT_EQ(folders, 0);
    EXPECT_FALSE(listing::FolderExists(dir.Wide() + u"gone/"));
    EXPECT_TRUE(listing::FolderExists(dir.Wide() + u"sub/"));
    EXPECT_TRUE(listing::FolderExists(u"/"));
}
