// The stream parser: stanzas come out the same however the bytes are split,
// the tag and text rules, and the limits that stop a hostile stream.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "XmlParser.h"

namespace {

// Feeds like the account does: the unconsumed tail stays in front of the
// next bytes. Completed stanzas are written back out as text.
struct Stream {
    XmlParser parser;
    // Bytes received but not yet used by the parser, such as the first half of a tag.
    std::string pending;
    std::vector<std::string> stanzas;
    std::vector<std::string> headers;

    Stream()
    {
        parser.Init();
        // Level 1 with a 0 is called when the outermost element opens: the transcript never closes
        // its stream, yet the header is recorded. The lambdas capture nothing and get the Stream
        // through the void pointer, so a Stream must stay at the address where it was built.
        parser.SetCallback(1, 0, [](XmlNode* node, void* self) {
            static_cast<Stream*>(self)->headers.emplace_back(node->Name());
        }, this);
        parser.SetCallback(1, 1, [](XmlNode*, void*) {}, this);
        // Level 2 with a 1 is called when a child of the stream element is complete. The node is
        // written out at once, since its storage is given back after the callback and a kept
        // pointer would dangle.
        parser.SetCallback(2, 1, [](XmlNode* node, void* self) {
            static_cast<Stream*>(self)->stanzas.push_back(node->ToUtf8String());
        }, this);
    }

    void Feed(const std::string& bytes)
    {
        pending += bytes;
        int used = parser.Feed(pending.data(), pending.size());
        // Only the used bytes go. Dropping the rest would lose the start of a construct that the
        // next bytes complete.
        pending.erase(0, static_cast<size_t>(used));
    }
};

const std::string kTranscript =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' from='localhost' id='5' version='1.0'>"
    "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
    "</mechanisms></stream:features>\r\n"
    "<!-- a comment --> <presence from='ann@x/r'\n  to=\"me@x\"><c xmlns='http://jabber.org/protocol/caps' "
    "node='http://n' ver='a&gt;b'/><status>Away &amp; busy &#x263A; &#65;</status></presence>  "
    "<message type='chat'><body>1 &lt; 2</body><request xmlns='urn:xmpp:receipts'/></message>"
    "<iq type='result' id='jux_4'><query xmlns='jabber:iq:roster'><item jid='a@b' name='A'><group>G</group>"
    "</item></query></iq>";

TEST(XmlParser, AnySplitOfATranscriptGivesTheSameStanzas)
{
    // The transcript in one piece gives the reference that the split runs are compared with.
    Stream whole;
    whole.Feed(kTranscript);
    // The features, the presence, the message and the iq; the XML declaration, the comment and the
    // blanks between them give no stanza.
    ASSERT_EQ(whole.stanzas.size(), 4u);
    EXPECT_EQ(whole.headers, std::vector<std::string>{"stream:stream"});
    // The written form is normalised: the line break between attributes becomes one space, double
    // quotes become single ones, and &#x263A; and &#65; become the characters themselves, while
    // &amp; and &gt; are escaped again.
    EXPECT_EQ(whole.stanzas[1],
              "<presence from='ann@x/r' to='me@x'><c xmlns='http://jabber.org/protocol/caps' node='http://n' "
              "ver='a&gt;b'/><status>Away &amp; busy \xE2\x98\xBA A</status></presence>");
    EXPECT_EQ(whole.stanzas[2], "<message type='chat'><body>1 &lt; 2</body><request xmlns='urn:xmpp:receipts'/></message>");

    // Tries each position inside the transcript, so the cut also falls within names, quotes,
    // entities and the comment marks.
    for (size_t cut = 1; cut < kTranscript.size(); ++cut) {
        Stream split;
        split.Feed(kTranscript.substr(0, cut));
        split.Feed(kTranscript.substr(cut));
        ASSERT_EQ(split.stanzas, whole.stanzas) << "cut at " << cut;
    }
    // The fixed seed repeats the same chunk sizes on the next run, so a failing round can be
    // reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        Stream chunks;
        for (size_t at = 0; at < kTranscript.size();) {
            size_t n = std::uniform_int_distribution<size_t>(1, 40)(random);
            // substr stops at the end of the transcript, so the last chunk may be shorter than n.
            chunks.Feed(kTranscript.substr(at, n));
            at += n;
        }
        ASSERT_EQ(chunks.stanzas, whole.stanzas);
        EXPECT_EQ(chunks.parser.GetError(), XmlParser::ErrorNone);
    }
}

