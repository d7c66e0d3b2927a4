// The own-details pages: each shows the account's stored details and, on
// store, writes the changed ones back and sends them in one save request.
// While the account is offline the fields are disabled and a note says why,
// so that no edit is made that the network would never get.
#include <commctrl.h>

#include <array>
#include <utility>
#include <vector>

#include "COwnDetailsSaver.h"
#include "CVupPlugin.h"
#include "CVupTexts.h"
#include "DetailsPages.h"
#include "IVupSettingsStore.h"
#include "LookupTable.h"
#include "ProtocolStatus.h"
#include "VupAccount.h"
#include "VupDetailKeys.h"

namespace DetailsPages {

namespace {

namespace Keys = VupDetailKeys;

// Decides how a field is filled, compared and sent. AccountName is only shown, and Notes is stored
// but never sent. Email and Zip are texts on the page that need an encoding of their own, while
// WideCode and ByteCode differ in the width of the stored number.
enum class Kind { AccountName, Text, Email, Zip, WideCode, ByteCode, Birthday, Notes };

struct Field {
    int control;
    // Null only for Birthday, whose three parts have fixed keys.
    const char16_t* key;
    Kind kind;
    // The type under which the saver sends the field; 0 for the two kinds that are not sent.
    WORD tlv;
    // Set exactly for the combo boxes: Fill uses it to tell which controls need a list, and
    // FillField calls it for both code kinds without a check.
    LookupTable& (*table)() = nullptr;
};

struct OwnPage {
    std::vector<Label> labels;
    std::vector<Field> fields;
    // The interest rows are not listed as fields because a change in one of them sends all four.
    bool interests = false;
};

// The two arrays go together by row. The fourth edit is 1035, not 1039, so the numbers cannot be
// worked out from the row.
constexpr int kInterestCombos[4] = {1039, 1040, 1041, 1042};
constexpr int kInterestEdits[4] = {1036, 1037, 1038, 1035};
constexpr WORD kInterestTlv = 0x01EA;

// The index must mean the same page here as in the title list and in the dialog numbers, since
// AppendPages uses one index for all three.
const OwnPage& Page(int index)
{
    // Built on the first call and shared by every account, as it holds only the layout. The home
    // zip is sent as text but the work zip as a number, hence their different kinds. The three
    // language boxes share the type 0x0186, and each is compared under its own key.
    static const OwnPage pages[PageCount] = {
        {{{1056, 69, "Account name"}, {1057, 70, "Display name"}, {1058, 71, "First name"}, {1059, 72, "Last name"},
          {1060, 73, "Email"}},
         {{1002, u"Account name", Kind::AccountName, 0},
          {1003, Keys::NickName, Kind::Text, 0x0154},
          {1004, Keys::FirstName, Kind::Text, 0x0140},
          {1005, Keys::LastName, Kind::Text, 0x014A},
          {1006, Keys::Email, Kind::Email, 0x015E}}},
        {{{1061, 74, "Country"}, {1062, 75, "City"}, {1063, 76, "State"}, {1064, 77, "Zip"}, {1065, 78, "Street"}},
         {{1007, Keys::HomeCountry, Kind::WideCode, 0x01A4, &CountryTable},
          {1008, Keys::HomeCity, Kind::Text, 0x0190},
          {1009, Keys::HomeState, Kind::Text, 0x019A},
          {1010, Keys::HomeZip, Kind::Text, 0x026C},
          {1011, Keys::HomeAddress, Kind::Text, 0x0262}}},
        {{{1066, 74, "Country"}, {1067, 75, "City"}, {1068, 76, "State"}, {1070, 77, "Zip"}, {1072, 78, "Street"}},
         {{1012, Keys::WorkCountry, Kind::WideCode, 0x02B2, &CountryTable},
          {1013, Keys::WorkCity, Kind::Text, 0x029E},
          {1014, Keys::WorkState, Kind::Text, 0x02A8},
          {1015, Keys::WorkZip, Kind::Zip, 0x02BC},
          {1016, Keys::WorkAddress, Kind::Text, 0x0294}}},
        {{{1073, 79, "Company name"}, {1074, 80, "Div/dept"}, {1075, 81, "Occupation"}, {1076, 82, "Position"},
          {1077, 83, "Web site"}},
         {{1017, Keys::WorkCompany, Kind::Text, 0x01AE},
          {1018, Keys::WorkDepartment, Kind::Text, 0x01B8},
          {1019, Keys::WorkOccupation, Kind::WideCode, 0x01CC, &OccupationTable},
          {1020, Keys::WorkPosition, Kind::Text, 0x01C2},
          {1021, Keys::WorkWebPage, Kind::Text, 0x02DA}}},
        {{{1078, 84, "Home phone"}, {1080, 85, "Home fax"}, {1081, 86, "Cellular"}, {1082, 87, "Work phone"},
          {1083, 88, "Work fax"}},
         {{1022, Keys::HomePhone, Kind::Text, 0x0276},
          {1023, Keys::HomeFax, Kind::Text, 0x0280},
          {1024, Keys::CellPhone, Kind::Text, 0x028A},
          {1025, Keys::WorkPhone, Kind::Text, 0x02C6},
          {1026, Keys::WorkFax, Kind::Text, 0x02D0}}},
        {{{1084, 89, "Gender"}, {1086, 91, "Marital status"}, {1087, 92, "Home page"}, {1088, 93, "Birthday"},
          {1079, 94, "Languages"}},
         {{1028, Keys::Gender, Kind::ByteCode, 0x017C, &GenderTable},
          {1030, Keys::MaritalStatus, Kind::ByteCode, 0x033E, &MaritalStatusTable},
          {1031, Keys::HomePage, Kind::Text, 0x0213},
          {1032, nullptr, Kind::Birthday, 0x023A},
          {1045, Keys::SpokenLanguage[0], Kind::ByteCode, 0x0186, &LanguageTable},
          {1046, Keys::SpokenLanguage[1], Kind::ByteCode, 0x0186, &LanguageTable},
          {1047, Keys::SpokenLanguage[2], Kind::ByteCode, 0x0186, &LanguageTable}}},
        {{{1089, 74, "Country"}, {1090, 75, "City"}, {1091, 76, "State"}},
         {{1032, Keys::Country, Kind::WideCode, 0x0334, &CountryTable},
          {1033, Keys::City, Kind::Text, 0x0320},
          {1034, Keys::State, Kind::Text, 0x032A}}},
        {{}, {}, true},
        {{{1092, 95, "About"}, {1093, 96, "Note on user"}},
         {{1039, Keys::About, Kind::Text, 0x0258}, {1040, Keys::Notes, Kind::Notes, 0}}},
    };
    return pages[index];
}

// Used both for the note on the page and for the refusal in the check, so the user reads the same
// words in both places.
CJuxString OfflineReason()
{
    return CVupTexts::Get(157, "Your details can be changed only while the account is online.");
}

// Counterpart of SaveBirthday, which compares the picker with the same three stored values. A date
// out of range, such as month 13, is treated like a missing one.
void FillBirthday(HWND page, int control, IVupSettingsStore& store, int account)
{
    HWND picker = GetDlgItem(page, control);
    if (!picker)
        return;
    WORD year = 0;
    BYTE month = 0;
    BYTE day = 0;
    // Reading stops at the first missing part; known is then false, and the parts not read are
    // never used.
    const bool known = store.GetWord(account, CJuxString(Keys::BirthYear), year) &&
                       store.GetByte(account, CJuxString(Keys::BirthMonth), month) &&
                       store.GetByte(account, CJuxString(Keys::BirthDay), day);
    // Without a stored birthday the picker shows none, so that a store does
    // not send whatever date it would show.
    if (known && year >= 1 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
        // Only the date matters to the picker, so the weekday and the time stay zero.
        SYSTEMTIME date{};
        date.wYear = year;
        date.wMonth = month;
        date.wDay = day;
        DateTime_SetSystemtime(picker, GDT_VALID, &date);
    } else {
        DateTime_SetSystemtime(picker, GDT_NONE, nullptr);
    }
}

// Puts one stored value into its control, leaving the control alone when nothing is stored. Combo
// boxes need their lists first, because SelectCode looks for an existing row.
void FillField(HWND page, const Field& field, IVupSettingsStore& store, int account)
{
    // Birthday has no key, and a null pointer must not reach the string constructor; the key made
    // here is not used for that kind.
    const CJuxString key(field.key ? field.key : u"");
    switch (field.kind) {
    case Kind::AccountName:
    case Kind::Text:
    case Kind::Email:
    case Kind::Zip:
    case Kind::Notes: {
        CJuxString text;
        if (store.GetString(account, key, text))
            SetDlgItemTextW(page, field.control, text.GetUnits() ? text.GetUnits() : u"");
        break;
    }
    case Kind::WideCode: {
        WORD code = 0;
        if (store.GetWord(account, key, code))
            SelectCode(page, field.control, field.table(), code);
        // Without a stored code no row is selected, which SelectedCode reports as 0. StoredNumber
        // also gives 0 for a missing value, so an untouched box does not count as changed.
        break;
    }
    case Kind::ByteCode: {
        BYTE code = 0;
        if (store.GetByte(account, key, code))
            SelectCode(page, field.control, field.table(), code);
        break;
    }
    case Kind::Birthday:
        FillBirthday(page, field.control, store, account);
        break;
    }
}

// Fills each row's list before choosing from it. These combo boxes are not among the page's
// fields, so the loops in Fill do not reach them.
void FillInterests(HWND page, IVupSettingsStore& store, int account)
{
    for (int row = 0; row < 4; ++row) {
        FillCodeCombo(page, kInterestCombos[row], InterestTable());
        WORD category = 0;
        if (store.GetWord(account, CJuxString(Keys::Interest[row]), category))
            SelectCode(page, kInterestCombos[row], InterestTable(), category);
        CJuxString keywords;
        if (store.GetString(account, CJuxString(Keys::InterestKeys[row]), keywords))
            SetDlgItemTextW(page, kInterestEdits[row], keywords.GetUnits() ? keywords.GetUnits() : u"");
    }
}

// Every field the network keeps is enabled only while the account is online.
void ShowOnline(HWND page, const OwnPage& spec, bool online)
{
    for (const Field& field : spec.fields) {
        // The account name is not sent and the note is kept locally, so neither depends on the
        // connection.
        if (field.kind != Kind::AccountName && field.kind != Kind::Notes)
            EnableWindow(GetDlgItem(page, field.control), online);
    }
    if (spec.interests) {
        for (int row = 0; row < 4; ++row) {
            EnableWindow(GetDlgItem(page, kInterestCombos[row]), online);
            EnableWindow(GetDlgItem(page, kInterestEdits[row]), online);
        }
    }
    // A page without this control still has its fields switched; only the explanation is left out.
    if (HWND note = GetDlgItem(page, OfflineNote)) {
        CJuxString reason = online ? CJuxString() : OfflineReason();
        SetWindowTextW(note, reason.GetUnits() ? reason.GetUnits() : u"");
        ShowWindow(note, online ? SW_HIDE : SW_SHOW);
    }
}

// Loads the page in the order the controls need: labels, lists, values, and last the enabling,
// which depends on the account's state.
void Fill(HWND page, const OwnPage& spec, VupAccount& account)
{
    IVupSettingsStore& store = account.Settings().Store();
    const int number = account.GetAccountNo();
    SetLabels(page, spec.labels.data(), static_cast<int>(spec.labels.size()));
    // The lists come first because FillField selects rows in them; choosing before filling would
    // lose the selection.
    for (const Field& field : spec.fields) {
        if (field.table)
            FillCodeCombo(page, field.control, field.table());
    }
    for (const Field& field : spec.fields)
        FillField(page, field, store, number);
    if (spec.interests)
        FillInterests(page, store, number);
    // Statuses are compared by order, so any status at or above StatusOnline counts as online.
    ShowOnline(page, spec, account.GetStatus() >= Protocols::StatusOnline);
}

// Every changed field of the page, written to the settings when apply.
void Collect(const OwnPage& spec, COwnDetailsSaver& saver)
{
    // The same walk serves the check and the store; whether settings are written depends on how
    // the saver was made. The sent fields follow the order of the page table, with the interests
    // last.
    for (const Field& field : spec.fields) {
        switch (field.kind) {
        case Kind::Text: saver.SaveString(field.key, field.control, field.tlv); break;
        case Kind::Email: saver.SaveEmail(field.key, field.control, field.tlv); break;
        case Kind::Zip: saver.SaveZip(field.key, field.control, field.tlv); break;
        case Kind::WideCode: saver.SaveCode(field.key, field.control, field.tlv, true); break;
        case Kind::ByteCode: saver.SaveCode(field.key, field.control, field.tlv, false); break;
        case Kind::Birthday: saver.SaveBirthday(field.control, field.tlv); break;
        case Kind::AccountName:
        // Left out here so that an edited note never counts as an unsent change and an offline
        // page with only a new note passes the check. StoreNotes handles it.
        case Kind::Notes: break;
        }
    }
    if (spec.interests)
        saver.SaveInterests(kInterestCombos, kInterestEdits, kInterestTlv);
}

// Writes the note whatever the connection state, and without comparing it first. Pages without a
// Notes field are not affected.
void StoreNotes(HWND page, const OwnPage& spec, VupAccount& account)
{
    for (const Field& field : spec.fields) {
        if (field.kind == Kind::Notes)
            account.Settings().Store().SetString(account.GetAccountNo(), CJuxString(field.key),
                                                 COwnDetailsSaver::ControlText(page, field.control,
                                                                               COwnDetailsSaver::MaxNote));
    }
}

// One instance per page, because the callback is not told which page it serves. Load fills the
// controls, check may refuse, and store writes and sends.
template <int Index>
DlgPageResult OwnPageProc(HWND page, int direction, int accountNumber)
{
    // The shared pointer keeps the account alive for the length of this call. An account that can
    // no longer be found is no error: the page does nothing.
    std::shared_ptr<VupAccount> account = CVupPlugin::Instance().FindAccount(accountNumber);
    if (!account)
        return DlgPageResult{};
    const OwnPage& spec = Page(Index);
    // Read again on each call, as the account can go offline between the loading of the page and
    // its store.
    const bool online = account->GetStatus() >= Protocols::StatusOnline;
    if (direction == kDlgPageLoad) {
        Fill(page, spec, *account);
    } else if (direction == kDlgPageCheck) {
        // Changes made while the account was online cannot reach the
        // network once it is offline: the user is told rather than left
        // with values the network would overwrite.
        if (!online) {
            // With the last argument false nothing is written, so a refused check leaves the
            // settings as they were and the fields still count as changed at the next attempt.
            COwnDetailsSaver dry(account->Settings().Store(), accountNumber, page, false);
            Collect(spec, dry);
            // One changed field is enough to refuse. An offline page without such changes passes,
            // so it can still be closed or its note saved.
            if (!dry.Fields().empty())
                return DlgPageResult{true, OfflineReason(), 0};
        }
    } else if (direction == kDlgPageStore) {
        // Done before the online test, so the note is saved offline too.
        StoreNotes(page, spec, *account);
        if (online) {
            COwnDetailsSaver saver(account->Settings().Store(), accountNumber, page, true);
            // Must run before the send, since it fills the list of fields. It also writes changed
            // texts and codes to the settings, without waiting for an answer from the network.
            Collect(spec, saver);
            account->SendOwnDetails(saver.Fields());
        }
    }
    return DlgPageResult{};
}

// Turns the page indices into a table of function pointers, where element i is the instance for
// page i.
template <int... Index>
constexpr std::array<DlgPageExchangeProc, sizeof...(Index)> Procs(std::integer_sequence<int, Index...>)
{
    return {&OwnPageProc<Index>...};
}

}  // namespace

// Null for an index outside 0 to PageCount - 1. AppendPages counts within that range and so gets a
// function for each page.
DlgPageExchangeProc OwnPageExchange(int index)
{
    static const auto procs = Procs(std::make_integer_sequence<int, PageCount>{});
    return index >= 0 && index < PageCount ? procs[static_cast<size_t>(index)] : nullptr;
}

}  // namespace DetailsPages
