// Message bodies with the fixed measurer (text advance 10, lines 16 high).
#include <gtest/gtest.h>

#include "CAnimatedImageWnd.h"
#include "CLayoutImage.h"
#include "CLayoutMessageText.h"
#include "LayoutTestHost.h"

using namespace LayoutTest;

namespace {

struct BodyFixture : ::testing::Test {
    std::unique_ptr<CLayoutMessageText> Body(const char16_t* text, int width = 100, bool noSmileys = false)
    {
        auto body = std::make_unique<CLayoutMessageText>(reinterpret_cast<const WCHAR*>(text), nullptr, &host, noSmileys);
        RECT rect{0, 0, width, 0};
        body->Layout(rect);
        return body;
    }

    // Each line's runs, pictures in brackets.
    static std::vector<std::u16string> Lines(const CLayoutMessageText& body)
    {
        std::vector<std::u16string> lines;
        for (const auto& line : body.GetLines()) {
            std::u16string s;
            for (const auto& run : line->GetRuns()) {
                std::u16string part = body.GetText().substr(run->GetStart(), run->GetLength());
                s += run->GetType() == 6 ? u"[" + part + u"]" : part;
            }
            lines.push_back(s);
        }
        return lines;
    }

    static std::u16string Tokens(const CLayoutMessageText& body)
    {
        std::u16string s;
        for (const LayoutToken& t : body.GetTokens()) {
            s += t.kind == LayoutToken::Smiley ? u"S" : t.kind == LayoutToken::Link ? u"L" : u"T";
            s += u"(" + body.GetText().substr(t.first, t.length) + u")";
        }
        return s;
    }

    FixedHost host;
};

}  // namespace

TEST(MessageBodyText, NormalizeLineBreaks)
{
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"a\n\nb", u"a\r\n\r\nb"},
        {u"a\r\nb", u"a\r\nb"},
        {u"a\n\rb", u"a\r\nb"},      // LF CR turned round
        {u"a\n\r\nb", u"a\r\n\r\nb"},  // and the LF after it is a break of its own
        {u"a\n\r\n\rb", u"a\r\n\r\nb"},
        {u"a\rb", u"a\rb"},          // a lone CR stays
        {u"a\r\n\n\r", u"a"},        // trailing breaks go
        {u"\n", u""},
    };
    for (const Case& c : cases) {
        std::u16string s = c.in;
        CLayoutMessageText::NormalizeLineBreaks(s);
        EXPECT_EQ(s, std::u16string(c.out));
    }
}

TEST_F(BodyFixture, Tokenizer)
{
    struct Case {
        const char16_t* text;
        int allowance;
        const char16_t* tokens;
    } cases[] = {
        {u":-)http://x.org", 10, u"S(:-))L(http://x.org)"},
        {u"see www.a.b, ok", 10, u"T(see )L(www.a.b)T(, ok)"},
        {u"xxhttp://y z", 10, u"T(xx)L(http://y)T( z)"},
        {u"http://a.b:-)", 10, u"L(http://a.b)S(:-))"},
        {u"see https://a.b/c, ok", 10, u"T(see )L(https://a.b/c)T(, ok)"},
        {u"https://www.a.b", 10, u"L(https://www.a.b)"},   // one link, not two
        {u":-)https://x", 10, u"S(:-))L(https://x)"},
        {u":D ;-) :)", 2, u"T(:D )S(;-))T( )S(:))"},   // the set's order wins, not the text's
        {u"a:-)b", 0, u"T(a:-)b)"},
        {u"www.", 10, u"L(www.)"},
        {u"", 10, u""},
    };
    for (const Case& c : cases) {
        host.options.maxSmileys = c.allowance;
        auto body = Body(c.text);
        EXPECT_EQ(Tokens(*body), std::u16string(c.tokens));
    }
}

TEST_F(BodyFixture, WordWrap)
{
    struct Case {
        const char16_t* text;
        int width;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"hello world", 100, {u"hello ", u"world"}},
        {u"abcdefghijkl", 100, {u"abcdefghi", u"jkl"}},           // breaks before the character reaching the width
        {u"a\n\nb\n\n", 100, {u"a\r\n", u"\r\n", u"b"}},          // an empty middle line; trailing breaks add nothing
        {u"ab cdefg:D", 100, {u"ab ", u"cdefg[:D]"}},             // the word moves with the glued smiley
        {u"cdefghij:D", 100, {u"cdefghij", u"[:D]"}},             // a word that begins the line stays
        {u":D", 15, {u"[:D]"}},                                   // wider than the line: kept, no endless loop
        {u"x:Dy", 15, {u"x", u"[:D]", u"y"}},
        {u"abcdefgh\U0001F600ij", 90, {u"abcdefgh", u"\U0001F600ij"}},  // a surrogate pair moves whole
        {u"www.abcdefghij", 60, {u"www.a", u"bcdef", u"ghij"}},   // links wrap like words; 60 px reached overflows
    };
    for (const Case& c : cases) {
        auto body = Body(c.text, c.width);
        EXPECT_EQ(Lines(*body), c.lines) << c.width;
    }
    auto three = Body(u"a\n\nb");
    EXPECT_EQ(three->GetRect().bottom, 48);
}

