/*
 * Keeps a small state machine per sender, where the state is simply the list that holds the
 * contact's id: m_asked, m_passed, m_failed or none. Check moves the id between the lists under
 * m_lock, notes which text is due, and has SendText post it once the lock is free. The switch and
 * the texts are read from the settings service at each use, so a change takes effect with the next
 * message.
 */
#include "CAntiSpamBot.h"

#include "CProtocolsManager.h"
#include "CServicesManager.h"
#include "CSettingsManager.h"
#include "ServiceGuids.h"

namespace {

const char16_t* const kEnableKey = u"Anti-spam Enable";
const char16_t* const kTextKeys[] = {u"Anti-spam Question", u"Anti-spam Answer", u"Anti-spam Confirm"};
const char16_t* const kBuiltInTexts[] = {
    u"Hello! This user is protected by an anti-spam control. To be able to chat, please give the right "
    u"answer to one simple question: which tropical fruit is called the king of fruits? Please answer in "
    u"English. Thank you!",
    u"Mango",
    u"Thank you. Now you can send messages directly to my contact list.",
};

bool IsTextNumber(int which)
{
    return which >= CAntiSpamBot::Question && which <= CAntiSpamBot::Confirmation;
}

}  // namespace

CAntiSpamBot::CAntiSpamBot(Services::CServicesManager* services, std::function<unsigned(int contact)> accountOf)
    : m_services(services), m_accountOf(std::move(accountOf))
{
}

CSettingsManager* CAntiSpamBot::Settings() const
{
    return static_cast<CSettingsManager*>(m_services->GetClient(SettingsServiceGuid));
}

int CAntiSpamBot::Check(int contact, const MessageRecord& message)
{
    // With no settings service or no stored switch IsEnabled gives false, so the message passes
    // and the lists stay untouched.
    if (!IsEnabled())
        return 1;
    int reply = -1;
    {
        CJuxLock lock(m_lock);
        // Nothing takes an id out of m_failed except the cap in AppendCapped, so a failed sender
        // sees the question again only after 1000 newer failures.
        if (IndexOf(m_failed, contact) >= 0)
            return 0;
        if (IndexOf(m_passed, contact) >= 0) {
            // The pass is used up here. The id is now in no list, so a further message to Check
            // would bring the question again.
            RemoveFrom(m_passed, contact);
            return 1;
        }
        if (IndexOf(m_asked, contact) >= 0) {
            RemoveFrom(m_asked, contact);
            if (SameIgnoringCase(message.text, GetText(Answer))) {
                AppendCapped(m_passed, contact);
                reply = Confirmation;
            } else {
                // The reply stays -1, so a wrong answer gets no text back.
                AppendCapped(m_failed, contact);
            }
        } else {
            AppendCapped(m_asked, contact);
            reply = Question;
        }
    }
    // Sent after the lock is released: SendText calls m_accountOf, which for CContactList takes
    // the list's own lock, and this keeps the two from nesting.
    if (reply >= 0)
        SendText(reply, contact);
    return 0;
}

bool CAntiSpamBot::IsEnabled()
{
    CSettingsManager* settings = Settings();
    char value = 0;
    return settings && settings->ReadByte(GuiGuid, CJuxString(kEnableKey), &value) && value != 0;
}

void CAntiSpamBot::SetEnabled(bool enabled)
{
    CJuxLock lock(m_lock);
    char value = enabled ? 1 : 0;
    if (CSettingsManager* settings = Settings())
        settings->WriteByte(GuiGuid, CJuxString(kEnableKey), &value);
}

CJuxString CAntiSpamBot::GetText(int which)
{
    if (!IsTextNumber(which))
        return CJuxString();
    CJuxString text;
    CSettingsManager* settings = Settings();
    if (settings && settings->ReadString(GuiGuid, CJuxString(kTextKeys[which]), text))
        return text;
    return CJuxString(kBuiltInTexts[which]);
}

void CAntiSpamBot::SetText(int which, const CJuxString& text)
{
    if (!IsTextNumber(which))
        return;
    CJuxLock lock(m_lock);
    CSettingsManager* settings = Settings();
    if (!settings)
        return;
    // Check compares replies under the same lock, so none is judged between the clearing and the
    // write. Setting the answer already in force returns early and leaves the asked contacts
    // waiting.
    if (which == Answer) {
        if (!(text != GetText(Answer)))
            return;
        m_asked.RemoveAll();
    }
    settings->WriteString(GuiGuid, CJuxString(kTextKeys[which]), text);
}

void CAntiSpamBot::SendText(int which, int contact)
{
    MessageRecord message;
    message.contact = contact;
    message.messageId = 0;
    message.kind = 0;
    message.image = 0;
    message.time = CTime();
    message.text = GetText(which);
    unsigned account = m_accountOf ? m_accountOf(contact) : 0;
    auto* protocols = static_cast<CProtocolsManager*>(m_services->GetClient(ProtocolsGuid));
    // A posted request: the account sends it as an ordinary message later,
    // and being silent it shows neither in the chat nor in the history.
    if (protocols && account != 0)
        protocols->SendMessage(static_cast<int>(account), message, true);
}

int CAntiSpamBot::IndexOf(const CJuxArray<int>& list, int contact)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (list[i] == contact)
            return i;
    }
    return -1;
}

void CAntiSpamBot::RemoveFrom(CJuxArray<int>& list, int contact)
{
    int index = IndexOf(list, contact);
    if (index >= 0)
        list.Remove(index);
}

void CAntiSpamBot::AppendCapped(CJuxArray<int>& list, int contact)
{
    // With 1000 entries this removes 1000 - 1000 + 1 = 1 from the front, so the append brings the
    // list back to 1000.
    if (list.Count() >= MaxListed)
        list.Remove(0, list.Count() - MaxListed + 1);
    list.Append(contact);
}

// Both strings are taken by value, so lowering the case changes only the copies.
bool CAntiSpamBot::SameIgnoringCase(CJuxString a, CJuxString b)
{
    a.ToLower();
    b.ToLower();
    return a == b;
}
