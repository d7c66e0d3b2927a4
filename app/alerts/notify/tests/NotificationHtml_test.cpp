#include <gtest/gtest.h>

#include <string>

#include "CSmileySet.h"
#include "NotificationHtml.h"
#include "SmileyFolder.h"

using namespace AlertsTest;

namespace {

class MessageHtml : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Smiley 0 ":-)", 1 ":-))", 2 "<3" and "&", 3 ";-)" with an empty code too.
        m_dir.Write("Smilies/Set/_define.ini", std::string(":-)\n:-))\n<3,&\n;-),,\n"));
        for (const char* name : {"a.gif", "b.gif", "c.gif", "d\".gif"})
            m_dir.WriteSmiley("Set", name, MakeGif(4, 4, {{0, 0, 4, 4, 1}}));
        const CJuxString programDir = m_dir.Dir();
        m_set = std::make_unique<CSmileySet>(u"Set", &programDir);
        m_set->WaitLoaded();
        ASSERT_EQ(m_set->Count(), 4);
    }

    // The html with every picture tag of smiley i written as {i}.
    std::string Html(const std::string& text)
    {
        std::string html = Utf8(BuildMessageHtml(Wide(text), m_set.get()));
        for (int i = 0; i < m_set->Count(); ++i) {
            std::string path = Utf8(m_set->At(i)->path);
            for (size_t at = 0; (at = path.find('"', at)) != std::string::npos; at += 6)
                path.replace(at, 1, "&quot;");
            const std::string tag = "<img src=\"file:\\\\" + path +
                                    "\" style=\"vertical-align:middle\" border=\"0\" />";
            for (size_t at; (at = html.find(tag)) != std::string::npos;)
                html.replace(at, tag.size(), "{" + std::to_string(i) + "}");
        }
        return html;
    }

    ProgramFolder m_dir;
    std::unique_ptr<CSmileySet> m_set;
};

}  // namespace

TEST(BubbleHtml, EscapesBeforeLineBreaks)
{
    struct Case {
        const char* text;
        const char* html;
    } cases[] = {
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"a & \"b\"", "a &amp; &quot;b&quot;"},
        {"one\r\ntwo\r\n", "one<br>two<br>"},
        {"lone\rcr\nlf", "lone\rcr\nlf"},
        {"<br>", "&lt;br&gt;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(BuildMessageHtml(Wide(c.text), nullptr)), c.html) << c.text;
}

TEST(BubbleHtml, StatusNamesAreEscaped)
{
    EXPECT_EQ(Utf8(BuildStatusHtml(Wide("<i>Bob</i>"), true, Wide("Online"), Wide("Vup"), Wide("a&b"))),
              "<center><B>[ &lt;i&gt;Bob&lt;/i&gt; ]</B></center><center><font color=\"#000088\"><B>Online"
              "</B></font></center><br><center>Vup a&amp;b</center>");
    EXPECT_NE(Utf8(BuildStatusHtml(Wide("Bob"), false, Wide("Offline"), Wide(""), Wide(""))).find("#880000"),
              std::string::npos);
}

TEST_F(MessageHtml, SmileysBecomePictures)
{
    struct Case {
        const char* text;
        const char* html;
    } cases[] = {
        {"a:-)b", "a{0}b"},
        // Six occurrences: five pictures and one code left as it is.
        {":-):-):-):-):-):-)", "{0}{0}{0}{0}{0}:-)"},
        // The longest code first: ":-))" is not ":-)" and a parenthesis.
        {"ha:-)) :-)", "ha{1} {0}"},
        // Codes are found in the text as written, not in its escaped form.
        {"<3 &", "{2} {2}"},
        {"x<-) y", "x&lt;-) y"},
        {"<b>;-)</b>", "&lt;b&gt;{3}&lt;/b&gt;"},
        // Never inside a line break.
        {":-)\r\n:-)", "{0}<br>{0}"},
        {"no smileys here", "no smileys here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Html(c.text), c.html) << c.text;
    // The picture path is escaped inside its attribute.
    EXPECT_NE(Utf8(BuildMessageHtml(Wide(";-)"), m_set.get())).find("d&quot;.gif"), std::string::npos);
}
