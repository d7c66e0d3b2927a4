// The text-table generator takes a table only when its ids run from 0 to the
// pack's count less one, each once, in order.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the table generator as a separate program on small hand-written tables and checks its exit
// status and the file it writes. Each test gets its own temporary directory, and Generate may be
// called repeatedly within it. A call writes the input, runs the command and leaves the output
// text in the generated member, so that member describes the latest call only.
class LangTableGen : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/langtable-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // TearDown runs even after a fatal failure in SetUp, when m_dir is still empty.
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
    }

    // The generator's exit status for the table; its table in `generated`.
    int Generate(const std::string& table, int count, int codePage = 65001)
    {
        const std::string in = m_dir + "/Texts.txt";
        const std::string out = m_dir + "/LangTable.inc";
        // Without this, a refused table would show the output of an earlier call in the same
        // directory.
        std::filesystem::remove(out);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the generator starts.
        std::ofstream(in, std::ios::binary) << table;
        const std::string command = std::string("'") + JUX_LANGTABLE_GEN + "' '" + in + "' '" + out + "' " +
                                    std::to_string(codePage) + " " + std::to_string(count) + " 2>'" + m_dir +
                                    "/errors.txt'";
        const int status = std::system(command.c_str());
        std::ifstream made(out, std::ios::binary);
        std::ostringstream text;
        text << made.rdbuf();
        generated = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string generated;

private:
    std::string m_dir;
};

TEST_F(LangTableGen, TakesEveryIdOnceInOrder)
{
    ASSERT_EQ(Generate("# texts\n0\t\"Offline\"\n\n1\t\" <empty>\"\n2\t\"\\tTab \\\"q\\\"\"\n", 3), 0);
    EXPECT_NE(generated.find("\"Offline\",  // 0"), std::string::npos) << generated;
    EXPECT_NE(generated.find("\" <empty>\",  // 1"), std::string::npos) << generated;
    EXPECT_NE(generated.find("\"\\011Tab \\\"q\\\"\",  // 2"), std::string::npos) << generated;
    EXPECT_EQ(generated.find("nullptr"), std::string::npos);
    // The table is UTF-8 but the output is in code page 1251, as octal escapes: the first letter
    // is byte 0xCD there, hence \315.
    ASSERT_EQ(Generate("0\t\"Не в сети\"\n", 1, 1251), 0);
    EXPECT_NE(generated.find("\"\\315\\345 \\342 \\361\\345\\362\\350\",  // 0"), std::string::npos) << generated;
}

TEST_F(LangTableGen, RefusesAMissingOrExtraId)
{
    const struct {
        const char* table;
        int count;
        const char* what;
        int codePage = 65001;
    } cases[] = {
        {"0\t\"a\"\n1\t\"b\"\n3\t\"d\"\n", 4, "a gap"},
        {"1\t\"b\"\n2\t\"c\"\n", 2, "no id 0"},
        {"0\t\"a\"\n1\t\"b\"\n", 3, "the last id missing"},
        {"0\t\"a\"\n1\t\"b\"\n2\t\"c\"\n", 2, "an id past the count"},
        {"0\t\"a\"\n1\t\"b\"\n1\t\"c\"\n", 3, "an id twice"},
        {"0\t\"a\"\n2\t\"c\"\n1\t\"b\"\n", 3, "ids out of order"},
        {"0\t\"a\"\n1\t\"\"\n", 2, "an empty text"},
        {"", 1, "no texts"},
        {"0\t\"Žluťoučký\"\n", 1, "a character outside the code page", 1251},
    };
    for (const auto& c : cases) {
        EXPECT_NE(Generate(c.table, c.count, c.codePage), 0) << c.what;
        // A missing output file also reads as empty text, so this holds whether the generator
        // creates no file or an empty one.
        EXPECT_TRUE(generated.empty()) << c.what;
    }
}

}  // namespace
