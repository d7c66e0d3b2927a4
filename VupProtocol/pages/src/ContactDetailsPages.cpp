// The contact-details pages: what the contact's properties hold, codes as
// their names, read-only but for the user's own note on the contact.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "CContactList.h"
#include "COwnDetailsSaver.h"
#include "CServicesManager.h"
#include "CTime.h"
#include "CVupPlugin.h"
#include "DetailsPages.h"
#include "LookupTable.h"
#include "ServiceGuids.h"
#include "VupDetailKeys.h"

namespace DetailsPages {

namespace {

namespace Keys = VupDetailKeys;

// Tells ShowField how to read a property and turn it into text. WideName and ByteName are codes
// kept as a word or a byte and shown by their table name; the width must match the stored one or
// the property counts as missing. Notes is shown like Text but is also written back.
enum class Kind { Text, WideName, ByteName, Age, Birthday, Languages, Notes };

struct Field {
    int control;
    // Null for Birthday and Languages, which gather several properties under fixed keys of their
    // own.
    const char16_t* key;
    Kind kind;
    // Set for the two name kinds only, and called without a check there, so a new WideName or
    // ByteName entry must bring its table.
    LookupTable& (*table)() = nullptr;
};

struct ContactPage {
    std::vector<Label> labels;
    std::vector<Field> fields;
};

// The position of a page is its identity: AppendPages uses the same index for the title, the
// dialog and the exchange function, so entries must stay in that order. The index is not checked
// here; the callers are instantiated for 0 to PageCount - 1 only.
const ContactPage& Page(int index)
{
    // Built once, on the first call. Control numbers are unique within one dialog only: 1022 is
    // the home phone on one page and the languages on another, and 1032, 1039 and 1040 recur as
    // well.
    static const ContactPage pages[PageCount] = {
        {{{1056, 69, "Account name"}, {1057, 70, "Display name"}, {1058, 71, "First name"}, {1059, 72, "Last name"},
          {1060, 73, "Email"}},
         {{1002, u"Account name", Kind::Text},
          {1003, Keys::NickName, Kind::Text},
          {1004, Keys::FirstName, Kind::Text},
          {1005, Keys::LastName, Kind::Text},
          {1006, Keys::Email, Kind::Text}}},
        {{{1061, 74, "Country"}, {1062, 75, "City"}, {1063, 76, "State"}, {1064, 77, "Zip"}, {1065, 78, "Street"}},
         {{1007, Keys::HomeCountry, Kind::WideName, &CountryTable},
          {1008, Keys::HomeCity, Kind::Text},
          {1009, Keys::HomeState, Kind::Text},
          {1010, Keys::HomeZip, Kind::Text},
          {1011, Keys::HomeAddress, Kind::Text}}},
        {{{1066, 74, "Country"}, {1067, 75, "City"}, {1068, 76, "State"}, {1070, 77, "Zip"}, {1072, 78, "Street"}},
         {{1012, Keys::WorkCountry, Kind::WideName, &CountryTable},
          {1013, Keys::WorkCity, Kind::Text},
          {1014, Keys::WorkState, Kind::Text},
          {1015, Keys::WorkZip, Kind::Text},
          {1016, Keys::WorkAddress, Kind::Text}}},
        {{{1073, 79, "Company name"}, {1074, 80, "Div/dept"}, {1075, 81, "Occupation"}, {1076, 82, "Position"},
          {1077, 83, "Web site"}},
         {{1017, Keys::WorkCompany, Kind::Text},
          {1018, Keys::WorkDepartment, Kind::Text},
          {1019, Keys::WorkOccupation, Kind::WideName, &OccupationTable},
          {1020, Keys::WorkPosition, Kind::Text},
          {1021, Keys::WorkWebPage, Kind::Text}}},
        {{{1078, 84, "Home phone"}, {1080, 85, "Home fax"}, {1081, 86, "Cellular"}, {1082, 87, "Work phone"},
          {1083, 88, "Work fax"}},
         {{1022, Keys::HomePhone, Kind::Text},
          {1023, Keys::HomeFax, Kind::Text},
          {1024, Keys::CellPhone, Kind::Text},
          {1025, Keys::WorkPhone, Kind::Text},
          {1026, Keys::WorkFax, Kind::Text}}},
        {{{1084, 89, "Gender"}, {1085, 90, "Age"}, {1086, 91, "Marital status"}, {1087, 92, "Home page"},
          {1088, 93, "Birthday"}, {1079, 94, "Languages"}},
         {{1028, Keys::Gender, Kind::ByteName, &GenderTable},
          {1029, Keys::Age, Kind::Age},
          {1030, Keys::MaritalStatus, Kind::ByteName, &MaritalStatusTable},
          {1031, Keys::HomePage, Kind::Text},
          {1032, nullptr, Kind::Birthday},
          {1022, nullptr, Kind::Languages}}},
        {{{1089, 74, "Country"}, {1090, 75, "City"}, {1091, 76, "State"}},
         {{1032, Keys::Country, Kind::WideName, &CountryTable},
          {1033, Keys::City, Kind::Text},
          {1034, Keys::State, Kind::Text}}},
        {{},
         {{1039, Keys::Interest[0], Kind::WideName, &InterestTable},
          {1036, Keys::InterestKeys[0], Kind::Text},
          {1040, Keys::Interest[1], Kind::WideName, &InterestTable},
          {1037, Keys::InterestKeys[1], Kind::Text},
          {1041, Keys::Interest[2], Kind::WideName, &InterestTable},
          {1038, Keys::InterestKeys[2], Kind::Text},
          {1042, Keys::Interest[3], Kind::WideName, &InterestTable},
          {1035, Keys::InterestKeys[3], Kind::Text}}},
        {{{1092, 95, "About"}, {1093, 96, "Note on user"}},
         {{1039, Keys::About, Kind::Text}, {1040, Keys::Notes, Kind::Notes}}},
    };
    return pages[index];
}

// Looked up again for each exchange rather than kept. Null when the services or the contact list
// are not there, which the caller must handle.
CContactList* ContactList()
{
    Services::CServicesManager* services = CVupPlugin::Instance().GetServices();
    // The cast is unchecked and rests on the GUID naming a CContactList.
    return services ? static_cast<CContactList*>(services->GetClient(ContactListGuid)) : nullptr;
}

void SetText(HWND page, int control, const CJuxString& text)
{
    // A null from GetUnits is turned into an empty text, so the control is cleared.
    SetDlgItemTextW(page, control, text.GetUnits() ? text.GetUnits() : u"");
}

// A property counts only with its width; an empty text counts as missing.
bool ReadText(CContactList& list, int contact, const char16_t* key, CJuxString& text)
{
    return list.GetString(contact, CJuxString(key), text) && text.GetLength() > 0;
}

// The list hands out signed shorts, while the codes are unsigned. The cast keeps the bits: a
// stored -25536 comes back as 40000. When the property is missing, value keeps what the caller put
// in it.
bool ReadWord(CContactList& list, int contact, const char16_t* key, WORD& value)
{
    short raw = 0;
    if (!list.GetWord(contact, CJuxString(key), raw))
        return false;
    value = static_cast<WORD>(raw);
    return true;
}

// Leaves value alone when the property is missing; ShowLanguages relies on this to keep its zeros.
bool ReadByte(CContactList& list, int contact, const char16_t* key, BYTE& value)
{
    unsigned char raw = 0;
    if (!list.GetByte(contact, CJuxString(key), raw))
        return false;
    value = raw;
    return true;
}

// The code's name, entered into the table when it is new there; a code the
// file does not name shows as itself.
CJuxString NameOf(LookupTable& table, int code)
{
    // Evaluated only for its side effect of entering the code. FillCodeCombo walks the table, so
    // the code is then offered in combo boxes filled later, as its number while it has no name.
    table[code];
    return CodeText(table, code);
}

// Shows a date only when year, month and day are all stored and in range. Otherwise, say with a
// month of 13 or no year, the control is left as it was, and no partial date appears.
void ShowBirthday(HWND page, int control, CContactList& list, int contact)
{
    WORD year = 0;
    BYTE month = 0;
    BYTE day = 0;
    if (ReadWord(list, contact, Keys::BirthYear, year) && ReadByte(list, contact, Keys::BirthMonth, month) &&
        ReadByte(list, contact, Keys::BirthDay, day) && year >= 1 && year <= 2099 && month >= 1 && month <= 12 &&
        day >= 1 && day <= 31)
        SetText(page, control, CTime::FromLocal(year, month, day).GetShortDateOnlyString());
}

// The names of the spoken languages, joined by ";" where both sides have one.
void ShowLanguages(HWND page, int control, CContactList& list, int contact)
{
    BYTE codes[3] = {0, 0, 0};
    // The result is ignored on purpose: a missing language simply stays 0.
    for (int i = 0; i < 3; ++i)
        ReadByte(list, contact, Keys::SpokenLanguage[i], codes[i]);
    // With no language known the control is not touched at all.
    if (codes[0] == 0 && codes[1] == 0 && codes[2] == 0)
        return;
    CJuxString joined = NameOf(LanguageTable(), codes[0]);
    for (int i = 1; i < 3; ++i) {
        const CJuxString name = NameOf(LanguageTable(), codes[i]);
        // An unnamed code 0 gives an empty name and must not leave a stray separator. With the
        // names "A", "" and "B" the text grows from "A" to "A" to "A;B"; with "", "B" and "" it is
        // just "B".
        if (joined.GetLength() > 0 && name.GetLength() > 0)
            joined += CJuxString(u";");
        joined += name;
    }
    SetText(page, control, joined);
}

// Fills one control from the contact's properties. A missing property leaves the control unchanged
// rather than showing a zero or an empty name.
void ShowField(HWND page, const Field& field, CContactList& list, int contact)
{
    switch (field.kind) {
    case Kind::Text:
    // The note is shown like any other text; it differs only in ContactPageProc, which stores it.
    case Kind::Notes: {
        CJuxString text;
        if (ReadText(list, contact, field.key, text))
            SetText(page, field.control, text);
        break;
    }
    case Kind::WideName: {
        WORD code = 0;
        // Read through ReadWord, so codes above 32767 reach the table as positive numbers.
        if (ReadWord(list, contact, field.key, code))
            SetText(page, field.control, NameOf(field.table(), code));
        break;
    }
    case Kind::ByteName: {
        BYTE code = 0;
        if (ReadByte(list, contact, field.key, code))
            SetText(page, field.control, NameOf(field.table(), code));
        break;
    }
    case Kind::Age: {
        WORD age = 0;
        // A stored age of 0 is shown as "0"; only a missing one leaves the field alone.
        if (ReadWord(list, contact, field.key, age)) {
            const std::string digits = std::to_string(age);
            // 65001 is the UTF-8 code page, which digits pass through unchanged.
            SetText(page, field.control, CJuxString(digits.c_str(), 65001));
        }
        break;
    }
    case Kind::Birthday: ShowBirthday(page, field.control, list, contact); break;
    case Kind::Languages: ShowLanguages(page, field.control, list, contact); break;
    }
}

// The exchange callback receives no page number, so each page gets its own instance with the index
// fixed at compile time. Directions other than load and store fall through to the default result.
template <int Index>
DlgPageResult ContactPageProc(HWND page, int direction, int contact)
{
    const ContactPage& spec = Page(Index);
    // The labels come before the contact list is looked up, so the page has its captions even when
    // there is no list.
    if (direction == kDlgPageLoad)
        SetLabels(page, spec.labels.data(), static_cast<int>(spec.labels.size()));
    CContactList* list = ContactList();
    // Without a contact list there is nothing to show or store, and the page does not object.
    if (!list)
        return DlgPageResult{};
    if (direction == kDlgPageLoad) {
        for (const Field& field : spec.fields)
            ShowField(page, field, *list, contact);
    } else if (direction == kDlgPageStore) {
        // The note is the one detail of a contact the user writes.
        for (const Field& field : spec.fields) {
            // Written whether or not it was edited, so a note the user has emptied is emptied in
            // the list too. Pages without a Notes field store nothing.
            if (field.kind == Kind::Notes)
                list->SetString(contact, CJuxString(field.key),
                                COwnDetailsSaver::ControlText(page, field.control, COwnDetailsSaver::MaxNote));
        }
    }
    return DlgPageResult{};
}

// Expands the indices 0, 1, 2 and so on into &ContactPageProc<0>, &ContactPageProc<1> and so on,
// so that element i serves page i.
template <int... Index>
constexpr std::array<DlgPageExchangeProc, sizeof...(Index)> Procs(std::integer_sequence<int, Index...>)
{
    return {&ContactPageProc<Index>...};
}

}  // namespace

// Gives the exchange function for a page, or null for an index outside 0 to PageCount - 1. The
// table is made on the first call and kept.
DlgPageExchangeProc ContactPageExchange(int index)
{
    static const auto procs = Procs(std::make_integer_sequence<int, PageCount>{});
    return index >= 0 && index < PageCount ? procs[static_cast<size_t>(index)] : nullptr;
}

}  // namespace DetailsPages