TEST(XmlParser, IncompleteConstructsAreLeftForTheNextCall)
{
    XmlParser parser;
    parser.Init();
    EXPECT_EQ(parser.Feed("<a>"), 3);
    // Text is taken together with the tag that ends it: one byte for "x" and four for "</a>". No
    // callback is set, so the finished element stays in the tree and can be inspected.
    EXPECT_EQ(parser.Feed("x</a>"), 5);
    XmlNode* a = parser.Root().FirstChild();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsClosed());
    EXPECT_EQ(std::u16string(a->Text()), u"x");

    struct Case {
        const char* bytes;
        // How many bytes Feed reports as used. Only complete constructs count: "<b/><c" gives 4,
        // the length of "<b/>".
        int consumed;
    } cases[] = {
        {"<b x='1'", 0},           // no '>' yet
        {"<b x='>'", 0},           // the '>' is inside quotes
        {"text without a tag", 0},
        {"<!-- open comment", 0},
        {"<!-", 0},
        {"<b/><c", 4},
    };
    for (const Case& c : cases) {
        XmlParser fresh;
        fresh.Init();
        EXPECT_EQ(fresh.Feed(c.bytes), c.consumed) << c.bytes;
        // Running out of bytes is not an error; the caller is expected to come back with more.
        EXPECT_EQ(fresh.GetError(), XmlParser::ErrorNone) << c.bytes;
    }
}

TEST(XmlParser, TagsAttributesAndText)
{
    XmlParser parser;
    parser.Init();
    // The q element holds the odd attribute forms: a '>' inside quotes, an apostrophe inside
    // double quotes, white space on both sides of '=', a value without quotes and a name without a
    // value.
    std::string doc =
        "<r><e1/><e2 /><e3 a='1'/><q v='x>y' w=\"it's\"\tz\n=\r'3' bare=4 flag/>"
        "<t>  </t><u>a<i/> b</u><!-- gone --></r>";
    ASSERT_EQ(parser.Feed(doc.c_str()), static_cast<int>(doc.size()));
    XmlNode* r = parser.Root().FirstChild();
    ASSERT_NE(r, nullptr);
    // e1, e2, e3, q, t and u; the comment makes no node.
    ASSERT_EQ(r->ChildCount(), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(r->ChildAt(i)->IsClosed());
        EXPECT_EQ(r->ChildAt(i)->ChildCount(), 0);
    }
    EXPECT_EQ(r->ChildAt(0)->Name(), "e1");
    EXPECT_EQ(r->ChildAt(1)->Name(), "e2");
    EXPECT_EQ(std::u16string(r->ChildAt(2)->FindAttribute("a")), u"1");
    XmlNode* q = r->FindFirstChild("q");
    EXPECT_EQ(std::u16string(q->FindAttribute("v")), u"x>y");
    EXPECT_EQ(std::u16string(q->FindAttribute("w")), u"it's");
    EXPECT_EQ(std::u16string(q->FindAttribute("z")), u"3");
    EXPECT_EQ(std::u16string(q->FindAttribute("bare")), u"4");
    // An attribute without a value is present with an empty text. It must not be null, which is
    // how a missing attribute is reported.
    EXPECT_EQ(std::u16string(q->FindAttribute("flag")), u"");
    // White space right after an open tag is text; after a close tag it is not.
    EXPECT_EQ(std::u16string(r->FindFirstChild("t")->Text()), u"  ");
    // u gets text twice, "a" before <i/> and " b" after it. The later text replaces the earlier
    // one.
    EXPECT_EQ(std::u16string(r->FindFirstChild("u")->Text()), u"b");
}

TEST(XmlParser, OverlongNamesAndAttributesDropTheTag)
{
    // Each row holds the length of the name, the length of the attribute part, and whether the tag
    // is kept. 50 and 1024 are the longest accepted; the other rows are one over.
    for (auto [nameLength, attrLength, kept] : {std::tuple{50, 0, true}, {51, 0, false}, {1, 1024, true},
                                               {1, 1025, false}}) {
        XmlParser parser;
        parser.Init();
        // a='' already takes four characters, so 1024 leaves 1020 for the value. The blank between
        // name and attribute is not counted.
        std::string attr = attrLength ? "a='" + std::string(static_cast<size_t>(attrLength) - 4, 'v') + "'" : "";
        std::string tag = "<" + std::string(static_cast<size_t>(nameLength), 'n') + (attr.empty() ? "" : " " + attr) + "/>";
        std::string doc = "<r>" + tag + "<after/></r>";
        // A dropped tag is still consumed; otherwise the parser would stay stuck in front of it.
        EXPECT_EQ(parser.Feed(doc.c_str()), static_cast<int>(doc.size()));
        XmlNode* r = parser.Root().FirstChild();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ChildCount(), kept ? 2 : 1) << nameLength << " " << attrLength;
        EXPECT_EQ(r->LastChild()->Name(), "after");
    }
}

