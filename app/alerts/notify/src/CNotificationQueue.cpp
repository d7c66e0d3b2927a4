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
}

void CNotificationQueue::PushFrontReminder(NotificationRecord* record)
{
    record->queueClass = ClassReminder;
    m_firstReminder = m_records.insert(m_firstReminder, record);
}

NotificationRecord* CNotificationQueue::TakeFirst()
{
    if (m_records.empty())
        return nullptr;
    NotificationRecord* record = m_records.front();
    Erase(m_records.begin());
    return record;
}

void CNotificationQueue::Erase(Position at)
{
    const int c = (*at)->queueClass;
    const bool wasFirst = c != ClassUrgent && FirstOf(c) == at;
    const Position next = m_records.erase(at);
    if (wasFirst)
        FirstOf(c) = next != m_records.end() && (*next)->queueClass == c ? next : m_records.end();
}

int CNotificationQueue::RemoveContact(int contact)
{
    int removed = 0;
    for (Position it = m_records.begin(); it != m_records.end();) {
        Position here = it++;
        if ((*here)->contact == contact) {
            NotificationRecord* record = *here;
            Erase(here);
            delete record;
            ++removed;
        }
    }
    return removed;
}

std::vector<const NotificationRecord*> CNotificationQueue::Snapshot() const
{
    return std::vector<const NotificationRecord*>(m_records.begin(), m_records.end());
}
