#include "JabberVCard.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "CContactList.h"
#include "ContactListEvents.h"
#include "JabberAccount.h"
#include "JabberAccounts.h"
#include "CServicesManager.h"
#include "JabberTexts.h"
#include "ServiceGuids.h"
#include "XmlNode.h"

namespace JabberVCard {

namespace {

// A request for the own vCard replaces a pending one, and so does a
// publication.
constexpr int kOwnRequestKey = 4;
constexpr int kPublishKey = 5;

// Per account: the server's vCard of its JID, as its last answer gave it or
// as a publication the server confirmed made it; the JID whose own vCard was
// asked for and has not answered yet; the details as they were when it was
// asked for (what the pages showed); and whether the user stored the details
// meanwhile (what was changed is published over the answer when it comes).
struct OwnVCard {
    std::u16string jid;
    std::unique_ptr<XmlNode> vcard;
    std::u16string awaited;
    VCardValues shown;
    bool storedMeanwhile = false;
};

std::mutex g_lock;
std::map<int, OwnVCard>& Accounts()
{
    static std::map<int, OwnVCard> accounts;
    return accounts;
}

void Keep(int accountNumber, const std::u16string& jid, std::unique_ptr<XmlNode> vcard)
{
    std::lock_guard<std::mutex> lock(g_lock);
    OwnVCard& own = Accounts()[accountNumber];
    own.jid = jid;
    own.vcard = std::move(vcard);
}

// Takes the answer to the request for the JID's vCard: the copy (null after
// an error) replaces the one in hand, and the wait ends. When the user stored
// the details meanwhile, the details as they were before.
std::optional<VCardValues> TakeAnswer(int accountNumber, const std::u16string& jid, std::unique_ptr<XmlNode> vcard)
{
    std::lock_guard<std::mutex> lock(g_lock);
    OwnVCard& own = Accounts()[accountNumber];
    own.jid = jid;
    own.vcard = std::move(vcard);
    if (own.awaited != jid)
        return std::nullopt;
    own.awaited.clear();
    if (!std::exchange(own.storedMeanwhile, false))
        return std::nullopt;
    return std::move(own.shown);
}

// The condition an error answer names ("not-allowed", ...), or empty.
std::u16string ErrorCondition(const XmlNode& answer)
{
    const XmlNode* error = answer.FindFirstChild("error");
    const XmlNode* condition = error ? error->FirstChild() : nullptr;
    if (!condition)
        return std::u16string();
    std::string_view name = condition->Name();
    return std::u16string(name.begin(), name.end());
}

void WarnNotPublished(int accountNumber, const std::u16string& detail)
{
    if (std::shared_ptr<JabberAccount> account = FindAccountByKey(accountNumber))
        account->Warn(JabberTexts::WarningDetailsNotPublished, u"Your details could not be published on the server",
                      detail);
}

// Sends the vCard as the own details (on the account's queue thread); the
// copy becomes it once the server confirms, a refusal is told to the user.
void SendPublication(JabberAccount& account, const std::u16string& jid, const XmlNode& vcard)
{
    const int number = account.AccountNumber();
    std::shared_ptr<XmlNode> published = CloneXml(vcard);
    auto iq = MakeIq("set", static_cast<const char16_t*>(nullptr), static_cast<const char16_t*>(nullptr));
    iq->AddChild(CloneXml(vcard));
    account.SendTrackedIq(std::move(iq), kPublishKey, nullptr, [number, jid, published](XmlNode* answer) {
        if (answer->AttributeIs("type", u"result"))
            Keep(number, jid, CloneXml(*published));
        else
            WarnNotPublished(number, ErrorCondition(*answer));
    });
}

std::unique_ptr<XmlNode> VCardRequest(const std::u16string& jid)
{
    auto iq = MakeIq("get", static_cast<const char16_t*>(nullptr), jid.c_str());
    XmlNode* vcard = iq->NewChild("vCard");
    vcard->AddAttribute("xmlns", u"vcard-temp");
    vcard->AddAttribute("prodid", u"-//HandGen//NONSGML vGen v1.0//EN");
    vcard->AddAttribute("version", u"2.0");
    return iq;
}

CContactList* ContactListOf(const JabberAccount& account)
{
    Services::CServicesManager* services = account.ServicesManager();
    return services ? static_cast<CContactList*>(services->GetClient(ContactListGuid)) : nullptr;
}

std::u16string Units(const CJuxString& text)
{
    return std::u16string(text.GetUnits() ? text.GetUnits() : u"", static_cast<size_t>(text.GetLength()));
}

}  // namespace

VCardValues OwnValues(const JabberSettings& settings)
{
    VCardValues values;
    for (int i = 0; i < VCardKeys::VCardTextCount; ++i) {
        CJuxString text = settings.GetString(VCardKeys::VCardTexts[i], u"");
        if (text.GetLength() > 0)
            values.texts[VCardKeys::VCardTexts[i]] = std::u16string(text.GetUnits(), static_cast<size_t>(text.GetLength()));
    }
    values.birthYear = settings.GetDword(VCardKeys::BirthYear, 0);
    values.birthMonth = settings.GetByte(VCardKeys::BirthMonth, 0);
    values.birthDay = settings.GetByte(VCardKeys::BirthDay, 0);
    return values;
}

void StoreOwnValues(const JabberSettings& settings, const VCardValues& values)
{
    for (int i = 0; i < VCardKeys::ClearedTextCount; ++i)
        settings.SetString(VCardKeys::ClearedTexts[i], CJuxString());
    settings.SetDword(VCardKeys::BirthYear, 0);
    settings.SetByte(VCardKeys::BirthMonth, 0);
    settings.SetByte(VCardKeys::BirthDay, 0);
    settings.SetByte(VCardKeys::Age, 0);
    for (const auto& [key, text] : values.texts)
        settings.SetString(key.c_str(), CJuxString(text.c_str()));
    if (values.HasBirthday()) {
        settings.SetDword(VCardKeys::BirthYear, values.birthYear);
        settings.SetByte(VCardKeys::BirthMonth, values.birthMonth);
        settings.SetByte(VCardKeys::BirthDay, values.birthDay);
    }
}

void RequestOwnVCard(JabberAccount& account)
{
    CJuxString own = account.Settings().GetOwnJid();
    if (own.GetLength() == 0)
        return;
    std::u16string jid = Units(own);
    auto iq = VCardRequest(jid);
    int number = account.AccountNumber();
    VCardValues shown = OwnValues(account.Settings());
    {
        // Only the answer to this request may be published over; details
        // stored while an earlier one was awaited wait for this one.
        std::lock_guard<std::mutex> lock(g_lock);
        OwnVCard& state = Accounts()[number];
        state.vcard.reset();
        if (state.awaited != jid)
            state.storedMeanwhile = false;
        if (!state.storedMeanwhile)
            state.shown = std::move(shown);
        state.awaited = jid;
    }
    account.SendTrackedIq(std::move(iq), kOwnRequestKey, jid.c_str(),
                          [number, jid](XmlNode* answer) { OnOwnVCardResult(number, jid, answer); });
}

void OnOwnVCardResult(int accountNumber, const std::u16string& jid, XmlNode* answer)
{
    std::shared_ptr<JabberAccount> account = FindAccountByKey(accountNumber);
    if (!account || !answer)
        return;
    // An error answer (or none) leaves the stored details as they were, and
    // nothing to publish over.
    if (!answer->AttributeIs("type", u"result")) {
        if (TakeAnswer(accountNumber, jid, nullptr))
            WarnNotPublished(accountNumber, ErrorCondition(*answer));
        return;
    }
    XmlNode empty("vCard");
    const XmlNode* vcard = answer->FindFirstChild("vCard");
    if (!vcard)
        vcard = &empty;
    const std::optional<VCardValues> shown = TakeAnswer(accountNumber, jid, CloneXml(*vcard));
    const JabberSettings& settings = account->Settings();
    const VCardValues typed = OwnValues(settings);
    const VCardValues server = VCardValues::FromVCard(*vcard);
    // What the user changed while the answer was awaited goes over it; the
    // rest of the server's vCard stays.
    const bool changed = shown && Units(settings.GetOwnJid()) == jid;
    const VCardValues values = changed ? server.WithChanges(*shown, typed) : server;
    StoreOwnValues(settings, values);
    if (changed && !values.SameVCard(server))
        SendPublication(*account, jid, *values.ToVCard(vcard));
    account->PostDetailsReceived(0);
}

void RequestContactVCard(JabberAccount& account, int contact)
{
    CContactList* list = ContactListOf(account);
    CJuxString name;
    if (!list || !list->GetString(contact, CJuxString(ContactList::Keys::AccountName), name) || name.GetLength() == 0)
        return;
    std::u16string jid = Units(name);
    int number = account.AccountNumber();
    account.SendTrackedIq(VCardRequest(jid), 0, jid.c_str(), [number, contact](XmlNode* answer) {
        OnContactVCardResult(number, contact, answer);
    });
}

void OnContactVCardResult(int accountNumber, int contact, XmlNode* answer)
{
    std::shared_ptr<JabberAccount> account = FindAccountByKey(accountNumber);
    CContactList* list = account ? ContactListOf(*account) : nullptr;
    if (!list || !answer || !answer->AttributeIs("type", u"result"))
        return;
    // The contact may have gone, or moved to another account, meanwhile.
    if (static_cast<int>(list->GetContactAccount(contact)) != accountNumber)
        return;
    XmlNode empty("vCard");
    const XmlNode* vcard = answer->FindFirstChild("vCard");
    VCardValues values = VCardValues::FromVCard(vcard ? *vcard : empty);
    for (int i = 0; i < VCardKeys::ClearedTextCount; ++i)
        list->SetString(contact, CJuxString(VCardKeys::ClearedTexts[i]), CJuxString());
    short year = values.HasBirthday() ? static_cast<short>(values.birthYear) : 0;
    unsigned char month = values.HasBirthday() ? static_cast<unsigned char>(values.birthMonth) : 0;
    unsigned char day = values.HasBirthday() ? static_cast<unsigned char>(values.birthDay) : 0;
    unsigned char none = 0;
    list->SetWord(contact, CJuxString(VCardKeys::BirthYear), year);
    list->SetByte(contact, CJuxString(VCardKeys::BirthMonth), month);
    list->SetByte(contact, CJuxString(VCardKeys::BirthDay), day);
    list->SetByte(contact, CJuxString(VCardKeys::Age), none);
    for (const auto& [key, text] : values.texts)
        list->SetString(contact, CJuxString(key.c_str()), CJuxString(text.c_str()));
    account->PostDetailsReceived(contact);
}

bool PublishVCard(JabberAccount& account)
{
    if (!account.IsOnline())
        return false;
    VCardValues values = OwnValues(account.Settings());
    const std::u16string jid = Units(account.Settings().GetOwnJid());
    const int number = account.AccountNumber();
    std::shared_ptr<XmlNode> vcard;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        OwnVCard& own = Accounts()[number];
        if (jid.empty())
            return false;
        // The server's vCard is on its way: the details go over it.
        if (!own.vcard && own.awaited == jid) {
            own.storedMeanwhile = true;
            return false;
        }
        // Without a fresh copy of this JID's vCard a publication could drop
        // or overwrite what the server holds.
        if (!own.vcard || own.jid != jid)
            return false;
        if (values.SameVCard(VCardValues::FromVCard(*own.vcard)))
            return false;
        vcard = values.ToVCard(own.vcard.get());
    }
    // The copy changes only once the server confirms; a refused
    // publication leaves it, so the next store tries again.
    account.PostTask([number, jid, vcard] {
        std::shared_ptr<JabberAccount> live = FindAccountByKey(number);
        if (live && live->IsOnline())
            SendPublication(*live, jid, *vcard);
    });
    return true;
}

}  // namespace JabberVCard
