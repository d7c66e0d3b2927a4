/*
 * Keeps the account records in a map ordered by number and deals out the numbers. Each method here
 * takes the lock itself and hands out copies or moved records, not pointers into the map, so a
 * result can be used after the lock is released, though the account may be gone by then.
 */
#include "CAccountTable.h"

int CAccountTable::Reserve()
{
    CJuxLock lock(m_lock);
    return m_next++;
}

void CAccountTable::Unreserve(int number)
{
    CJuxLock lock(m_lock);
    // Just the latest number can go back: with 5 and 6 taken, giving back 5 changes nothing, as 6
    // would otherwise be dealt out twice.
    if (m_next == number + 1)
        m_next = number;
}

void CAccountTable::Insert(int number, AccountRecord record)
{
    CJuxLock lock(m_lock);
    m_accounts[number] = std::move(record);
}

int CAccountTable::Count()
{
    CJuxLock lock(m_lock);
    return static_cast<int>(m_accounts.size());
}

int CAccountTable::NumberAt(int index)
{
    CJuxLock lock(m_lock);
    // 0 can stand for "no such account" because numbering starts at FirstNumber.
    if (index < 0 || index >= static_cast<int>(m_accounts.size()))
        return 0;
    auto it = m_accounts.begin();
    std::advance(it, index);
    return it->first;
}

bool CAccountTable::GetHandle(int number, unsigned* handle)
{
    CJuxLock lock(m_lock);
    auto it = m_accounts.find(number);
    if (it == m_accounts.end())
        return false;
    *handle = it->second.handle;
    return true;
}

bool CAccountTable::GetProtocol(int number, JUX_GUID* protocol)
{
    CJuxLock lock(m_lock);
    auto it = m_accounts.find(number);
    if (it == m_accounts.end())
        return false;
    *protocol = it->second.protocol;
    return true;
}

std::vector<AccountHandle> CAccountTable::Snapshot()
{
    CJuxLock lock(m_lock);
    std::vector<AccountHandle> accounts;
    accounts.reserve(m_accounts.size());
    for (const auto& [number, record] : m_accounts)
        accounts.push_back({number, record.handle});
    return accounts;
}

// The caller becomes the owner of the settings and the library reference. Finding and erasing
// share one lock, so of two callers with the same number one gets the record.
bool CAccountTable::Extract(int number, AccountRecord* record)
{
    CJuxLock lock(m_lock);
    auto it = m_accounts.find(number);
    if (it == m_accounts.end())
        return false;
    *record = std::move(it->second);
    m_accounts.erase(it);
    return true;
}

bool CAccountTable::PeekFirst(int* number, unsigned* handle)
{
    CJuxLock lock(m_lock);
    if (m_accounts.empty())
        return false;
    *number = m_accounts.begin()->first;
    *handle = m_accounts.begin()->second.handle;
    return true;
}
