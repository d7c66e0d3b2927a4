/*
 * Builds the pages of a details dialog from tables and moves their values between dialog and
 * storage. AppendDetailsPages adds one page per table entry: for contact 0 the pages edit the
 * account's own settings, otherwise they show a contact's entries in the contact list. Own pages
 * go through JabberPages::ExchangeWithAccount to Load and Store. Contact pages find the list
 * through g_services, which AppendDetailsPages has to set first. Storing the own About page also
 * publishes the vCard, so that page must be stored after the others.
 */
#include "DetailsPages.h"

#include <commctrl.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

#include "CContactList.h"
#include "CServicesManager.h"
#include "CTime.h"
#include "ContactListEvents.h"
#include "JabberAccount.h"
#include "ServiceGuids.h"
#include "JabberPageHooks.h"
#include "JabberPlugin.h"
#include "JabberTexts.h"
#include "JabberVCard.h"
#include "OptionsPages.h"

namespace DetailsPages {

namespace {

using namespace VCardKeys;

constexpr int kMaxText = 255;
constexpr int kMaxLong = 1023;
// These ids also tell the pages apart. The load and store code is shared by the pages and asks
// GetDlgItem whether a control exists before it touches it, so an id reused for something else on
// another page would make that code act there.
constexpr int kGender = 1024;
constexpr int kBirthday = 1027;
constexpr int kAbout = 1028;
constexpr int kNotes = 1029;
constexpr int kAccountName = 1002;
constexpr int kAge = 1025;
// Contact dialogs are numbered in page order from here: the Personal page, index 5, is dialog 142.
constexpr int kFirstContactDialog = 137;

// The services of the plug-in's accounts, for the contact pages.
std::atomic<Services::CServicesManager*> g_services{nullptr};

struct Label {
    int control;
    int textId;
    const char16_t* fallback;
};

// Ties an edit control to the key its text is stored under. The limit counts when an own page is
// read back; loading does not use it.
struct Field {
    int control;
    const char16_t* key;
    int limit;
};

struct PageSpec {
    int titleId;
    const char16_t* title;
    std::vector<Label> labels;
    std::vector<Field> fields;
};

// The index must be from 0 to OwnDialogCount - 1; it is not checked. The position in the table is
// also the offset of the dialog id, so the entries must keep the order of the dialogs, with About
// last. The table is static, so references to its entries stay valid after the call.
const PageSpec& OwnPage(int index)
{
    static const PageSpec pages[OwnDialogCount] = {
        {35, u"General",
         {{1030, 42, u"Account name"}, {1031, 43, u"Display name"}, {1032, 44, u"First name"},
          {1034, 45, u"Middle name"}, {1033, 46, u"Last name"}},
         {{1003, DisplayName, kMaxText}, {1004, FirstName, kMaxText}, {1006, MiddleName, kMaxText},
          {1005, LastName, kMaxText}}},
        {36, u"Home",
         {{1034, 47, u"Country"}, {1036, 49, u"State"}, {1035, 48, u"City"}, {1037, 50, u"Zip"},
          {1038, 51, u"Street"}, {1039, 52, u"Email"}},
         {{1006, HomeCountry, kMaxText}, {1008, HomeState, kMaxText}, {1007, HomeCity, kMaxText},
          {1009, HomeZip, kMaxText}, {1010, HomeAddress, kMaxText}, {1060, HomeEmail, kMaxText}}},
        {37, u"Work",
         {{1039, 47, u"Country"}, {1041, 49, u"State"}, {1040, 48, u"City"}, {1042, 50, u"Zip"},
          {1043, 51, u"Street"}, {1058, 52, u"Email"}},
         {{1011, WorkCountry, kMaxText}, {1013, WorkState, kMaxText}, {1012, WorkCity, kMaxText},
          {1014, WorkZip, kMaxText}, {1015, WorkAddress, kMaxText}, {1059, WorkEmail, kMaxText}}},
        {38, u"Company",
         {{1044, 53, u"Company name"}, {1045, 54, u"Div/dept"}, {1046, 55, u"Position"}},
         {{1016, Company, kMaxText}, {1017, Department, kMaxText}, {1018, Position, kMaxText}}},
        {39, u"Phones",
         {{1047, 56, u"Home phone"}, {1048, 57, u"Home fax"}, {1049, 58, u"Cellular"}, {1050, 59, u"Work phone"},
          {1051, 60, u"Work fax"}},
         {{1019, HomePhone, kMaxText}, {1020, HomeFax, kMaxText}, {1021, CellPhone, kMaxText},
          {1022, WorkPhone, kMaxText}, {1023, WorkFax, kMaxText}}},
        {40, u"Personal",
         {{1052, 61, u"Gender"}, {1054, 65, u"Home page"}, {1055, 66, u"Birthday"}},
         {{1026, HomePage, kMaxText}}},
        {41, u"About",
         {{1056, 67, u"About"}, {1057, 68, u"Note on user"}},
         {{kNotes, Notes, kMaxLong}, {kAbout, About, kMaxLong}}},
    };
    return pages[index];
}

// A contact's pages show what the own pages show, but the nick name under
// "Display name" and the age on the Personal page.
const PageSpec& ContactPage(int index)
{
    static const PageSpec general = {
        35, u"General",
        {{1030, 42, u"Account name"}, {1031, 43, u"Display name"}, {1032, 44, u"First name"},
         {1034, 45, u"Middle name"}, {1033, 46, u"Last name"}},
        {{1003, NickName, kMaxText}, {1004, FirstName, kMaxText}, {1006, MiddleName, kMaxText},
         {1005, LastName, kMaxText}}};
    static const PageSpec personal = {
        40, u"Personal",
        {{1052, 61, u"Gender"}, {1053, 64, u"Age"}, {1054, 65, u"Home page"}, {1055, 66, u"Birthday"}},
        {{1026, HomePage, kMaxText}}};
    // The 5 is the position of the Personal page in OwnPage's table and has to follow if that
    // table is reordered. Other indexes share the own page's entry, so 3 gives Company.
    return index == 0 ? general : index == 5 ? personal : OwnPage(index);
}

// Gives null until AppendDetailsPages has stored the services; callers must check for it.
CContactList* ContactList()
{
    Services::CServicesManager* services = g_services.load();
    return services ? static_cast<CContactList*>(services->GetClient(ContactListGuid)) : nullptr;
}

CJuxString ContactText(CContactList& list, int contact, const char16_t* key)
{
    // The result of GetString is not looked at: the text starts empty and stays so unless the call
    // fills it.
    CJuxString text;
    list.GetString(contact, CJuxString(key), text);
    return text;
}

// Runs for each contact page; the checks for the controls make it do nothing on pages without
// them.
void LoadContactPersonal(HWND page, CContactList& list, int contact)
{
    if (GetDlgItem(page, kGender)) {
        // The gender is stored as an English word whatever the language and translated only for
        // display. Any other stored text is shown unchanged.
        CJuxString gender = ContactText(list, contact, Gender);
        if (gender == CJuxString(u"Female"))
            gender = JabberTexts::Get(62, u"Female");
        else if (gender == CJuxString(u"Male"))
            gender = JabberTexts::Get(63, u"Male");
        SetDlgItemTextW(page, kGender, gender);
    }
    if (GetDlgItem(page, kAge)) {
        short age = 0;
        bool known = list.GetWord(contact, CJuxString(Age), age);
        // The cast to unsigned short prevents sign extension: a stored 0xFFFF is -1 as a short and
        // would otherwise become 4294967295 instead of 65535.
        if (known)
            SetDlgItemInt(page, kAge, static_cast<UINT>(static_cast<unsigned short>(age)), FALSE);
        else
            SetDlgItemTextW(page, kAge, u"");
    }
    if (GetDlgItem(page, kBirthday)) {
        short year = 0;
        unsigned char month = 0;
        unsigned char day = 0;
        CJuxString text;
        // The chain stops at the first part that is missing or out of range, so CTime gets no zero
        // month or day. The text then stays empty and the field is cleared.
        if (list.GetWord(contact, CJuxString(BirthYear), year) && list.GetByte(contact, CJuxString(BirthMonth), month) &&
            list.GetByte(contact, CJuxString(BirthDay), day) && year >= 1 && year <= 2099 && month >= 1 &&
            month <= 12 && day >= 1 && day <= 31)
            text = CTime::FromLocal(year, month, day).GetShortDateOnlyString();
        SetDlgItemTextW(page, kBirthday, text);
    }
}

// The page procedure receives the window, the direction and the contact but no page index. The
// index is therefore a template argument, and each page has a function of its own.
template <int Index>
DlgPageResult ContactDetailsPageProc(HWND page, int direction, int contact)
{
    const PageSpec& spec = ContactPage(Index);
    CContactList* list = ContactList();
    if (!list)
        return DlgPageResult{};
    if (direction == kDlgPageLoad) {
        for (const Label& label : spec.labels)
            JabberPages::SetLabel(page, label.control, label.textId, label.fallback);
        if (GetDlgItem(page, kAccountName))
            SetDlgItemTextW(page, kAccountName, ContactText(*list, contact, ContactList::Keys::AccountName));
        for (const Field& field : spec.fields)
            SetDlgItemTextW(page, field.control, ContactText(*list, contact, field.key));
        LoadContactPersonal(page, *list, contact);
    } else if (direction == kDlgPageStore && GetDlgItem(page, kNotes)) {
        // The note is the only detail of a contact the user writes.
        list->SetString(contact, CJuxString(Notes), JabberPages::ItemText(page, kNotes, kMaxLong));
    }
    return DlgPageResult{};
}

void LoadGender(HWND page, const JabberSettings& settings)
{
    HWND list = GetDlgItem(page, kGender);
    if (!list)
        return;
    // The list is filled only while it is empty, so loading the page again adds no second set. The
    // positions are 0 for none, 1 for female and 2 for male; StorePersonal relies on them, so the
    // combo box must not sort its entries.
    if (SendMessageW(list, CB_GETCOUNT, 0, 0) == 0) {
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u""));
        for (auto [id, fallback] : {std::pair{62, u"Female"}, std::pair{63, u"Male"}}) {
            CJuxString text = JabberTexts::Get(id, fallback);
            SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetUnits() ? text.GetUnits() : u""));
        }
    }
    CJuxString gender = settings.GetString(Gender, u"");
    if (gender == CJuxString(u"Female"))
        SendMessageW(list, CB_SETCURSEL, 1, 0);
    else if (gender == CJuxString(u"Male"))
        SendMessageW(list, CB_SETCURSEL, 2, 0);
    else if (gender.GetLength() == 0)
        SendMessageW(list, CB_SETCURSEL, 0, 0);
}

