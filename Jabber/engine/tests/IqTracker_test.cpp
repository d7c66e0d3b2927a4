// Tracked requests: ids, senders, keys and expiry; request routing.
#include <gtest/gtest.h>

#include "IqRouter.h"
#include "IqTracker.h"
#include "XmlParser.h"

namespace {

TEST(IqTracker, MatchesByIdAndSenderAndExpires)
{
    // Each case runs against the same tracker and a successful Take removes its entry, so the
    // rejected cases for an id have to come before the matching one. That the last two cases still
    // match shows that a rejected Take leaves the request in place.
    IqTracker tracker;
    int answered = 0;
    auto count = [&](XmlNode*) { ++answered; };
    const std::u16string own = u"me@example.org/home";
    const std::u16string server = u"example.org";
    tracker.Add(u"jux_1_aa", 0, u"", count, 1000);
    tracker.Add(u"jux_2_bb", 0, u"ann@example.org", count, 1000);

    struct Case {
        const char16_t* id;
        const char16_t* from;
        bool matches;
    } cases[] = {
        {u"jux_1_ab", u"", false},                    // wrong random part
        {u"jux_1_aa", u"eve@evil.org", false},        // another sender
        {u"jux_2_bb", u"example.org", false},         // not the contact
        {u"jux_2_bb", u"ann@example.org/x", false},   // a resource did not get the request
        {u"jux_1_aa", u"ME@example.org", true},       // own bare JID
        {u"jux_2_bb", u"ann@example.org", true},
    };
    for (const Case& c : cases) {
        IqTracker::Answer answer = tracker.Take(c.id, c.from, own, server, 2000);
        EXPECT_EQ(static_cast<bool>(answer), c.matches) << std::string(c.from, c.from + 0);
    }
    EXPECT_EQ(tracker.Count(), 0u);

    // The age is tested as an unsigned difference: added at 0xFFFFFF00 and taken ExpiryMs later,
    // the clock has passed zero, yet the age is still exactly ExpiryMs. That age is accepted; the
    // next request is one millisecond older and is refused.
    tracker.Add(u"jux_3", 0, u"", count, 0xFFFFFF00u);  // the tick count wraps
    EXPECT_TRUE(tracker.Take(u"jux_3", u"", own, server, 0xFFFFFF00u + IqTracker::ExpiryMs));
    tracker.Add(u"jux_4", 0, u"", count, 5);
    EXPECT_FALSE(tracker.Take(u"jux_4", u"", own, server, 5 + IqTracker::ExpiryMs + 1));
}

TEST(IqTracker, KeyedRequestsReplaceEachOther)
{
    IqTracker tracker;
    // The second argument is the key. "b" has the same nonzero key as "a" and takes its place,
    // while key 0 replaces nothing, so "c" and "d" both stay although their address is equal: 1 +
    // 2 = 3.
    tracker.Add(u"a", 4, u"", [](XmlNode*) {}, 0);
    tracker.Add(u"b", 4, u"", [](XmlNode*) {}, 0);
    tracker.Add(u"c", 0, u"x@y", [](XmlNode*) {}, 0);
    tracker.Add(u"d", 0, u"x@y", [](XmlNode*) {}, 0);
    EXPECT_EQ(tracker.Count(), 3u);
    EXPECT_FALSE(tracker.Take(u"a", u"", u"", u"", 1));
    EXPECT_TRUE(tracker.Take(u"b", u"", u"", u"", 1));
}

std::unique_ptr<XmlNode> Parse(const char* text)
{
    // The parser is shared by all calls and started afresh by Init, so the caller gets a copy of
    // its own instead of a node inside the parser. The text must hold an element, because the
    // root's first child is used at once.
    static XmlParser parser;
    parser.Init();
    parser.Feed(text);
    XmlNode* node = parser.Root().FirstChild();
    auto copy = std::make_unique<XmlNode>(std::string(node->Name()).c_str());
    for (int i = 0; i < node->AttributeCount(); ++i)
        copy->AddAttribute(node->AttributeAt(i).name, node->AttributeAt(i).value);
    // The copy goes one level down and takes names and attributes, not text or grandchildren. That
    // is enough for an iq with a query in it.
    for (int i = 0; i < node->ChildCount(); ++i) {
        XmlNode* child = copy->NewChild(node->ChildAt(i)->Name());
        for (int a = 0; a < node->ChildAt(i)->AttributeCount(); ++a)
            child->AddAttribute(node->ChildAt(i)->AttributeAt(a).name, node->ChildAt(i)->AttributeAt(a).value);
    }
    return copy;
}

TEST(IqRouter, EveryMatchingHandlerRuns)
{
    IqRouter router;
    std::vector<std::string> ran;
    // This handler is narrow: set requests with a sender and a roster query. The next one passes
    // null for namespace and name and so takes any payload.
    router.AddHandler([&](XmlNode*, IqContext& c) { ran.push_back("roster " + std::string(c.from ? "from" : "-")); },
                      IqRouter::Set, IqRouter::WantFrom, u"jabber:iq:roster", u"query");
    router.AddHandler([&](XmlNode*, IqContext& c) { ran.push_back(c.kind == IqRouter::Get ? "any get" : "any set"); },
                      IqRouter::Get | IqRouter::Set, 0, nullptr, nullptr);
    // The first case reaches both handlers in the order they were added. The get fails the first
    // handler's kind, and the bare query has neither its namespace nor a sender. A result is no
    // request, and an iq without a child is not handled even by the handler that takes any
    // payload.
    struct Case {
        const char* iq;
        std::vector<std::string> ran;
        bool handled;
    } cases[] = {
        {"<iq type='set' from='a'><query xmlns='jabber:iq:roster'/></iq>", {"roster from", "any set"}, true},
        {"<iq type='get'><query xmlns='jabber:iq:roster'/></iq>", {"any get"}, true},
        {"<iq type='set'><query/></iq>", {"any set"}, true},
        {"<iq type='result'><query xmlns='jabber:iq:roster'/></iq>", {}, false},
        {"<iq type='set'></iq>", {}, false},
    };
    for (const Case& c : cases) {
        ran.clear();
        auto iq = Parse(c.iq);
        EXPECT_EQ(router.DispatchRequest(iq.get()), c.handled) << c.iq;
        EXPECT_EQ(ran, c.ran) << c.iq;
    }
}

}  // namespace
