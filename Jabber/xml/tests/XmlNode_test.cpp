// Building and writing elements: exact bytes, escaping, lookups.
#include <gtest/gtest.h>

#include "XmlNode.h"

namespace {

// Builds small element trees in memory and compares what they write, as UTF-8, with the exact text
// expected. The cases go from escaping and the iq builders to lookups by name and attribute, then
// to edits made in an awkward order, and last to cloning, adoption and clearing. The trees are
// local to each test, so no test depends on another having run.
TEST(XmlNode, WritesExactBytesWithEverythingEscaped)
{
    XmlNode header("stream:stream");
    header.SetPrefixText("<?xml version='1.0' encoding='UTF-8'?>");
    header.AddAttribute("to", u"example.org");
    header.AddAttribute("version", "1.0");
    // Ends the output at the '>' of the open tag: no "/>" and no close tag, because the stream
    // element stays open while stanzas follow it.
    header.SetOpenTagOnly(true);
    EXPECT_EQ(header.ToUtf8String(),
              "<?xml version='1.0' encoding='UTF-8'?><stream:stream to='example.org' version='1.0'>");

    XmlNode message("message");
    message.AddAttribute("to", u"a'b\"<c>&d");
    // U+0001 is not allowed in XML 1.0, so it comes out as a space; the line feed before it is
    // kept.
    message.NewChild("body", u"x < y & \x263A\n\x01");
    message.NewChild("active")->AddAttribute("xmlns", "http://jabber.org/protocol/chatstates");
    // Takes a number, and comes after two children, yet must land in the open tag behind 'to'.
    message.AddAttribute("n", -5);
    EXPECT_EQ(message.ToUtf8String(),
              "<message to='a&apos;b&quot;&lt;c&gt;&amp;d' n='-5'><body>x &lt; y &amp; \xE2\x98\xBA\n </body>"
              "<active xmlns='http://jabber.org/protocol/chatstates'/></message>");
    // The caller owns this array and must release it with delete[].
    char* buffer = message.ToUtf8();
    EXPECT_EQ(std::string(buffer), message.ToUtf8String());
    delete[] buffer;

    // A numeric id is written with the "jux_" prefix, so 7 becomes jux_7.
    auto iq = MakeIq("set", 7, u"srv");
    iq->AddQuery(u"jabber:iq:roster");
    EXPECT_EQ(iq->ToUtf8String(), "<iq type='set' to='srv' id='jux_7'><query xmlns='jabber:iq:roster'/></iq>");
    // A null type, an id of -1 and a null recipient each leave their attribute out.
    EXPECT_EQ(MakeIq(nullptr, -1, nullptr)->ToUtf8String(), "<iq/>");
    // An id given as text is written as it stands, without the prefix.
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
    EXPECT_EQ(root.FirstChild(), a1);
    // The index counts from 1 and only among children of that name: a2 is the third child but the
    // second "a".
    EXPECT_EQ(root.FindChild("a", 2), a2);
    EXPECT_EQ(root.FindChild("a", 3), nullptr);
    EXPECT_EQ(root.FindChild("a", 0), nullptr);
    EXPECT_EQ(root.FindChild("", 1), nullptr);
    EXPECT_EQ(root.FindChildWithAttribute("a", "k", u"2"), a2);
    // Only the element's own attributes are searched; the "k" of its children does not count.
    EXPECT_EQ(root.FindAttribute("k"), nullptr);
    root.RemoveChild(b);
    EXPECT_EQ(root.ChildCount(), 2);
    // The children behind a removed one move up, so a2 goes from index 2 to 1, and pointers to the
    // remaining nodes stay good.
    EXPECT_EQ(root.ChildAt(1), a2);
}

TEST(XmlNode, KeepsOrderWhateverOrderThePartsComeIn)
{
    // Attributes and text added after children still belong to the tag.
    XmlNode iq("iq");
    iq.NewChild("a");
    iq.AddAttribute("type", "get");
    iq.NewChild("b");
    iq.SetText(u"long text");
    iq.AddAttribute("id", u"1");
    iq.SetText(u"t");  // shorter: written over the old one
    EXPECT_EQ(iq.ToUtf8String(), "<iq type='get' id='1'>t<a/><b/></iq>");
    iq.SetText(u"longer than before");
    // An empty text still counts as text for HasText, but adds nothing to the output.
    iq.SetText(u"");
    EXPECT_TRUE(iq.HasText());
    EXPECT_EQ(iq.AttributeCount(), 2);
    EXPECT_EQ(iq.AttributeAt(1).name, "id");
    EXPECT_EQ(iq.AttributeAt(1).value, u"1");
    EXPECT_EQ(iq.ToUtf8String(), "<iq type='get' id='1'><a/><b/></iq>");

    // Removal of the first, the last and the only child.
    XmlNode root("r");
    root.AddAttribute("k", u"v");
    XmlNode* first = root.NewChild("1");
    root.NewChild("2");
    XmlNode* last = root.NewChild("3");
    root.RemoveChild(first);
    root.RemoveChild(last);
    EXPECT_EQ(root.ToUtf8String(), "<r k='v'><2/></r>");
    root.RemoveChild(root.FirstChild());
    EXPECT_EQ(root.FirstChild(), nullptr);
    EXPECT_EQ(root.ToUtf8String(), "<r k='v'/>");
    root.NewChild("4");
    EXPECT_EQ(root.LastChild()->Name(), "4");

    XmlNode list("l");
    for (const char* name : {"x", "y", "x", "x", "y"})
        list.NewChild(name);
    // Matches the first child and two in a row; both "y" must survive.
    list.RemoveChildrenIf([](const XmlNode& child) { return child.Name() == "x"; });
    EXPECT_EQ(list.ToUtf8String(), "<l><y/><y/></l>");
    list.RemoveChildrenIf([](const XmlNode&) { return true; });
    EXPECT_EQ(list.ChildCount(), 0);
    list.NewChild("z");
    EXPECT_EQ(list.ToUtf8String(), "<l><z/></l>");
}

TEST(XmlNode, CopiesAreWholeAndIndependent)
{
    auto vcard = std::make_unique<XmlNode>("vCard");
    vcard->AddAttribute("xmlns", u"vcard-temp");
    XmlNode* photo = vcard->NewChild("PHOTO");
    photo->NewChild("BINVAL", std::u16string(3000, u'A').c_str());  // a text of its own block
    vcard->NewChild("FN", u"Ann \x263A");
    const std::string written = vcard->ToUtf8String();

    std::unique_ptr<XmlNode> clone = vcard->Clone();
    EXPECT_EQ(clone->ToUtf8String(), written);
    XmlNode iq("iq");
    // The tree now belongs to iq. Reach it through the returned pointer, not through vcard.
    XmlNode* added = iq.AddChild(std::move(vcard));
    EXPECT_EQ(added->ToUtf8String(), written);
    // Takes PHOTO out of the clone; the tree under iq must still have it.
    clone->RemoveChild(clone->FirstChild());
    EXPECT_EQ(added->ToUtf8String(), written);
    EXPECT_EQ(iq.FindFirstChild("vCard")->FindFirstChild("FN")->TextString(), u"Ann \x263A");

    // Clearing the head of a tree empties it and keeps the name.
    iq.Clear();
    EXPECT_EQ(iq.ToUtf8String(), "<iq/>");
    iq.NewChild("again")->AddAttribute("n", 1);
    EXPECT_EQ(iq.ToUtf8String(), "<iq><again n='1'/></iq>");
}

}  // namespace
