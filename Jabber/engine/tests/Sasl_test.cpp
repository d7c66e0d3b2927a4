// SASL: the RFC 2831 vector, the exchange as the account runs it, and the
// server's proof; PLAIN's message.
#include <gtest/gtest.h>

#include "Base64Text.h"
#include "SaslDigestMd5.h"
#include "SaslPlain.h"

namespace {

TEST(SaslDigestMd5, MatchesTheRfc2831Example)
{
    // RFC 2831, section 4: chris on elwood.innosoft.com.
    EXPECT_EQ(SaslDigestMd5::ComputeResponse("chris", "elwood.innosoft.com", "secret", "OA6MG9tEQGm2hh",
                                             "OA6MHXh6VqTrRk", "imap/elwood.innosoft.com", "AUTHENTICATE"),
              "d388dad90d4bbd760a152321f2143af7");
    // With an empty method the same function gives the server's proof (rspauth) instead of the
    // client's response; the other inputs stay the same.
    EXPECT_EQ(SaslDigestMd5::ComputeResponse("chris", "elwood.innosoft.com", "secret", "OA6MG9tEQGm2hh",
                                             "OA6MHXh6VqTrRk", "imap/elwood.innosoft.com", ""),
              "ea40f60335c427b5527b84dbabcdfffd");
}

// A failed decode is recorded as a test failure but does not stop the test, so callers go on with
// whatever bytes came out.
std::string Decode(const std::string& text)
{
    std::string bytes;
    EXPECT_TRUE(Base64Text::Decode(text, bytes));
    return bytes;
}

TEST(SaslDigestMd5, AnswersTheChallengeAndChecksTheServersProof)
{
    // The quote in the password shows that it goes into the hash as it is. The password is not
    // part of the response text, so it needs no escaping there.
    SaslCredentials credentials{"ann", "pa\"ss", "example.org"};
    std::string challenge = Base64Text::Encode("realm=\"example.org\",nonce=\"abc\",qop=\"auth\",charset=utf-8,"
                                               "algorithm=md5-sess");
    std::string expected = SaslDigestMd5::ComputeResponse("ann", "example.org", "pa\"ss", "abc", "c0ffee",
                                                          "xmpp/example.org", "AUTHENTICATE");
    std::string rspauth = SaslDigestMd5::ComputeResponse("ann", "example.org", "pa\"ss", "abc", "c0ffee",
                                                         "xmpp/example.org", "");
    {
        SaslDigestMd5 digest(credentials);
        // A fixed cnonce makes the response predictable, so the whole text can be compared,
        // including the order of its fields.
        digest.SetCnonceSource([] { return std::string("c0ffee"); });
        std::string response;
        ASSERT_TRUE(digest.GetResponse(challenge, response));
        EXPECT_EQ(Decode(response), "username=\"ann\",realm=\"example.org\",nonce=\"abc\",cnonce=\"c0ffee\","
                                    "nc=00000001,qop=auth,digest-uri=\"xmpp/example.org\",charset=utf-8,response=" +
                                        expected);
        // The second challenge carries the proof; the answer is empty.
        std::string second;
        EXPECT_TRUE(digest.GetResponse(Base64Text::Encode("rspauth=" + rspauth), second));
        EXPECT_EQ(second, "");
        // The proof has been checked with the second challenge, so an empty success is enough
        // here. Without that step, as in the next block, an empty success is refused.
        EXPECT_TRUE(digest.AcceptSuccess(""));
    }
    {
        // The proof may come with the success instead.
        SaslDigestMd5 digest(credentials);
        digest.SetCnonceSource([] { return std::string("c0ffee"); });
        std::string response;
        ASSERT_TRUE(digest.GetResponse(challenge, response));
        EXPECT_FALSE(digest.AcceptSuccess(""));
        // A wrong proof is refused but does not spoil the exchange: the right one is still
        // accepted by the same object afterwards.
        EXPECT_FALSE(digest.AcceptSuccess(Base64Text::Encode("rspauth=00000000000000000000000000000000")));
        EXPECT_TRUE(digest.AcceptSuccess(Base64Text::Encode("rspauth=" + rspauth)));
    }
    {
        // A wrong proof in the second challenge ends the login.
        SaslDigestMd5 digest(credentials);
        // No cnonce source is set here, so the object picks a random one. The proof computed for
        // "c0ffee" therefore cannot fit, although it is well formed.
        std::string response;
        ASSERT_TRUE(digest.GetResponse(challenge, response));
        EXPECT_FALSE(digest.GetResponse(Base64Text::Encode("rspauth=" + rspauth), response));
    }
}

TEST(SaslDigestMd5, RefusesChallengesItCannotAnswerSafely)
{
    SaslCredentials credentials{"ann", "x", "example.org"};
    // The three texts stand for a missing nonce, a nonce with an escaped quote in it and input
    // that is not Base64. The last is passed on raw, since encoding it would turn it into valid
    // Base64.
    for (const char* text : {"realm=\"r\"", "nonce=\"a\\\"b\"", "%%%"}) {
        SaslDigestMd5 digest(credentials);
        std::string response;
        std::string challenge = std::string(text) == "%%%" ? "%%%" : Base64Text::Encode(text);
        EXPECT_FALSE(digest.GetResponse(challenge, response)) << text;
    }
    // Without a realm the realm is empty in the digest and in the text.
    SaslDigestMd5 digest(credentials);
    digest.SetCnonceSource([] { return std::string("n"); });
    std::string response;
    // The digest URI is still xmpp/example.org although the challenge names no realm, so it comes
    // from the credentials and not from the challenge.
    ASSERT_TRUE(digest.GetResponse(Base64Text::Encode("nonce=\"q\""), response));
    EXPECT_NE(Decode(response).find("realm=\"\",") , std::string::npos);
    EXPECT_NE(Decode(response).find(SaslDigestMd5::ComputeResponse("ann", "", "x", "q", "n", "xmpp/example.org",
                                                                   "AUTHENTICATE")),
              std::string::npos);
}

TEST(SaslDigestMd5, CnoncesAreRandom)
{
    std::string a = SaslDigestMd5::RandomCnonce();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, SaslDigestMd5::RandomCnonce());
}

TEST(SaslPlain, SendsAuthorisationIdUserAndPassword)
{
    SaslPlain plain(SaslCredentials{"ann", "s3cret", "example.org"});
    EXPECT_EQ(Decode(plain.GetInitialResponse()), std::string("ann@example.org\0ann\0s3cret", 26));
}

}  // namespace