// Runs of a line share its bottom; a tall smiley makes the line taller.
TEST_F(BodyFixture, LineAlignsBottoms)
{
    auto body = Body(u"ab:D", 200);
    ASSERT_EQ(body->GetLines().size(), 1u);
    const auto& runs = body->GetLines()[0]->GetRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1]->GetRect().bottom - runs[1]->GetRect().top, 31);  // picture + 1
    EXPECT_EQ(runs[0]->GetRect().bottom, 31);
    EXPECT_EQ(runs[0]->GetRect().top, 15);
    EXPECT_EQ(runs[1]->GetRect().left, 20);
    EXPECT_EQ(runs[1]->GetRect().right, 42);  // picture + 2
    // A point in the line above the short text run still selects it.
    body->SetSelection(POINT{0, 0}, POINT{16, 2}, host.dc);
    EXPECT_EQ(Copy(*body), u"ab");
}

// Lowering the allowance turns the first smileys into text merged with their
// neighbours; the text itself never changes.
TEST_F(BodyFixture, ConvertExcessSmileys)
{
    auto body = Body(u"a:)b;-)c:D");
    ASSERT_EQ(body->GetSmileyCount(), 3);
    EXPECT_FALSE(body->SetMaxSmileys(5));
    EXPECT_TRUE(body->SetMaxSmileys(1));
    EXPECT_FALSE(body->IsLaidOut());
    EXPECT_EQ(Tokens(*body), u"T(a:)b;-)c)S(:D)");
    EXPECT_EQ(body->GetTokens()[1].window, 0);
    EXPECT_EQ(body->GetSmileyCount(), 1);
    EXPECT_FALSE(body->SetMaxSmileys(1));
    EXPECT_TRUE(body->SetMaxSmileys(-3));
    EXPECT_EQ(body->GetAllowance(), 0);
    EXPECT_EQ(Tokens(*body), u"T(a:)b;-)c:D)");
    std::u16string all;
    body->AppendText(all);
    EXPECT_EQ(all, u"a:)b;-)c:D");
}

TEST_F(BodyFixture, CopyAndFind)
{
    host.options.textOnNewLine = 0;
    auto body = Body(u"one two\none");
    body->SetSelection(POINT{0, 0}, POINT{0, 100}, host.dc);
    std::u16string buffer = u"head";
    body->AppendSelectedText(buffer);
    EXPECT_EQ(buffer, u"head one two\r\none");
    body->ClearSelection();
    EXPECT_EQ(Copy(*body), u"");

    const FindOptions options{1, 0};
    EXPECT_EQ(body->Find(reinterpret_cast<const WCHAR*>(u"ONE"), options, host.dc), 0);
    EXPECT_EQ(Copy(*body), u"one");
    EXPECT_EQ(body->Find(reinterpret_cast<const WCHAR*>(u"ONE"), options, host.dc), 16);
    EXPECT_EQ(body->Find(reinterpret_cast<const WCHAR*>(u"ONE"), options, host.dc), -1);
    EXPECT_FALSE(body->HasFindPosition());
}

// The body owns its smiley windows; a history log makes none.
TEST_F(BodyFixture, SmileyWindowsFollowTheRuns)
{
    auto body = Body(u"ab:D");
    ASSERT_EQ(body->GetSmileyCount(), 1);
    auto* image = static_cast<CLayoutImage*>(body->GetLines()[0]->GetRuns()[1].get());
    body->MoveImageWindows(5);
    RECT r;
    GetWindowRect(image->GetWindow()->operator HWND(), &r);
    RECT parent;
    GetWindowRect(host.GetHostWindow(), &parent);
    EXPECT_EQ(r.left - parent.left, 21);
    EXPECT_EQ(r.top - parent.top, -4);  // top 0, scrolled by 5, one pixel in
    // Scrolled far out of the view and back, it lands at its place again.
    for (int scroll : {1000, 2000, -3000, 7})
        body->MoveImageWindows(scroll);
    GetWindowRect(image->GetWindow()->operator HWND(), &r);
    EXPECT_EQ(r.top - parent.top, -6);

    auto history = Body(u"ab:D", 100, true);
    EXPECT_EQ(history->GetSmileyCount(), 0);
    EXPECT_EQ(Tokens(*history), u"T(ab:D)");
}
