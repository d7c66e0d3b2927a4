// Building and writing elements: exact bytes, escaping, lookups.
#include <gtest/gtest.h>

#include "XmlNode.h"

namespace {

TEST(XmlNode, WritesExactBytesWithEverythingEscaped)
{
    XmlNode header("stream:stream");
    header.SetPrefixText("<?xml version='1.0' encoding='UTF-8'?>");
    header.AddAttribute("to", u"example.org");
    header.AddAttribute("version", "1.0");
    header.SetOpenTagOnly(true);
    EXPECT_EQ(header.ToUtf8String(),
              "<?xml version='1.0' encoding='UTF-8'?><stream:stream to='example.org' version='1.0'>");

    XmlNode message("message");
    message.AddAttribute("to", u"a'b\"<c>&d");
    message.NewChild("body", u"x < y & \x263A\n\x01");
    message.NewChild("active")->AddAttribute("xmlns", "http://jabber.org/protocol/chatstates");
    message.AddAttribute("n", -5);
    EXPECT_EQ(message.ToUtf8String(),
              "<message to='a&apos;b&quot;&lt;c&gt;&amp;d' n='-5'><body>x &lt; y &amp; \xE2\x98\xBA\n </body>"
              "<active xmlns='http://jabber.org/protocol/chatstates'/></message>");
    char* buffer = message.ToUtf8();
    EXPECT_EQ(std::string(buffer), message.ToUtf8String());
    delete[] buffer;

    auto iq = MakeIq("set", 7, u"srv");
    iq->AddQuery(u"jabber:iq:roster");
    EXPECT_EQ(iq->ToUtf8String(), "<iq type='set' to='srv' id='jux_7'><query xmlns='jabber:iq:roster'/></iq>");
    EXPECT_EQ(MakeIq(nullptr, -1, nullptr)->ToUtf8String(), "<iq/>");
    EXPECT_EQ(MakeIq("error", u"x1", nullptr)->ToUtf8String(), "<iq type='error' id='x1'/>");
}

TEST(XmlNode, FindsChildrenAndAttributes)
{
    XmlNode root("r");
    XmlNode* a1 = root.NewChild("a");
    a1->AddAttribute("k", u"1");
    XmlNode* b = root.NewChild("b");
    XmlNode* a2 = root.NewChild("a");
    a2->AddAttribute("k", u"2");
    EXPECT_EQ(a1->Depth(), 1);
    EXPECT_EQ(root.FirstChild(), a1);
    EXPECT_EQ(root.FindChild("a", 2), a2);
    EXPECT_EQ(root.FindChild("a", 3), nullptr);
    EXPECT_EQ(root.FindChild("a", 0), nullptr);
    EXPECT_EQ(root.FindChild("", 1), nullptr);
    EXPECT_EQ(root.FindChildWithAttribute("a", "k", u"2"), a2);
    EXPECT_EQ(root.FindAttribute("k"), nullptr);
    root.RemoveChild(b);
    EXPECT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.ChildAt(1), a2);
}

}  // namespace
