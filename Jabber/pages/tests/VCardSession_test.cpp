// Publishing the own vCard against a scripted server: only over a copy of
// this JID's vCard that answered the latest request or that the server
// confirmed, and again after a refused publication; details stored while the
// answer is awaited are published over it once it comes, only what the user
// changed going over the server's; a refusal is told.
#include <regex>

#include "CAccountDetailsDialog.h"
#include "DialogTestSupport.h"
#include "JabberSessionFixture.h"

namespace {

constexpr int kDisplayName = 1003;
constexpr int kHomeCity = 1007;
constexpr int kGeneralPage = 0;
constexpr int kHomePage = 1;

const std::string kRequest = "<iq type='get' to='ann@example.org' id='(ID)'><vCard xmlns='vcard-temp' "
                             "prodid='-//HandGen//NONSGML vGen v1.0//EN' version='2.0'/></iq>";

class ScriptedDetails : public dialogtest::Scripted<CAccountDetailsDialog, ScriptedDetails> {
public:
    using Scripted::Scripted;
};

class VCardSessionTest : public SessionTestOn<dialogtest::DialogTest> {
protected:
    void SetUp() override { MakeAppearance(); }
    // The id of a publication read from the client; its vCard in `vcard`.
    std::string ReadPublication(std::string* vcard)
    {
        std::string iq = server.ReadUntil("</iq>");
        std::smatch match;
        EXPECT_TRUE(std::regex_search(iq, match, std::regex("^<iq type='set' id='(jux_[0-9]+_[0-9a-f]{8})'>")))
            << iq;
        *vcard = iq;
        return match.size() > 1 ? match[1].str() : std::string();
    }
    void Type(ScriptedDetails& d, const char16_t* name)
    {
        SetDlgItemTextW(d.PageWindow(kGeneralPage), kDisplayName, name);
    }
};

TEST_F(VCardSessionTest, PublishesOnlyOverAFreshConfirmedCopy)
{
    int account = Online({});

    // An error answer leaves nothing to publish over.
    ScriptedDetails refused(nullptr, account);
    refused.script = [&](ScriptedDetails& d) {
        server.Send("<iq type='error' id='" + ReadIq(kRequest) + "' from='ann@example.org'/>");
        SentBeforeMarker();
        Type(d, u"New");
        d.DoDataExchange(1);
        EXPECT_EQ(SentBeforeMarker(), "");
        d.Command(IDCANCEL);
    };
    refused.DoModal();

    ScriptedDetails editor(nullptr, account);
    editor.script = [&](ScriptedDetails& d) {
        server.Send("<iq type='result' id='" + ReadIq(kRequest) + "' from='ann@example.org'><vCard "
                    "xmlns='vcard-temp'><FN>Old</FN><PHOTO><TYPE>image/png</TYPE></PHOTO></vCard></iq>");
        SentBeforeMarker();
        d.DoDataExchange(0);
        Type(d, u"New");
        d.DoDataExchange(1);
        std::string vcard;
        std::string id = ReadPublication(&vcard);
        EXPECT_NE(vcard.find("<FN>New</FN>"), std::string::npos) << vcard;
        EXPECT_NE(vcard.find("<PHOTO><TYPE>image/png</TYPE></PHOTO>"), std::string::npos) << vcard;
        // Refused: the next store tries again.
        server.Send("<iq type='error' id='" + id + "'><error type='cancel'><not-allowed "
                    "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
        SentBeforeMarker();
        d.DoDataExchange(1);
        id = ReadPublication(&vcard);
        EXPECT_NE(vcard.find("<FN>New</FN>"), std::string::npos) << vcard;
        // Confirmed: the copy is the server's now, nothing is left to send.
        server.Send("<iq type='result' id='" + id + "'/>");
        SentBeforeMarker();
        d.DoDataExchange(1);
        EXPECT_EQ(SentBeforeMarker(), "");
        Type(d, u"Newer");
        d.DoDataExchange(1);
        ReadPublication(&vcard);
        EXPECT_NE(vcard.find("<FN>Newer</FN>"), std::string::npos) << vcard;
        // Another JID: the copy is not its vCard.
        JabberSettings(&harness.Services(), account).SetName(CJuxString(u"eve"));
        Type(d, u"Newest");
        d.DoDataExchange(1);
        EXPECT_EQ(SentBeforeMarker(), "");
        d.Command(IDCANCEL);
    };
    editor.DoModal();
}

// Details stored before the server's vCard came: they win over it. An error
// answer leaves them unpublished and says so; a result gets them published
// over the server's vCard, whose other elements stay, and a refusal of that
// publication is told too.
TEST_F(VCardSessionTest, DetailsStoredBeforeTheAnswerWinOverIt)
{
    int account = Online({});
    JabberSettings settings(&harness.Services(), account);
    auto storedName = [&] { return Utf8Of(settings.GetString(u"Jabber: display name", u"")); };
    const std::string notPublished = "ann@example.org: Your details could not be published on the server";

    ScriptedDetails unanswered(nullptr, account);
    unanswered.script = [&](ScriptedDetails& d) {
        std::string request = ReadIq(kRequest);
        Type(d, u"Typed");
        d.DoDataExchange(1);
        server.Send("<iq type='error' id='" + request + "' from='ann@example.org'><error type='cancel'>"
                    "<item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
        EXPECT_EQ(SentBeforeMarker(), "");
        EXPECT_TRUE(harness.WaitForWarning(notPublished + " (item-not-found)"))
            << ::testing::PrintToString(harness.Warnings());
        EXPECT_EQ(storedName(), "Typed");
        d.Command(IDCANCEL);
    };
    unanswered.DoModal();

    ScriptedDetails answered(nullptr, account);
    answered.script = [&](ScriptedDetails& d) {
        std::string request = ReadIq(kRequest);
        Type(d, u"Typed again");
        d.DoDataExchange(1);
        EXPECT_EQ(SentBeforeMarker(), "");
        server.Send("<iq type='result' id='" + request + "' from='ann@example.org'><vCard xmlns='vcard-temp'>"
                    "<FN>Old</FN><PHOTO><TYPE>image/png</TYPE></PHOTO></vCard></iq>");
        std::string vcard;
        std::string id = ReadPublication(&vcard);
        EXPECT_NE(vcard.find("<FN>Typed again</FN>"), std::string::npos) << vcard;
        EXPECT_NE(vcard.find("<PHOTO><TYPE>image/png</TYPE></PHOTO>"), std::string::npos) << vcard;
        EXPECT_EQ(vcard.find("Old"), std::string::npos) << vcard;
        EXPECT_EQ(storedName(), "Typed again");
        server.Send("<iq type='error' id='" + id + "'><error type='cancel'><not-allowed "
                    "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
        EXPECT_TRUE(harness.WaitForWarning(notPublished + " (not-allowed)"))
            << ::testing::PrintToString(harness.Warnings());
        d.Command(IDCANCEL);
    };
    answered.DoModal();
}

// Only what the user changed before the answer came goes over the server's
// vCard: a field typed and a field cleared win, every other detail stays as
// the server has it (also those no page shows, and those the pages showed
// with an older value), in the publication and in the stored details.
TEST_F(VCardSessionTest, OnlyWhatTheUserChangedBeforeTheAnswerGoesOverIt)
{
    int account = Online({});
    JabberSettings settings(&harness.Services(), account);
    settings.SetString(u"Jabber: home city", CJuxString(u"Oldtown"));
    settings.SetString(u"Jabber: work company", CJuxString(u"Acme"));
    auto stored = [&](const char16_t* key) { return Utf8Of(settings.GetString(key, u"")); };

    ScriptedDetails details(nullptr, account);
    details.script = [&](ScriptedDetails& d) {
        std::string request = ReadIq(kRequest);
        Type(d, u"Typed");
        SetDlgItemTextW(d.PageWindow(kHomePage), kHomeCity, u"");
        d.DoDataExchange(1);
        EXPECT_EQ(SentBeforeMarker(), "");
        server.Send("<iq type='result' id='" + request + "' from='ann@example.org'><vCard xmlns='vcard-temp'>"
                    "<FN>Old</FN><N><GIVEN>Ann</GIVEN></N><NICKNAME>Annie</NICKNAME><BDAY>1990-02-03</BDAY>"
                    "<ADR><HOME/><LOCALITY>Servertown</LOCALITY><CTRY>Wonderland</CTRY></ADR>"
                    "<ORG><ORGNAME>Server Inc</ORGNAME></ORG><TEL><HOME/><NUMBER>555</NUMBER></TEL>"
                    "<DESC>Hello</DESC><PHOTO><TYPE>image/png</TYPE></PHOTO></vCard></iq>");
        std::string vcard;
        ReadPublication(&vcard);
        for (const char* kept : {"<FN>Typed</FN>", "<GIVEN>Ann</GIVEN>", "<NICKNAME>Annie</NICKNAME>",
                                 "<BDAY>1990-02-03</BDAY>", "<CTRY>Wonderland</CTRY>", "<ORGNAME>Server Inc</ORGNAME>",
                                 "<NUMBER>555</NUMBER>", "<DESC>Hello</DESC>", "<PHOTO><TYPE>image/png</TYPE></PHOTO>"})
            EXPECT_NE(vcard.find(kept), std::string::npos) << kept << " in " << vcard;
        for (const char* gone : {"Old", "Servertown", "Oldtown", "Acme"})
            EXPECT_EQ(vcard.find(gone), std::string::npos) << gone << " in " << vcard;
        EXPECT_EQ(stored(u"Jabber: display name"), "Typed");
        EXPECT_EQ(stored(u"Jabber: nick name"), "Annie");
        EXPECT_EQ(stored(u"Jabber: first name"), "Ann");
        EXPECT_EQ(stored(u"Jabber: home city"), "");
        EXPECT_EQ(stored(u"Jabber: work company"), "Server Inc");
        EXPECT_EQ(settings.GetDword(u"Jabber: birth year", 0), 1990);
        d.Command(IDCANCEL);
    };
    details.DoModal();
}

}  // namespace
