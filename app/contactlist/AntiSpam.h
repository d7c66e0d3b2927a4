// The anti-spam options and check of the program's one contact-list service,
// as the preferences page and the service use them. Without a service the
// check lets everything through and the options read as their defaults.
#pragma once

#include "CJuxString.h"
#include "MessageRecord.h"

// 1 when the message may be delivered, 0 when it is dropped.
int AntiSpamCheck(int contact, const MessageRecord& message);
bool IsAntiSpamEnabled();
void SetAntiSpamEnabled(bool enabled);
// which: 0 question, 1 answer, 2 confirmation.
CJuxString GetAntiSpamText(int which);
void SetAntiSpamText(int which, const CJuxString& text);
void SendAntiSpamText(int which, int contact);
