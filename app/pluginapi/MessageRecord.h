// One message between the user and a contact, as it travels with
// "Send message", "Message sent" and "Message received".
#pragma once

#include "CJuxString.h"
#include "CTime.h"

struct MessageRecord {
    int contact = 0;    // contact id
    int messageId = 0;  // 0 for incoming; the delivery-report number for outgoing
    // 0 ordinary, 1 kept offline by the server, 2 service text, 3 the user
    // answered the request shown with image: its unread notice is read
    int kind = 0;
    static constexpr int KindAnswered = 3;
    int image = -1;     // image index, -1 for the kind's default
    CTime time;
    CJuxString text;
    CJuxString secondText;  // title of a service text

    MessageRecord() = default;
    MessageRecord(const MessageRecord& other) = default;
    MessageRecord& operator=(const MessageRecord& other) = default;
};