TEST(XmlParser, MismatchedCloseTagIsIgnored)
{
    XmlParser parser;
    parser.Init();
    // </c> does not match the open b, so it closes nothing, and the </b> behind it still finds its
    // element. Nothing closes a.
    parser.Feed("<a><b></c></b>");
    XmlNode* a = parser.Root().FirstChild();
    EXPECT_FALSE(a->IsClosed());
    EXPECT_TRUE(a->FirstChild()->IsClosed());
}

TEST(XmlParser, HostileStreamsAreStreamErrors)
{
    std::string deep = "<stream:stream>";
    // With the stream element this makes 71 levels, over the 64 that are allowed.
    for (int i = 0; i < 70; ++i)
        deep += "<a>";
    std::string hugeOutside = "<stream:stream>" + std::string(XmlParser::MaxStanzaBytes + 10, 'x');
    // The quote is never closed, so the tag has no end and the pending bytes could grow without
    // bound.
    std::string hugeTag = "<stream:stream><message to='" + std::string(XmlParser::MaxStanzaBytes + 10, 'x');
    // The NUL is appended as a character, because a literal turned into a string would end there.
    // Stream::Feed passes the size along, so the byte does reach the parser.
    std::string nul = std::string("<stream:stream><a>x") + '\0' + "</a>";
    struct Case {
        const char* what;
        std::string bytes;
        XmlParser::Error error;
    } cases[] = {
        {"nesting", deep, XmlParser::ErrorTooDeep},
        {"text outside any stanza", hugeOutside, XmlParser::ErrorTooLarge},
        {"tag that never ends", hugeTag, XmlParser::ErrorTooLarge},
        {"NUL byte", nul, XmlParser::ErrorNulByte},
        {"doctype", "<!DOCTYPE x [<!ENTITY e 'boom'>]><stream:stream>", XmlParser::ErrorDeclaration},
        {"entity declaration", "<stream:stream><!ENTITY e 'x'>", XmlParser::ErrorDeclaration},
        {"cdata", "<stream:stream><m><![CDATA[x]]></m>", XmlParser::ErrorDeclaration},
    };
    for (const Case& c : cases) {
        Stream stream;
        stream.Feed(c.bytes);
        EXPECT_EQ(stream.parser.GetError(), c.error) << c.what;
        EXPECT_TRUE(stream.stanzas.empty()) << c.what;
        // Nothing more is taken until the parser is reset.
        EXPECT_EQ(stream.parser.Feed("<x/>"), 0) << c.what;
    }
    // 64 levels are fine.
    Stream ok;
    std::string nested = "<stream:stream>";
    // 63 elements inside the stream element make exactly 64 levels.
    for (int i = 0; i < 63; ++i)
        nested += "<a>";
    ok.Feed(nested);
    EXPECT_EQ(ok.parser.GetError(), XmlParser::ErrorNone);
}

