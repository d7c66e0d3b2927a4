/*
 * Keeps the waiting notifications in one sequence, ordered by class and oldest first within a
 * class, and owns the records in it. A stored position marks where each class after the urgent one
 * begins, and an index by contact finds records without a walk, so insertions and erasures have to
 * keep both in step. TakeFirst hands ownership to the caller, who deletes the record or gives it
 * back through Push or PushFrontReminder. Nothing here locks: threads that share a queue have to
 * guard it.
 */
#include "CNotificationQueue.h"

CNotificationQueue::CNotificationQueue()
    : m_firstStatus(m_records.end()), m_firstMessage(m_records.end()), m_firstReminder(m_records.end())
{
}

CNotificationQueue::~CNotificationQueue()
{
    for (NotificationRecord* record : m_records)
        delete record;
}

CNotificationQueue::Position& CNotificationQueue::FirstOf(int queueClass)
{
    if (queueClass == ClassStatus)
        return m_firstStatus;
    if (queueClass == ClassMessage)
        return m_firstMessage;
    return m_firstReminder;
}

CNotificationQueue::Position CNotificationQueue::FirstFrom(int queueClass)
{
    // An empty class has end() as its mark and is passed over. With only reminders waiting, a new
    // status asks from class 2 and lands before the first reminder, found at class 3.
    for (int c = queueClass < ClassStatus ? ClassStatus : queueClass; c <= ClassReminder; ++c) {
        if (FirstOf(c) != m_records.end())
            return FirstOf(c);
    }
    return m_records.end();
}

void CNotificationQueue::Push(NotificationRecord* record)
{
    const int c = record->queueClass;
    const Position at = c == ClassReminder ? m_records.end() : FirstFrom(c + 1);
    const Position inserted = m_records.insert(at, record);
    if (c != ClassUrgent && FirstOf(c) == m_records.end())
        FirstOf(c) = inserted;
    Index(inserted);
}

void CNotificationQueue::Index(Position at)
{
    m_byContact.emplace((*at)->contact, at);
    if ((*at)->queueClass == ClassStatus)
        ++m_statusCount;
}

void CNotificationQueue::PushFrontReminder(NotificationRecord* record)
{
    record->queueClass = ClassReminder;
    m_firstReminder = m_records.insert(m_firstReminder, record);
    Index(m_firstReminder);
}

NotificationRecord* CNotificationQueue::TakeFirst()
{
    if (m_records.empty())
        return nullptr;
    NotificationRecord* record = m_records.front();
    Erase(m_records.begin());
    return record;
}

// Unlinks the record without deleting it. The index entry goes first, while the position can still
// be read.
void CNotificationQueue::Erase(Position at)
{
    const int c = (*at)->queueClass;
    auto [from, to] = m_byContact.equal_range((*at)->contact);
    // A contact may have several records, so the entry is matched by position.
    for (auto it = from; it != to; ++it) {
        if (it->second == at) {
            m_byContact.erase(it);
            break;
        }
    }
    if (c == ClassStatus)
        --m_statusCount;
    const bool wasFirst = c != ClassUrgent && FirstOf(c) == at;
    const Position next = m_records.erase(at);
    // The mark moves on only to a record of the same class. With status, status, message, erasing
    // the first makes the second the mark; erasing that one too leaves end().
    if (wasFirst)
        FirstOf(c) = next != m_records.end() && (*next)->queueClass == c ? next : m_records.end();
}

int CNotificationQueue::RemoveContact(int contact)
{
    // Collected first, because Erase removes entries from the index range being walked.
    std::vector<Position> found;
    auto [from, to] = m_byContact.equal_range(contact);
    for (auto it = from; it != to; ++it)
        found.push_back(it->second);
    for (Position at : found) {
        NotificationRecord* record = *at;
        Erase(at);
        delete record;
    }
    return static_cast<int>(found.size());
}

NotificationRecord* CNotificationQueue::Find(int contact, int queueClass)
{
    auto [from, to] = m_byContact.equal_range(contact);
    for (auto it = from; it != to; ++it) {
        if ((*it->second)->queueClass == queueClass)
            return *it->second;
    }
    return nullptr;
}

void CNotificationQueue::DropOldestStatus()
{
    if (m_firstStatus == m_records.end())
        return;
    NotificationRecord* record = *m_firstStatus;
    Erase(m_firstStatus);
    delete record;
}

std::vector<const NotificationRecord*> CNotificationQueue::Snapshot() const
{
    return std::vector<const NotificationRecord*>(m_records.begin(), m_records.end());
}
