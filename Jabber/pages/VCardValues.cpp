/*
 * Converts between the XML of a vCard and a flat set of details looked up by settings key, and
 * compares and merges such sets. FromVCard passes each child element to ReadElement, which fills
 * in what it recognises; ToVCard goes the other way, starting from a copy of the fetched vCard so
 * that elements outside kDescribed survive. VCardTexts drives the comparison and the merge, so a
 * new text detail has to be added there as well as to the reader, the writer and kDescribed.
 * Nothing here keeps state between calls.
 */
#include "VCardValues.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "XmlNode.h"
#include "XmlText.h"

namespace VCardKeys {

// The keys emptied before the values of a received vCard are written, so that a detail the server
// no longer holds does not linger.
const char16_t* const ClearedTexts[] = {
    DisplayName, NickName,   FirstName,   MiddleName,  LastName,  PrefixName, SuffixName, Gender,
    HomePage,    HomeCountry, HomeState,  HomeCity,    HomeAddress, HomeZip,  WorkCountry, WorkState,
    WorkCity,    WorkAddress, WorkZip,    HomeEmail,   WorkEmail, Company,    Department, Position,
    HomePhone,   HomeFax,    CellPhone,   WorkPhone,   WorkFax,   About};
const int ClearedTextCount = static_cast<int>(std::size(ClearedTexts));

// The keys read from the own settings, compared and merged. A text key left out of this list would
// not count as a change, so editing it alone would publish nothing.
const char16_t* const VCardTexts[] = {
    DisplayName, NickName,   FirstName,   MiddleName,  LastName,  Gender,    HomePage,   HomeCountry,
    HomeState,   HomeCity,   HomeAddress, HomeZip,     WorkCountry, WorkState, WorkCity, WorkAddress,
    WorkZip,     HomeEmail,  WorkEmail,   Company,     Department, Position,  Role,       HomePhone,
    HomeFax,     CellPhone,  WorkPhone,   WorkFax,     About};
const int VCardTextCount = static_cast<int>(std::size(VCardTexts));

}  // namespace VCardKeys