// A stanza over the limit is dropped and read to its end, counting depth
// (elements of its own name inside it too), however the bytes arrive; the
// stanzas around it come out whole and the dropped one is named.
TEST(XmlParser, OversizedStanzasAreSkippedToTheirEnd)
{
    // Over the limit by itself, so the stanza around it is too large whatever else it holds.
    const std::string photo(XmlParser::MaxStanzaBytes + 100, 'Q');
    const std::string before = "<message id='m1'><body>before</body></message>";
    const std::string after = "<presence from='a@b/r'/>";
    struct Case {
        const char* what;
        std::string stanza;
        // What TakeSkipped should report: the element's name, then its from and id when present.
        // The type of the iq is not included.
        std::string skipped;
    } cases[] = {
        {"one long text", "<iq from='ann@x' id='v1' type='result'><vCard><PHOTO><BINVAL>" + photo +
                              "</BINVAL></PHOTO><iq>inner</iq></vCard></iq>",
         "iq from=ann@x id=v1"},
        {"many small elements", [] {
             // Each round adds 31 bytes, and there is one round for every 16 bytes of the limit,
             // so the stanza grows to nearly twice the limit although no single part of it is
             // large.
             std::string many = "<message id='m2'>";
             for (size_t i = 0; i < XmlParser::MaxStanzaBytes / 16; ++i)
                 many += "<x a='1'>text</x><!-- c --><y/>";
             return many + "</message>";
         }(),
         "message id=m2"},
    };
    for (const Case& c : cases) {
        const std::string bytes = "<stream:stream>" + before + c.stanza + "  " + after + "<message><body>next</body></message>";
        // Once in one piece, once in chunks of 4093 bytes. That is 132 * 31 + 1, so in the second
        // case successive cuts move one byte further through the repeated 31-byte pattern.
        for (size_t chunk : {bytes.size(), size_t{4093}}) {
            Stream stream;
            for (size_t at = 0; at < bytes.size(); at += chunk)
                stream.Feed(bytes.substr(at, chunk));
            EXPECT_EQ(stream.parser.GetError(), XmlParser::ErrorNone) << c.what << " " << chunk;
            // The dropped stanza must not reach the callback, not even in part.
            ASSERT_EQ(stream.stanzas.size(), 3u) << c.what << " " << chunk;
            EXPECT_NE(stream.stanzas[0].find("before"), std::string::npos);
            // rfind with position 0 matches only at the very start, so this asks whether the
            // stanza begins with "<presence".
            EXPECT_EQ(stream.stanzas[1].rfind("<presence", 0), 0u) << stream.stanzas[1];
            EXPECT_NE(stream.stanzas[2].find("next"), std::string::npos);
            EXPECT_EQ(stream.parser.TakeSkipped(), std::vector<std::string>{c.skipped}) << c.what << " " << chunk;
            // TakeSkipped hands the names over and empties the list, so a stanza is reported once.
            EXPECT_TRUE(stream.parser.TakeSkipped().empty());
            // Nothing of it stays behind: the receive buffer never holds more than the limit.
            EXPECT_LT(stream.pending.size(), XmlParser::MaxStanzaBytes + 4096) << c.what;
            // The stream element itself remains, without children: delivered and dropped stanzas
            // are both gone from the tree.
            EXPECT_EQ(stream.parser.Root().FirstChild()->FirstChild(), nullptr) << c.what;
        }
    }
}

TEST(XmlParser, EachDispatchedStanzaGivesItsStorageBack)
{
    Stream stream;
    stream.Feed("<stream:stream from='s'>");
    auto held = [&] { return stream.parser.Root().Document().Take(); };
    // Taken while the stream element is open, so the baseline includes the storage of the header,
    // which has to stay.
    const XmlDocument::Mark open = held();
    std::string wide = "<message from='a@b/c'>";
    for (int i = 0; i < 20000; ++i)
        wide += "<x v='" + std::to_string(i) + "'/>";
    wide += "<body>" + std::string(5000, 'w') + "</body></message>";
    // A small and a large stanza take turns for three rounds, so storage left behind by either
    // would show in the marks.
    for (int round = 0; round < 3; ++round) {
        stream.Feed("<presence from='p'><status>s</status></presence>");
        stream.Feed(wide);
        const XmlDocument::Mark after = held();
        EXPECT_EQ(after.records, open.records) << round;
        EXPECT_EQ(after.stringBlocks, open.stringBlocks) << round;
        EXPECT_EQ(after.stringUsed, open.stringUsed) << round;
    }
    // Two stanzas a round for three rounds; the wide ones are at the odd indexes.
    ASSERT_EQ(stream.stanzas.size(), 6u);
    // Compared inside EXPECT_TRUE, so that a failure does not print texts of about 270 KB.
    EXPECT_TRUE(stream.stanzas[1] == wide && stream.stanzas[5] == wide);
    stream.Feed("</stream:stream>");
    // The end of the stream takes the stream element out of the root as well.
    EXPECT_EQ(stream.parser.Root().FirstChild(), nullptr);
}

TEST(XmlParser, ResetFromACallbackStopsTheFeedSafely)
{
    XmlParser parser;
    parser.Init();
    int calls = 0;
    // The lambda captures nothing and its pointer argument is already used for the parser, so the
    // count is reached through a static.
    static int* counter;
    counter = &calls;
    parser.SetCallback(2, 1, [](XmlNode*, void* self) {
        ++*counter;
        static_cast<XmlParser*>(self)->Reset();
    }, &parser);
    std::string bytes = "<s><a/><b/>";
    // Feed stops behind "<s><a/>", 3 + 4 bytes. <b/> belongs to the stream that was just reset, so
    // it is neither read nor reported.
    EXPECT_EQ(parser.Feed(bytes.c_str()), 7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(parser.Root().ChildCount(), 0);
}

}  // namespace
