// One queued notification. Owned by the queue, then by the worker while it
// is shown.
#pragma once

#include "CJuxString.h"

enum NotificationKind {
    NotificationWarning = 0,
    NotificationStatus = 1,  // also information
    NotificationMessage = 2,
    NotificationReminder = 3,  // a message notification that timed out
};

// Where a record stands in the queue: warnings and information first, then
// status notifications, then messages, then reminders.
enum NotificationClass {
    ClassUrgent = 0,
    ClassStatus = 1,
    ClassMessage = 2,
    ClassReminder = 3,
};

struct NotificationRecord {
    int eventId = 0;  // the caller's (pending-event id for messages)
    int kind = NotificationWarning;
    int contact = 0;
    int image = 0;
    CJuxString title;
    CJuxString html;
    int queueClass = ClassUrgent;
};
