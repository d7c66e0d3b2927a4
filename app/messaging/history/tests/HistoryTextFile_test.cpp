/*
 * Checks the exact bytes WriteHistoryText puts on disk and the name HistoryTextPath derives from a
 * history file's path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "HistoryTextFile.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

CJuxString Path(const std::string& utf8) { return CJuxString(utf8.c_str(), 65001); }

}  // namespace

TEST(HistoryText, Utf8WithAByteOrderMarkReplacingAnOlderFile)
{
    char pattern[] = "/tmp/history-text.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    std::string file = dir + "/log.txt";

    // Empty text still makes a file, holding just the three bytes of the mark.
    ASSERT_TRUE(WriteHistoryText(Path(file), u""));
    EXPECT_EQ(ReadAll(file), "\xEF\xBB\xBF");
    // The second write must replace the first, not add to it. The emoji is two UTF-16 units but
    // must come out as one four-byte sequence.
    ASSERT_TRUE(WriteHistoryText(Path(file), u"Bob (01/02/03 04:05:06):\r\nПривет \U0001F600"));
    EXPECT_EQ(ReadAll(file), "\xEF\xBB\xBF" "Bob (01/02/03 04:05:06):\r\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "
                             "\xF0\x9F\x98\x80");
    // A missing folder is not created; the write fails.
    EXPECT_FALSE(WriteHistoryText(Path(dir + "/missing/log.txt"), u"x"));
    EXPECT_FALSE(WriteHistoryText(CJuxString(), u"x"));
    EXPECT_NE(access((dir + "/log.txt.tmp").c_str(), F_OK), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(HistoryText, SavedBesideTheHistoryFile)
{
    // A ".jhx" ending is swapped for ".txt", a name without it gets ".txt" added, and an empty
    // path stays empty.
    struct {
        const char16_t* history;
        const char16_t* text;
    } cases[] = {{u"/p/History/Vup_a_b.jhx", u"/p/History/Vup_a_b.txt"},
                 {u"/p/History/odd", u"/p/History/odd.txt"},
                 {u"", u""}};
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(HistoryTextPath(CJuxString(c.history)))), c.text);
}
