// Details read from a vCard and written back into one: every element of the
// key table, the forms of a birthday, and a publication that keeps what the
// details do not describe.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VCardValues.h"
#include "XmlParser.h"
#include "XmlText.h"

namespace {

using namespace VCardKeys;

// The element the text holds, as the stream parser reads it.
std::unique_ptr<XmlNode> Parse(const std::string& xml)
{
    // The text goes in behind an opening <stream> tag that is never closed, so the element arrives
    // as a child of an open stream, the way a stanza does. If no such element is completed, the
    // result stays null, which is why some tests assert on it before going on.
    XmlParser parser;
    std::unique_ptr<XmlNode> result;
    parser.SetCallback(1, 0, [](XmlNode*, void*) {}, nullptr);
    // The lambda captures nothing, so the address of the result travels through the void pointer.
    // The node is cloned to give the caller a tree of its own that outlives the local parser.
    parser.SetCallback(2, 1, [](XmlNode* node, void* out) {
        *static_cast<std::unique_ptr<XmlNode>*>(out) = CloneXml(*node);
    }, &result);
    std::string stream = "<stream>" + xml;
    parser.Feed(stream.data(), stream.size());
    return result;
}

std::string Utf8(const std::u16string& text) { return XmlText::Utf16ToUtf8(text); }

TEST(VCardValues, EveryElementGoesToItsKey)
{
    // The input mixes the shapes one detail can take: an address inside USERID or directly in
    // EMAIL, a country in CTRY or COUNTRY, and a HOME or WORK number that becomes a fax only when
    // FAX stands beside it. MIDDLE and the last TEL are empty on purpose.
    auto vcard = Parse(
        "<vCard xmlns='vcard-temp'><FN>Alice L.</FN><N><FAMILY>Liddell</FAMILY><GIVEN>Alice</GIVEN><MIDDLE/></N>"
        "<NICKNAME>al</NICKNAME><BDAY>1985-07-09</BDAY><GENDER>female</GENDER>"
        "<EMAIL><INTERNET/><USERID>a@home.example</USERID></EMAIL><EMAIL><WORK/>a@work.example</EMAIL>"
        "<TEL><HOME/><NUMBER>111</NUMBER></TEL><TEL><HOME/><FAX/><NUMBER>222</NUMBER></TEL>"
        "<TEL><CELL/><NUMBER>333</NUMBER></TEL><TEL><WORK/><FAX/><NUMBER>444</NUMBER></TEL><TEL><WORK/></TEL>"
        "<ADR><HOME/><STREET>1 Rabbit Hole</STREET><EXTADD>Flat 2</EXTADD><LOCALITY>Oxford</LOCALITY>"
        "<CTRY>UK</CTRY></ADR><ADR><WORK/><COUNTRY>Wonderland</COUNTRY><PCODE>W1</PCODE></ADR>"
        "<ORG><ORGNAME>Tea Party</ORGNAME><ORGUNIT>Hats</ORGUNIT></ORG><TITLE>Guest</TITLE><ROLE>Reader</ROLE>"
        "<URL>http://alice.example</URL><DESC>line one\nline two</DESC><PHOTO><TYPE>image/png</TYPE></PHOTO>"
        "</vCard>");
    ASSERT_TRUE(vcard);
    VCardValues values = VCardValues::FromVCard(*vcard);
    // Some texts change on the way in: "female" becomes "Female", STREET and EXTADD are joined by
    // CR LF into one address, and the bare line feed in DESC becomes CR LF. Elements without
    // content must read as empty text.
    const std::pair<const char16_t*, const char*> expected[] = {
        {DisplayName, "Alice L."}, {FirstName, "Alice"},      {LastName, "Liddell"},
        {MiddleName, ""},          {NickName, "al"},          {Gender, "Female"},
        {HomeEmail, "a@home.example"}, {WorkEmail, "a@work.example"}, {HomePhone, "111"},
        {HomeFax, "222"},          {CellPhone, "333"},        {WorkFax, "444"},
        {WorkPhone, ""},           {HomeAddress, "1 Rabbit Hole\r\nFlat 2"}, {HomeCity, "Oxford"},
        {HomeCountry, "UK"},       {WorkCountry, "Wonderland"}, {WorkZip, "W1"},
        {Company, "Tea Party"},    {Department, "Hats"},      {Position, "Guest"},
        {Role, "Reader"},          {HomePage, "http://alice.example"}, {About, "line one\r\nline two"},
    };
    for (const auto& [key, text] : expected)
        EXPECT_EQ(Utf8(values.Text(key)), text) << Utf8(key);
    EXPECT_EQ(values.birthYear, 1985);
    EXPECT_EQ(values.birthMonth, 7);
    EXPECT_EQ(values.birthDay, 9);
}

TEST(VCardValues, OnlyYearMonthAndDayMakeABirthday)
{
    // A birthday is taken whole or not at all. "1999-1-5" passes without leading zeros, while
    // "1999-00-05" gives 0, 0, 0, so a bad month also drops the valid year and day.
    const struct {
        const char* bday;
        int year, month, day;
    } cases[] = {
        {"2001-02-03", 2001, 2, 3}, {"1999-1-5", 1999, 1, 5}, {"19990105", 0, 0, 0},
        {"1999-01", 0, 0, 0},       {"--01-05", 0, 0, 0},     {"1999-00-05", 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto vcard = Parse(std::string("<vCard><BDAY>") + c.bday + "</BDAY></vCard>");
        VCardValues values = VCardValues::FromVCard(*vcard);
        EXPECT_EQ(values.birthYear, c.year) << c.bday;
        EXPECT_EQ(values.birthMonth, c.month) << c.bday;
        EXPECT_EQ(values.birthDay, c.day) << c.bday;
    }
}

TEST(VCardValues, PublicationKeepsWhatItDoesNotDescribe)
{
    auto fetched = Parse("<vCard xmlns='vcard-temp'><PHOTO><TYPE>image/png</TYPE><BINVAL>iVBOR</BINVAL></PHOTO>"
                         "<FN>Old name</FN><JABBERID>alice@localhost</JABBERID><TEL><HOME/><NUMBER>1</NUMBER></TEL>"
                         "</vCard>");
    VCardValues values = VCardValues::FromVCard(*fetched);
    // Two readings of the same vCard must compare equal first; otherwise the inequality expected
    // after the edits would prove nothing.
    EXPECT_TRUE(values.SameVCard(VCardValues::FromVCard(*fetched)));
    // The new name holds an ampersand and angle brackets, so the written XML is right only if the
    // text is escaped.
    values.texts[DisplayName] = u"Alice & <Co>";
    values.texts[About] = u"one\r\ntwo";
    values.birthYear = 1985;
    values.birthMonth = 7;
    values.birthDay = 9;
    // Erasing the key, rather than setting other text, stands for a removed detail. The fetched
    // vCard still has that TEL, so writing must drop it and not carry it over.
    values.texts.erase(HomePhone);
    EXPECT_FALSE(values.SameVCard(VCardValues::FromVCard(*fetched)));

    // The fetched vCard serves as the base: PHOTO and JABBERID have no counterpart among the
    // edited details and must come through unchanged, while FN is replaced and BDAY is added.
    std::unique_ptr<XmlNode> vcard = values.ToVCard(fetched.get());
    std::string xml = vcard->ToUtf8String();
    EXPECT_NE(xml.find("<PHOTO><TYPE>image/png</TYPE><BINVAL>iVBOR</BINVAL></PHOTO>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<JABBERID>alice@localhost</JABBERID>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<FN>Alice &amp; &lt;Co&gt;</FN>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<BDAY>1985-07-09</BDAY>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Old name"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<TEL>"), std::string::npos) << xml;  // the phone was removed
    EXPECT_NE(xml.find("xmlns='vcard-temp'"), std::string::npos) << xml;

    // Read back, the written vCard gives the same details.
    auto reread = Parse(xml);
    // The second parse proves the escaping and the line ends reversible: the ampersand, the
    // brackets and the CR LF in About must all come back as they were set.
    ASSERT_TRUE(reread);
    EXPECT_TRUE(values.SameVCard(VCardValues::FromVCard(*reread)));
}

TEST(VCardValues, PublicationWithoutBirthdayOrGender)
{
    VCardValues values;
    values.texts[HomePhone] = u"5";
    // The month and day keep their defaults here, so the year alone must not produce a BDAY
    // element.
    values.birthYear = 1990;  // no month: no birthday
    // With no fetched vCard to build on, everything in the output comes from the values
    // themselves.
    std::string xml = values.ToVCard(nullptr)->ToUtf8String();
    EXPECT_EQ(xml.find("BDAY"), std::string::npos) << xml;
    // GENDER is written even though no gender was set. The search text stops before the end of the
    // tag, so it matches an empty element in either spelling.
    EXPECT_NE(xml.find("<GENDER"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<TEL><NUMBER>5</NUMBER><HOME"), std::string::npos) << xml;
}

}  // namespace
