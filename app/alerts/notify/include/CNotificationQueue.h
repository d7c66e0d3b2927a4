// The notification queue: records in priority order, first come first served
// inside each class, with the first status, message and reminder record kept
// so that an insertion costs no search. Not locked: the manager holds its
// lock around every call.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

#include "NotificationRecord.h"

class CNotificationQueue {
public:
    CNotificationQueue();
    ~CNotificationQueue();
    CNotificationQueue(const CNotificationQueue&) = delete;
    CNotificationQueue& operator=(const CNotificationQueue&) = delete;

    // Takes the record; it goes to the end of its class (a reminder to the end
    // of the queue, as a timed-out message does).
    void Push(NotificationRecord* record);
    // A reminder that stepped aside: back in front of the other reminders.
    void PushFrontReminder(NotificationRecord* record);
    // The first record, taken out; null when the queue is empty.
    NotificationRecord* TakeFirst();
    // Deletes every record of the contact; how many went.
    int RemoveContact(int contact);
    // The contact's record of the class still waiting, or null.
    NotificationRecord* Find(int contact, int queueClass);
    NotificationRecord* FindStatus(int contact) { return Find(contact, ClassStatus); }
    size_t StatusCount() const { return m_statusCount; }
    // Deletes the status record that waited longest.
    void DropOldestStatus();

    int Count() const { return static_cast<int>(m_records.size()); }
    std::vector<const NotificationRecord*> Snapshot() const;

private:
    using Position = std::list<NotificationRecord*>::iterator;

    Position& FirstOf(int queueClass);
    // The first record of this class or of any later one; end() when none.
    Position FirstFrom(int queueClass);
    // Erases `at`, moving the class position that named it.
    void Erase(Position at);
    void Index(Position at);

    // Records by contact, so that a contact's records are found without a
    // walk over a long queue.
    std::unordered_multimap<int, Position> m_byContact;
    size_t m_statusCount = 0;

    std::list<NotificationRecord*> m_records;
    Position m_firstStatus;
    Position m_firstMessage;
    Position m_firstReminder;
};