namespace {

using namespace VCardKeys;

// The elements of a vCard that the values describe.
const char* const kDescribed[] = {"FN",  "N",   "NICKNAME", "BDAY",  "GENDER", "EMAIL", "ADR",
                                  "ORG", "TITLE", "ROLE",   "URL",   "DESC",   "TEL"};
// Counted in UTF-16 units over the whole joined address, line break included.
constexpr size_t kMaxAddress = 127;

// The child's text when it has one that is not empty.
const char16_t* ChildText(const XmlNode& node, const char* name)
{
    const XmlNode* child = node.FindFirstChild(name);
    return child && child->HasText() && !child->TextString().empty() ? child->Text() : nullptr;
}

bool OwnText(const XmlNode& node) { return node.HasText() && !node.TextString().empty(); }

// Null means the element had no text, and the key is then left as it was. A later element of the
// same kind overwrites an earlier one: of two home EMAIL elements, the last with an address wins.
void Put(VCardValues& values, const char16_t* key, const char16_t* text)
{
    if (text)
        values.texts[key] = text;
}

// Reads one ADR into the home or the work keys. The extended address is looked at only when there
// is a street, as it becomes the second line of the same detail.
void ReadAddress(VCardValues& values, const XmlNode& adr, bool work)
{
    if (const char16_t* street = ChildText(adr, "STREET")) {
        std::u16string address = street;
        const char16_t* extra = ChildText(adr, "EXTADR");
        if (!extra)
            extra = ChildText(adr, "EXTADD");
        if (extra)
            address += u"\r\n" + std::u16string(extra);
        // A street of 100 units and an extra line of 40 make 142 with the line break, and are cut
        // to 127.
        if (address.size() > kMaxAddress)
            address.resize(kMaxAddress);
        values.texts[work ? WorkAddress : HomeAddress] = address;
    }
    Put(values, work ? WorkCity : HomeCity, ChildText(adr, "LOCALITY"));
    Put(values, work ? WorkState : HomeState, ChildText(adr, "REGION"));
    Put(values, work ? WorkZip : HomeZip, ChildText(adr, "PCODE"));
    // Both spellings of the country element are accepted, CTRY first; ToVCard writes both.
    const char16_t* country = ChildText(adr, "CTRY");
    Put(values, work ? WorkCountry : HomeCountry, country ? country : ChildText(adr, "COUNTRY"));
}

void ReadBirthday(VCardValues& values, const std::u16string& text)
{
    std::string ascii = XmlText::Utf16ToUtf8(text);
    int year = 0;
    int month = 0;
    int day = 0;
    // All three numbers must be read and in range, or the birthday stays unset as a whole.
    // "1980-05-17" gives 1980, 5 and 17, while "19800517" is read as a single number and ignored.
    // The upper limits are those of a word and a byte.
    if (std::sscanf(ascii.c_str(), "%d-%d-%d", &year, &month, &day) == 3 && year > 0 && year <= 0xFFFF &&
        month > 0 && month <= 0xFF && day > 0 && day <= 0xFF) {
        values.birthYear = year;
        values.birthMonth = month;
        values.birthDay = day;
    }
}

void ReadElement(VCardValues& values, const XmlNode& e)
{
    std::string_view name = e.Name();
    const char16_t* text = OwnText(e) ? e.Text() : nullptr;
    if (name == "FN") {
        Put(values, DisplayName, text);
    } else if (name == "NICKNAME") {
        Put(values, NickName, text);
    } else if (name == "URL") {
        Put(values, HomePage, text);
    } else if (name == "TITLE") {
        Put(values, Position, text);
    } else if (name == "ROLE") {
        Put(values, Role, text);
    } else if (name == "N") {
        Put(values, FirstName, ChildText(e, "GIVEN"));
        Put(values, MiddleName, ChildText(e, "MIDDLE"));
        Put(values, LastName, ChildText(e, "FAMILY"));
    } else if (name == "EMAIL") {
        const char16_t* address = ChildText(e, "USERID");
        // An address without a WORK mark counts as the home one. The element's own text serves
        // when there is no USERID.
        Put(values, e.FindFirstChild("WORK") ? WorkEmail : HomeEmail, address ? address : text);
    } else if (name == "BDAY" && text) {
        ReadBirthday(values, text);
    } else if (name == "GENDER" && text) {
        char16_t first = text[0];
        // Only the first letter counts, so "female" is stored as "Female". Any other text gives an
        // empty value, which Text reports just like a missing one.
        values.texts[Gender] = first == u'm' || first == u'M' ? u"Male" : first == u'f' || first == u'F' ? u"Female" : u"";
    } else if (name == "TEL") {
        const char16_t* number = ChildText(e, "NUMBER");
        if (!number)
            return;
        bool fax = e.FindFirstChild("FAX") != nullptr;
        // CELL is tested first and wins over the other marks: CELL with WORK is the cell phone,
        // WORK with FAX the work fax, and a number with no mark the home phone.
        const char16_t* key = e.FindFirstChild("CELL")   ? CellPhone
                              : e.FindFirstChild("WORK") ? (fax ? WorkFax : WorkPhone)
                                                         : (fax ? HomeFax : HomePhone);
        values.texts[key] = number;
    } else if (name == "ADR") {
        // The two tests are independent: an ADR marked both HOME and WORK fills both sets, and one
        // with neither mark is skipped.
        if (e.FindFirstChild("HOME"))
            ReadAddress(values, e, false);
        if (e.FindFirstChild("WORK"))
            ReadAddress(values, e, true);
    } else if (name == "ORG") {
        Put(values, Company, ChildText(e, "ORGNAME"));
        Put(values, Department, ChildText(e, "ORGUNIT"));
    } else if (name == "DESC" && text) {
        // The details hold CR LF line ends; WithoutCr takes the CR out again for comparing and
        // writing.
        values.texts[About] = XmlText::ToCrLf(text);
    }
}

// Line ends as XML keeps them.
std::u16string WithoutCr(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text) {
        if (c != u'\r')
            out += c;
    }
    return out;
}

}  // namespace

// A missing key and an empty text look the same to callers, which the comparison and the merge
// rely on.
std::u16string VCardValues::Text(const char16_t* key) const
{
    auto found = texts.find(key);
    return found == texts.end() ? std::u16string() : found->second;
}

// Tells whether publishing would change anything these details describe. Carriage returns are
// ignored, so "a\r\nb" in the settings equals "a\nb" from the server.
bool VCardValues::SameVCard(const VCardValues& other) const
{
    for (int i = 0; i < VCardTextCount; ++i) {
        if (WithoutCr(Text(VCardTexts[i])) != WithoutCr(other.Text(VCardTexts[i])))
            return false;
    }
    return SameBirthday(other);
}

bool VCardValues::SameBirthday(const VCardValues& other) const
{
    // Two sets without a birthday are equal whatever their three fields hold.
    if (HasBirthday() != other.HasBirthday())
        return false;
    return !HasBirthday() ||
           (birthYear == other.birthYear && birthMonth == other.birthMonth && birthDay == other.birthDay);
}

// A three-way merge: this set is the server's, and only what differs between before and after is
// laid over it. If the user changed the nickname from "Al" to "Bo" and the server says "Cy", the
// result is "Bo"; had the user left it alone, it would be "Cy".
VCardValues VCardValues::WithChanges(const VCardValues& before, const VCardValues& after) const
{
    VCardValues changed = *this;
    for (int i = 0; i < VCardTextCount; ++i) {
        const std::u16string text = after.Text(VCardTexts[i]);
        if (WithoutCr(before.Text(VCardTexts[i])) == WithoutCr(text))
            continue;
        // The user emptied this detail, so the server's text must go too instead of coming back.
        if (text.empty())
            changed.texts.erase(VCardTexts[i]);
        else
            changed.texts[VCardTexts[i]] = text;
    }
    // The date is taken over as one unit, so parts of two birthdays never mix; a birthday the user
    // removed is removed here as well.
    if (!before.SameBirthday(after)) {
        changed.birthYear = after.birthYear;
        changed.birthMonth = after.birthMonth;
        changed.birthDay = after.birthDay;
    }
    return changed;
}

