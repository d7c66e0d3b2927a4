// Names of a Vup user's details: each is both a contact property (a
// contact's details) and an account setting (the account's own), always
// with the same width: text (UTF-8), 16-bit or one byte.
#pragma once

namespace VupDetailKeys {

// Texts.
inline constexpr const char16_t* NickName = u"Vup: nick name";
inline constexpr const char16_t* FirstName = u"Vup: first name";
inline constexpr const char16_t* LastName = u"Vup: last name";
inline constexpr const char16_t* Email = u"Vup: e-mail";
inline constexpr const char16_t* HomeCity = u"Vup: home city";
inline constexpr const char16_t* HomeState = u"Vup: home state";
inline constexpr const char16_t* HomePhone = u"Vup: home phone";
inline constexpr const char16_t* HomeFax = u"Vup: home fax";
inline constexpr const char16_t* HomeAddress = u"Vup: home address";
inline constexpr const char16_t* CellPhone = u"Vup: cell phone";
inline constexpr const char16_t* HomeZip = u"Vup: home zip";
inline constexpr const char16_t* WorkCity = u"Vup: work city";
inline constexpr const char16_t* WorkState = u"Vup: work state";
inline constexpr const char16_t* WorkPhone = u"Vup: work phone";
inline constexpr const char16_t* WorkFax = u"Vup: work fax";
inline constexpr const char16_t* WorkAddress = u"Vup: work address";
inline constexpr const char16_t* WorkZip = u"Vup: work zip";
inline constexpr const char16_t* WorkCompany = u"Vup: work company";
inline constexpr const char16_t* WorkDepartment = u"Vup: work department";
inline constexpr const char16_t* WorkPosition = u"Vup: work position";
inline constexpr const char16_t* WorkWebPage = u"Vup: work webpage";
inline constexpr const char16_t* HomePage = u"Vup: homepage";
inline constexpr const char16_t* City = u"Vup: city";
inline constexpr const char16_t* State = u"Vup: state";
inline constexpr const char16_t* LocalizationId = u"Vup: localization ID";
inline constexpr const char16_t* LocalizationEmail = u"Vup: localization e-mail";
inline constexpr const char16_t* About = u"Vup: about";
// The user's own note; never comes from or goes to the network.
inline constexpr const char16_t* Notes = u"Vup: notes";

// 16-bit values.
inline constexpr const char16_t* HomeCountry = u"Vup: home country code";
inline constexpr const char16_t* WorkCountry = u"Vup: work country code";
inline constexpr const char16_t* WorkOccupation = u"Vup: work ocupation code";  // spelled so
inline constexpr const char16_t* Age = u"Vup: age";
inline constexpr const char16_t* BirthYear = u"Vup: birth year";
inline constexpr const char16_t* Country = u"Vup: country code";

// One-byte values.
inline constexpr const char16_t* GmtOffset = u"Vup: GMT offset";
inline constexpr const char16_t* AuthorizationFlag = u"Vup: authorization flag";
inline constexpr const char16_t* WebAwareFlag = u"Vup: webaware flag";
inline constexpr const char16_t* DirectConnection = u"Vup: direct connection";
inline constexpr const char16_t* PublishEmailFlag = u"Vup: pyblish e-mail flag";  // spelled so
inline constexpr const char16_t* Gender = u"Vup: gender";
inline constexpr const char16_t* BirthMonth = u"Vup: birth month";
inline constexpr const char16_t* BirthDay = u"Vup: birth day";
inline constexpr const char16_t* MaritalStatus = u"Vup: marital status code";

// Numbered ones: 1 to 3 spoken languages (byte), 1 to 4 interest categories
// (16-bit) and their keywords (text).
inline constexpr const char16_t* SpokenLanguage[3] = {u"Vup: spoken language1", u"Vup: spoken language2",
                                                       u"Vup: spoken language3"};
inline constexpr const char16_t* Interest[4] = {u"Vup: interest1", u"Vup: interest2", u"Vup: interest3",
                                                u"Vup: interest4"};
inline constexpr const char16_t* InterestKeys[4] = {u"Vup: interest keys1", u"Vup: interest keys2",
                                                    u"Vup: interest keys3", u"Vup: interest keys4"};

}  // namespace VupDetailKeys
