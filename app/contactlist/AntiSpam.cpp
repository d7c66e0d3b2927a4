/*
 * Forwards each call to the bot of the one contact-list service. Instance() is read once per call,
 * and the same pointer is tested and then used. It is null until the service's constructor reaches
 * its last step and again from the start of its destructor; the fallbacks apply then.
 */
#include "AntiSpam.h"

#include "CAntiSpamBot.h"
#include "CContactList.h"

int AntiSpamCheck(int contact, const MessageRecord& message)
{
    CContactList* list = CContactList::Instance();
    return list ? list->AntiSpam().Check(contact, message) : 1;
}

bool IsAntiSpamEnabled()
{
    CContactList* list = CContactList::Instance();
    return list && list->AntiSpam().IsEnabled();
}

void SetAntiSpamEnabled(bool enabled)
{
    if (CContactList* list = CContactList::Instance())
        list->AntiSpam().SetEnabled(enabled);
}

CJuxString GetAntiSpamText(int which)
{
    CContactList* list = CContactList::Instance();
    return list ? list->AntiSpam().GetText(which) : CJuxString();
}

void SetAntiSpamText(int which, const CJuxString& text)
{
    if (CContactList* list = CContactList::Instance())
        list->AntiSpam().SetText(which, text);
}

void SendAntiSpamText(int which, int contact)
{
    if (CContactList* list = CContactList::Instance())
        list->AntiSpam().SendText(which, contact);
}