void LoadBirthday(HWND page, const JabberSettings& settings)
{
    HWND picker = GetDlgItem(page, kBirthday);
    if (!picker)
        return;
    // Missing parts read as 0, which fails the range check below and leads to a picker without a
    // date.
    int year = settings.GetDword(BirthYear, 0);
    int month = settings.GetByte(BirthMonth, 0);
    int day = settings.GetByte(BirthDay, 0);
    SYSTEMTIME date{};
    if (year >= 1 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= 31) {
        date.wYear = static_cast<WORD>(year);
        date.wMonth = static_cast<WORD>(month);
        date.wDay = static_cast<WORD>(day);
        DateTime_SetSystemtime(picker, GDT_VALID, &date);
    } else {
        // GDT_NONE clears the picker's check box, which works only if the control has the
        // DTS_SHOWNONE style.
        DateTime_SetSystemtime(picker, GDT_NONE, nullptr);
    }
}

void StorePersonal(HWND page, const JabberSettings& settings)
{
    if (HWND list = GetDlgItem(page, kGender)) {
        // Position 0 and no selection at all (CB_ERR) both store an empty gender.
        auto chosen = SendMessageW(list, CB_GETCURSEL, 0, 0);
        settings.SetString(Gender, CJuxString(chosen == 1 ? u"Female" : chosen == 2 ? u"Male" : u""));
    }
    if (HWND picker = GetDlgItem(page, kBirthday)) {
        SYSTEMTIME date{};
        // Without a date all three parts are stored as 0, which LoadBirthday reads back as no
        // date.
        bool none = DateTime_GetSystemtime(picker, &date) != GDT_VALID;
        settings.SetDword(BirthYear, none ? 0 : date.wYear);
        settings.SetByte(BirthMonth, none ? 0 : date.wMonth);
        settings.SetByte(BirthDay, none ? 0 : date.wDay);
    }
}

