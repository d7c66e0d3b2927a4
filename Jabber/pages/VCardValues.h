// A user's details as the plug-in keeps them: one text per detail key, and
// the birth date as three numbers. Read from and written to a vCard
// ("vcard-temp"), and to the account's settings (own details) or a contact's
// properties. Plain data: any thread.
#pragma once

#include <map>
#include <memory>
#include <string>

class XmlNode;

namespace VCardKeys {
inline constexpr const char16_t* DisplayName = u"Jabber: display name";
inline constexpr const char16_t* NickName = u"Jabber: nick name";
inline constexpr const char16_t* FirstName = u"Jabber: first name";
inline constexpr const char16_t* MiddleName = u"Jabber: midle name";
inline constexpr const char16_t* LastName = u"Jabber: last name";
inline constexpr const char16_t* PrefixName = u"Jabber: prefix name";
inline constexpr const char16_t* SuffixName = u"Jabber: suffix name";
inline constexpr const char16_t* Gender = u"Jabber: gender";
inline constexpr const char16_t* HomePage = u"Jabber: home page";
inline constexpr const char16_t* BirthYear = u"Jabber: birth year";
inline constexpr const char16_t* BirthMonth = u"Jabber: birth month";
inline constexpr const char16_t* BirthDay = u"Jabber: birth day";
inline constexpr const char16_t* Age = u"Jabber: age";
inline constexpr const char16_t* HomeCountry = u"Jabber: home country";
inline constexpr const char16_t* HomeState = u"Jabber: home state";
inline constexpr const char16_t* HomeCity = u"Jabber: home city";
inline constexpr const char16_t* HomeAddress = u"Jabber: home address";
inline constexpr const char16_t* HomeZip = u"Jabber: home zip";
inline constexpr const char16_t* WorkCountry = u"Jabber: work country";
inline constexpr const char16_t* WorkState = u"Jabber: work state";
inline constexpr const char16_t* WorkCity = u"Jabber: work city";
inline constexpr const char16_t* WorkAddress = u"Jabber: work address";
inline constexpr const char16_t* WorkZip = u"Jabber: work zip";
inline constexpr const char16_t* HomeEmail = u"Jabber: home e-mail";
inline constexpr const char16_t* WorkEmail = u"Jabber: work e-mail";
inline constexpr const char16_t* Company = u"Jabber: work company";
inline constexpr const char16_t* Department = u"Jabber: work department";
inline constexpr const char16_t* Position = u"Jabber: work position";
inline constexpr const char16_t* Role = u"Jabber: work role";
inline constexpr const char16_t* HomePhone = u"Jabber: home phone";
inline constexpr const char16_t* HomeFax = u"Jabber: home fax";
inline constexpr const char16_t* CellPhone = u"Jabber: cell phone";
inline constexpr const char16_t* WorkPhone = u"Jabber: work phone";
inline constexpr const char16_t* WorkFax = u"Jabber: work fax";
inline constexpr const char16_t* About = u"Jabber: about";
inline constexpr const char16_t* Notes = u"Jabber: notes";

// The text keys a vCard answer clears before it fills them (not the role
// and the notes).
extern const char16_t* const ClearedTexts[];
extern const int ClearedTextCount;
// Every text key that a vCard carries.
extern const char16_t* const VCardTexts[];
extern const int VCardTextCount;
}  // namespace VCardKeys

struct VCardValues {
    std::map<std::u16string, std::u16string> texts;  // missing: no value
    int birthYear = 0;
    int birthMonth = 0;
    int birthDay = 0;

    // The text of the key, empty when missing.
    std::u16string Text(const char16_t* key) const;
    bool HasBirthday() const { return birthYear > 0 && birthMonth > 0 && birthDay > 0; }
    // The same details as far as a vCard carries them (empty texts count as
    // missing).
    bool SameVCard(const VCardValues& other) const;
    bool SameBirthday(const VCardValues& other) const;
    // These values with every detail that differs between `before` and
    // `after` taken from `after` (the birth date as one detail).
    VCardValues WithChanges(const VCardValues& before, const VCardValues& after) const;

    // The values of a "vCard" element: each element read as the key table says.
    static VCardValues FromVCard(const XmlNode& vcard);
    // A "vCard" element with the values, built on a copy of `fetched` (the
    // server's vCard, may be null): its elements that these values do not
    // describe (PHOTO, ...) stay, the described ones are written anew.
    std::unique_ptr<XmlNode> ToVCard(const XmlNode* fetched) const;
};

// A deep copy of an element.
std::unique_ptr<XmlNode> CloneXml(const XmlNode& node);
