#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "CLocalization.h"

namespace {

CJuxString Folder(const char* name)
{
    return CJuxString((std::string(JUX_TEST_PACKS) + "/" + name).c_str(), 65001);
}

std::u16string Text(CLocalization& loc, int id)
{
    CJuxString out(u"unchanged");
    loc.GetString(id, out);
    return std::u16string(out.GetUnits() ? out.GetUnits() : u"", out.GetLength());
}

std::u16string CurLang(CLocalization& loc)
{
    CJuxString out(u"none");
    loc.GetCurLang(out);
    return std::u16string(out.GetUnits() ? out.GetUnits() : u"", out.GetLength());
}

}  // namespace

TEST(Localization, LoadsPacksInTheirCodePagesAndKeepsThePackOnFailure)
{
    CLocalization loc(Folder("all"), u"Test_");
    EXPECT_TRUE(loc.ChangeLang(u""));  // the current language: nothing to do
    EXPECT_EQ(CurLang(loc), u"none");
    EXPECT_EQ(Text(loc, 0), u"unchanged");

    EXPECT_TRUE(loc.ChangeLang(u"Russian"));
    EXPECT_EQ(CurLang(loc), u"Russian");
    EXPECT_EQ(Text(loc, 0), u"Привет");
    EXPECT_EQ(Text(loc, 2), u"unchanged");
    EXPECT_EQ(Text(loc, -1), u"unchanged");

    EXPECT_TRUE(loc.ChangeLang(u"English"));
    EXPECT_EQ(Text(loc, 2), u"žluoučký");

    // After a pack was loaded, failures leave it in place and try no fallback.
    EXPECT_FALSE(loc.ChangeLang(u"Czech"));
    EXPECT_FALSE(loc.ChangeLang(u"Broken"));
    EXPECT_EQ(CurLang(loc), u"English");
    EXPECT_EQ(Text(loc, 0), u"Hello");
    EXPECT_TRUE(loc.ChangeLang(u"English"));
}

TEST(Localization, FirstFailureFallsBackOnce)
{
    struct Case {
        const char* folder;
        const char16_t* asked;
        bool loaded;
        const char16_t* lang;
    };
    const Case cases[] = {
        {"all", u"Czech", true, u"English"},            // missing pack: English
        {"all", u"Broken", true, u"English"},           // pack without the export counts as missing
        {"russian_only", u"English", true, u"Russian"}, // no English: whatever is found
        {"broken_only", u"English", false, u"none"},    // nothing usable
        {"no_such_folder", u"Czech", false, u"none"},
    };
    for (const Case& c : cases) {
        CLocalization loc(Folder(c.folder), u"Test_");
        EXPECT_EQ(loc.ChangeLang(c.asked), c.loaded) << c.folder;
        EXPECT_EQ(CurLang(loc), c.lang) << c.folder;
        EXPECT_EQ(Text(loc, 1) != u"unchanged", c.loaded) << c.folder;
    }

}

// A pack that another user could have put there runs no code of ours: the
// packs' folder open to everyone, or a pack owned by someone else.
TEST(Localization, PacksOthersCouldChangeAreNotLoaded)
{
    namespace fs = std::filesystem;
    char base[] = "/tmp/jux-langs-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    fs::path source = fs::path(JUX_TEST_PACKS) / "all";
    struct Case {
        const char* what;
        mode_t folderMode;
        bool foreignOwner;
        bool loaded;
    } cases[] = {
        {"private folder", 0755, false, true},
        {"folder writable by everyone", 0777, false, false},
        {"pack of another user", 0755, true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        fs::path folder = fs::path(base) / std::to_string(n++);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(source))
            fs::copy_file(entry.path(), folder / entry.path().filename());
        if (c.foreignOwner) {
            bool given = true;
            for (const auto& entry : fs::directory_iterator(folder))
                given = given && chown(entry.path().c_str(), geteuid() == 0 ? 65534 : 0, static_cast<gid_t>(-1)) == 0;
            if (!given)
                continue;  // not allowed to give files away here
        }
        chmod(folder.c_str(), c.folderMode);
        CLocalization loc(CJuxString(folder.string().c_str(), 65001), u"Test_");
        EXPECT_EQ(loc.ChangeLang(u"Russian"), c.loaded) << c.what;
        EXPECT_EQ(CurLang(loc), c.loaded ? u"Russian" : u"none") << c.what;
    }
    fs::remove_all(base);
}