void Load(const PageSpec& spec, HWND page, const JabberAccount& account)
{
    for (const Label& label : spec.labels)
        JabberPages::SetLabel(page, label.control, label.textId, label.fallback);
    const JabberSettings& settings = account.Settings();
    // The account name is display only here: it is in no field table, so Store does not write it
    // back.
    if (GetDlgItem(page, kAccountName))
        SetDlgItemTextW(page, kAccountName, settings.GetName());
    for (const Field& field : spec.fields)
        SetDlgItemTextW(page, field.control, settings.GetString(field.key, u""));
    LoadGender(page, settings);
    LoadBirthday(page, settings);
}

void Store(const PageSpec& spec, HWND page, JabberAccount& account)
{
    const JabberSettings& settings = account.Settings();
    for (const Field& field : spec.fields)
        settings.SetString(field.key, JabberPages::ItemText(page, field.control, field.limit));
    // Writes nothing on pages without the gender list and the date picker. It must run before the
    // vCard is published, like the fields above.
    StorePersonal(page, settings);
    // The About page is the last: every page has stored its values by now.
    if (GetDlgItem(page, kAbout))
        JabberVCard::PublishVCard(account);
}

template <int Index>
DlgPageResult OwnDetailsPageProc(HWND page, int direction, int accountNumber)
{
    // The lambdas may keep a reference to the entry because OwnPage's table is static. They add
    // the page's entry to the arguments that ExchangeWithAccount passes on.
    const PageSpec& spec = OwnPage(Index);
    return JabberPages::ExchangeWithAccount(
        page, direction, accountNumber, [&spec](HWND p, const JabberAccount& a) { Load(spec, p, a); },
        [&spec](HWND p, JabberAccount& a) { Store(spec, p, a); });
}

