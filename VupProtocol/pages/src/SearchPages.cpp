/*
 * Supplies the find-user dialog with four search pages and carries what the user enters into an
 * account's search criteria. A hook set during static initialization answers the dialog's event by
 * appending the page descriptions, each with its own exchange function. That function takes a
 * direction: load writes labels and fills combos, store reads the controls into locals and assigns
 * them to the criteria in one change. The pages refuse no input, so an unusable number becomes 0
 * and a code combo without a selection becomes all ones. Storing for an account that is gone does
 * nothing.
 */
#include "SearchPages.h"

#include <vector>

#include "CEventArgInt.h"
#include "CVupPlugin.h"
#include "LookupTable.h"
#include "ProtocolEvents.h"
#include "SearchCriteria.h"
#include "VupAccount.h"
#include "VupModule.h"
#include "VupPageHooks.h"

namespace SearchPages {

// A row's position is its index in the age combo, so the combo has to keep insertion order. Row 0
// has an empty label and the range 0 to 0, which is also used when nothing is selected.
const AgeRange AgeRangeTable[AgeRangeCount] = {
    {u"", 0, 0},          {u"13-17", 13, 17}, {u"18-22", 18, 22}, {u"23-29", 23, 29},
    {u"30-39", 30, 39},   {u"40-49", 40, 49}, {u"50-59", 50, 59}, {u"60 ...", 60, 231},
};

namespace {

// These ids must match the dialog templates. They are unique within one page, not across pages:
// 1120 is the age combo on the first global page and the country combo on the second, and 1122 is
// shared the same way.
constexpr int kNumberEdit = 1107;
constexpr int kEmailEdit = 1109;
constexpr int kNicknameEdit = 1112;
constexpr int kFirstNameEdit = 1114;
constexpr int kLastNameEdit = 1116;
constexpr int kGenderCombo = 1118;
constexpr int kAgeCombo = 1120;
constexpr int kMaritalCombo = 1122;
constexpr int kCountryCombo = 1120;
constexpr int kCityEdit = 1124;
constexpr int kLanguageCombo = 1122;
constexpr int kOccupationCombo = 1126;
constexpr int kInterestCombo = 1128;
constexpr int kKeywordsEdit = 1130;
constexpr int kOnlineOnlyCheck = 1131;

void SetLabel(HWND page, int control, int textId, const char* fallback)
{
    CJuxString text = CVupPlugin::Instance().Text(textId, fallback);
    SetDlgItemTextW(page, control, text.GetUnits() ? text.GetUnits() : u"");
}

CJuxString ItemText(HWND page, int control)
{
    HWND item = GetDlgItem(page, control);
    int length = item ? GetWindowTextLengthW(item) : 0;
    if (length <= 0)
        return CJuxString();
    std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
    GetWindowTextW(item, text.data(), length + 1);
    return CJuxString(text.data());
}

// The edit's text as an unsigned 32-bit number; 0 when it is not one.
DWORD ItemNumber(HWND page, int control)
{
    CJuxString text = ItemText(page, control);
    if (text.GetLength() == 0)
        return 0;
    unsigned long long value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        WCHAR c = text.GetUnits()[i];
        // Signs, blanks and separators are no digits, so "12 34" gives 0 rather than 12 or 1234.
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + static_cast<unsigned>(c - u'0');
        // The limit is tested after each digit, so the 64-bit value cannot wrap however long the
        // text is: 4294967295 is accepted, 4294967296 gives 0.
        if (value > 0xFFFFFFFFull)
            return 0;
    }
    return static_cast<DWORD>(value);
}

// The selected item's code; `none` (all bits set) without a selection.
unsigned SelectedItemCode(HWND page, int control, unsigned none)
{
    LRESULT index = SendDlgItemMessageW(page, control, CB_GETCURSEL, 0, 0);
    // The empty item that FillCodeCombo puts first has code 0, so a picked blank gives 0 while an
    // untouched combo gives `none`.
    if (index == CB_ERR)
        return none;
    return static_cast<unsigned>(SendDlgItemMessageW(page, control, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Runs the change on the criteria of the account, when it still exists.
template <class Change>
void Store(int accountNo, Change change)
{
    // The shared pointer keeps the account alive for the length of the call; with no such account
    // the change is not run.
    if (std::shared_ptr<VupAccount> account = CVupPlugin::Instance().FindAccount(accountNo))
        account->ChangeSearchCriteria(change);
}

DlgPageInfo Page(int titleId, const char* title, int dialogId, DlgPageExchangeProc exchange)
{
    DlgPageInfo page;
    page.title = CVupPlugin::Instance().Text(titleId, title);
    page.image = -1;
    page.module = VupModuleInstance();
    page.dialogId = dialogId;
    page.exchange = exchange;
    page.command = &DlgPageNoCommand;
    return page;
}

void FindUserPages(VupAccount&, CEventArg*, CEventArg* second)
{
    // The event's second argument carries a pointer to a page list, which is extended in place; a
    // null argument or pointer adds nothing.
    if (auto* pages = second ? static_cast<CEventArgInt*>(second)->GetPointer<CJuxArray<DlgPageInfo>>() : nullptr)
        AppendPages(*pages);
}

// Offered while the plug-in is loaded.
const bool g_registered = [] {
    // Initializing the constant runs this lambda, so the hook is in place without anybody calling
    // into this namespace.
    VupPageHooks::Set(Protocols::Events::GetFindUserDlgInfo, &FindUserPages);
    return true;
}();

}  // namespace

void AppendPages(CJuxArray<DlgPageInfo>& pages)
{
    pages.Append(Page(97, "By Vup#", ByNumberDialog, &SearchByNumberPageExchange));
    pages.Append(Page(98, "By Email", ByEmailDialog, &SearchByEmailPageExchange));
    pages.Append(Page(99, "Global 1", GlobalDialog1, &GlobalSearchPage1Exchange));
    pages.Append(Page(100, "Global 2", GlobalDialog2, &GlobalSearchPage2Exchange));
}

DlgPageResult SearchByNumberPageExchange(HWND page, int direction, int accountNo)
{
    if (direction == kDlgPageLoad) {
        SetLabel(page, 1106, 101, "Search by Vup#:");
    } else if (direction == kDlgPageStore) {
        const DWORD number = ItemNumber(page, kNumberEdit);
        Store(accountNo, [&](SearchCriteria& c) { c.number = number; });
    }
    // A default result means success, also for a direction that is neither load nor store.
    return {};
}

DlgPageResult SearchByEmailPageExchange(HWND page, int direction, int accountNo)
{
    if (direction == kDlgPageLoad) {
        SetLabel(page, 1108, 102, "Search by Email:");
    } else if (direction == kDlgPageStore) {
        const CJuxString email = ItemText(page, kEmailEdit);
        Store(accountNo, [&](SearchCriteria& c) { c.email = email; });
    }
    return {};
}

DlgPageResult GlobalSearchPage1Exchange(HWND page, int direction, int accountNo)
{
    if (direction == kDlgPageLoad) {
        SetLabel(page, 1110, 103, "Global search:");
        SetLabel(page, 1111, 104, "Nickname");
        SetLabel(page, 1113, 71, "First name");
        SetLabel(page, 1115, 72, "Last name");
        SetLabel(page, 1117, 89, "Gender");
        SetLabel(page, 1119, 90, "Age");
        SetLabel(page, 1121, 91, "Marital status");
        FillCodeCombo(page, kGenderCombo, GenderTable());
        FillCodeCombo(page, kMaritalCombo, MaritalStatusTable());
        // The old rows go first, because loading the same window again would otherwise add the
        // rows twice and the indexes would no longer match AgeRangeTable.
        SendDlgItemMessageW(page, kAgeCombo, CB_RESETCONTENT, 0, 0);
        for (const AgeRange& row : AgeRangeTable)
            SendDlgItemMessageW(page, kAgeCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.label));
    } else if (direction == kDlgPageStore) {
        const CJuxString nickname = ItemText(page, kNicknameEdit);
        const CJuxString firstName = ItemText(page, kFirstNameEdit);
        const CJuxString lastName = ItemText(page, kLastNameEdit);
        const BYTE gender = static_cast<BYTE>(SelectedItemCode(page, kGenderCombo, 0xFF));
        LRESULT ageRow = SendDlgItemMessageW(page, kAgeCombo, CB_GETCURSEL, 0, 0);
        // CB_ERR is -1 and falls back to row 0 here. Picking "23-29" gives row 3 and with it the
        // ages 23 to 29.
        if (ageRow < 0 || ageRow >= AgeRangeCount)
            ageRow = 0;
        const AgeRange& age = AgeRangeTable[ageRow];
        const BYTE marital = static_cast<BYTE>(SelectedItemCode(page, kMaritalCombo, 0xFF));
        Store(accountNo, [&](SearchCriteria& c) {
            c.nickname = nickname;
            c.firstName = firstName;
            c.lastName = lastName;
            c.gender = gender;
            c.minAge = age.minimum;
            c.maxAge = age.maximum;
            c.maritalStatus = marital;
        });
    }
    return {};
}

DlgPageResult GlobalSearchPage2Exchange(HWND page, int direction, int accountNo)
{
    if (direction == kDlgPageLoad) {
        SetLabel(page, 1119, 74, "Country");
        SetLabel(page, 1123, 75, "City");
        SetLabel(page, 1121, 105, "Language");
        SetLabel(page, 1125, 81, "Occupation");
        SetLabel(page, 1127, 67, "Interests");
        SetLabel(page, 1129, 106, "Keywords");
        SetLabel(page, 1132, 107, "Online only");
        FillCodeCombo(page, kCountryCombo, CountryTable());
        FillCodeCombo(page, kLanguageCombo, LanguageTable());
        FillCodeCombo(page, kOccupationCombo, OccupationTable());
        FillCodeCombo(page, kInterestCombo, InterestTable());
    } else if (direction == kDlgPageStore) {
        // Country, occupation and interest codes are stored in 16 bits, so their mark for no
        // selection is 0xFFFF; language takes 8 bits and 0xFF.
        const WORD country = static_cast<WORD>(SelectedItemCode(page, kCountryCombo, 0xFFFF));
        const CJuxString city = ItemText(page, kCityEdit);
        const BYTE language = static_cast<BYTE>(SelectedItemCode(page, kLanguageCombo, 0xFF));
        const WORD occupation = static_cast<WORD>(SelectedItemCode(page, kOccupationCombo, 0xFFFF));
        const WORD interests = static_cast<WORD>(SelectedItemCode(page, kInterestCombo, 0xFFFF));
        const CJuxString keywords = ItemText(page, kKeywordsEdit);
        const BYTE onlineOnly = IsDlgButtonChecked(page, kOnlineOnlyCheck) == BST_CHECKED ? 1 : 0;
        Store(accountNo, [&](SearchCriteria& c) {
            c.country = country;
            c.city = city;
            c.language = language;
            c.occupation = occupation;
            c.interestsCategory = interests;
            c.keywords = keywords;
            c.onlineOnly = onlineOnly;
        });
    }
    return {};
}

}  // namespace SearchPages