VCardValues VCardValues::FromVCard(const XmlNode& vcard)
{
    VCardValues values;
    for (const XmlNode* child : vcard.Children())
        ReadElement(values, *child);
    return values;
}

std::unique_ptr<XmlNode> CloneXml(const XmlNode& node)
{
    return node.Clone();
}

// Writes the details over a copy of the fetched vCard, which itself stays unchanged; with null it
// starts from an empty one.
std::unique_ptr<XmlNode> VCardValues::ToVCard(const XmlNode* fetched) const
{
    std::unique_ptr<XmlNode> vcard = fetched ? CloneXml(*fetched) : std::make_unique<XmlNode>("vCard");
    vcard->SetName("vCard");
    if (!vcard->FindAttribute("xmlns"))
        vcard->AddAttribute("xmlns", u"vcard-temp");
    // Must run before the new elements are added: it drops the old ones by name, which would
    // otherwise stand beside the new ones, and run later it would drop those too.
    vcard->RemoveChildrenIf([](const XmlNode& child) {
        return std::find(std::begin(kDescribed), std::end(kDescribed), child.Name()) != std::end(kDescribed);
    });
    // Creates the element even when the text is empty, so a cleared detail is sent as an empty
    // element. Reading it back gives no value, and the comparison sees no difference.
    auto add = [&](XmlNode* parent, const char* name, const char16_t* key) {
        parent->NewChild(name, WithoutCr(Text(key)).c_str());
    };
    add(vcard.get(), "FN", DisplayName);
    XmlNode* n = vcard->NewChild("N");
    add(n, "GIVEN", FirstName);
    add(n, "MIDDLE", MiddleName);
    add(n, "FAMILY", LastName);
    add(vcard.get(), "NICKNAME", NickName);
    if (HasBirthday()) {
        char date[40];  // room for any three ints
        // Padded with zeros, so 1980, 5 and 7 become "1980-05-07", the form ReadBirthday takes
        // apart.
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", birthYear, birthMonth, birthDay);
        vcard->NewChild("BDAY", date);
    }
    add(vcard.get(), "GENDER", Gender);
    for (auto [key, kind] : {std::pair{HomeEmail, "HOME"}, std::pair{WorkEmail, "WORK"}}) {
        // An EMAIL is written only when there is an address for it, unlike the ADR elements below,
        // which are both written even when empty.
        if (Text(key).empty())
            continue;
        XmlNode* email = vcard->NewChild("EMAIL");
        add(email, "USERID", key);
        email->NewChild(kind);
    }
    for (bool work : {false, true}) {
        XmlNode* adr = vcard->NewChild("ADR");
        adr->NewChild(work ? "WORK" : "HOME");
        // The whole address goes into STREET, line break included. An extra line that came in as
        // EXTADR thus returns as the second line of STREET, and reads back as the same detail.
        add(adr, "STREET", work ? WorkAddress : HomeAddress);
        add(adr, "LOCALITY", work ? WorkCity : HomeCity);
        add(adr, "REGION", work ? WorkState : HomeState);
        add(adr, "PCODE", work ? WorkZip : HomeZip);
        add(adr, "CTRY", work ? WorkCountry : HomeCountry);
        add(adr, "COUNTRY", work ? WorkCountry : HomeCountry);
    }
    XmlNode* org = vcard->NewChild("ORG");
    add(org, "ORGNAME", Company);
    add(org, "ORGUNIT", Department);
    add(vcard.get(), "TITLE", Position);
    add(vcard.get(), "ROLE", Role);
    add(vcard.get(), "URL", HomePage);
    add(vcard.get(), "DESC", About);
    // The marks here must match the choice ReadElement makes for TEL, or a number would come back
    // under another key: the work fax, for one, needs both WORK and FAX.
    const struct {
        const char16_t* key;
        const char* kind;
        bool fax;
    } phones[] = {{HomePhone, "HOME", false}, {HomeFax, "HOME", true}, {CellPhone, "CELL", false},
                  {WorkPhone, "WORK", false}, {WorkFax, "WORK", true}};
    for (const auto& phone : phones) {
        if (Text(phone.key).empty())
            continue;
        XmlNode* tel = vcard->NewChild("TEL");
        add(tel, "NUMBER", phone.key);
        tel->NewChild(phone.kind);
        if (phone.fax)
            tel->NewChild("FAX");
    }
    return vcard;
}