// Expands the indexes 0, 1, 2 and so on into one procedure per page, so element i of the array
// handles page i.
template <int... Index>
constexpr std::array<DlgPageExchangeProc, sizeof...(Index)> OwnProcs(std::integer_sequence<int, Index...>)
{
    return {&OwnDetailsPageProc<Index>...};
}

template <int... Index>
constexpr std::array<DlgPageExchangeProc, sizeof...(Index)> ContactProcs(std::integer_sequence<int, Index...>)
{
    return {&ContactDetailsPageProc<Index>...};
}

// Registers the pages with the accounts when the plug-in loads.
struct Registration {
    Registration() { JabberPageHooks::SetDetailsPages(&AppendDetailsPages); }
    // Takes the hook back, so that no pointer to a function of this module is left behind when it
    // is unloaded.
    ~Registration() { JabberPageHooks::SetDetailsPages(nullptr); }
};
Registration g_registration;

}  // namespace

void AppendDetailsPages(JabberAccount& account, int contact, CJuxArray<DlgPageInfo>* pages)
{
    if (!pages)
        return;
    // Contact pages get only a contact number later and have no account to ask, so the services
    // are kept here before any such page can load.
    g_services = account.ServicesManager();
    static const auto own = OwnProcs(std::make_integer_sequence<int, OwnDialogCount>{});
    static const auto contacts = ContactProcs(std::make_integer_sequence<int, OwnDialogCount>{});
    for (int i = 0; i < OwnDialogCount; ++i) {
        // Contact 0 stands for the account itself. Table entry, dialog id and procedure must all
        // be chosen by the same test and index, since they have to describe the same page.
        const PageSpec& spec = contact ? ContactPage(i) : OwnPage(i);
        DlgPageInfo info;
        info.title = JabberTexts::Get(spec.titleId, spec.title);
        info.module = JabberPages::ModuleInstance();
        info.dialogId = (contact ? kFirstContactDialog : FirstOwnDialog) + i;
        info.exchange = contact ? contacts[static_cast<size_t>(i)] : own[static_cast<size_t>(i)];
        info.command = &DlgPageNoCommand;
        pages->Append(info);
    }
    // Offline, the pages are still added and show what is stored; only asking the server for a
    // fresh vCard needs the connection.
    if (!account.IsOnline())
        return;
    if (contact)
        JabberVCard::RequestContactVCard(account, contact);
    else
        JabberVCard::RequestOwnVCard(account);
}

}  // namespace DetailsPages
