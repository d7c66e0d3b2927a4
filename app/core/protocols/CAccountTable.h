// The accounts by number, ascending (creation order), with their settings
// bags; everything here runs under the accounts lock, which is never held
// while an account is waited for.
#pragma once

#include <map>
#include <vector>

#include "AccountRecord.h"
#include "CJuxCriticalSection.h"

struct AccountHandle {
    int number = 0;
    unsigned handle = 0;
};

class CAccountTable {
public:
    static constexpr int FirstNumber = 0x10000001;

    // Takes the next account number; Unreserve gives it back when the account
    // could not be made and no later number was taken meanwhile.
    int Reserve();
    void Unreserve(int number);
    void Insert(int number, AccountRecord record);

    int Count();
    int NumberAt(int index);
    bool GetHandle(int number, unsigned* handle);
    bool GetProtocol(int number, JUX_GUID* protocol);
    std::vector<AccountHandle> Snapshot();

    // Removes the account and hands its record over; false when unknown.
    bool Extract(int number, AccountRecord* record);
    // The first account, not removed; false when the table is empty.
    bool PeekFirst(int* number, unsigned* handle);

    // Runs f on the account's settings under the lock; false for an unknown account.
    template <class F>
    bool WithSettings(int number, F&& f)
    {
        CJuxLock lock(m_lock);
        auto it = m_accounts.find(number);
        if (it == m_accounts.end() || !it->second.settings)
            return false;
        f(*it->second.settings);
        return true;
    }

    // Runs f over every record in number order under the lock.
    template <class F>
    void ForEach(F&& f)
    {
        CJuxLock lock(m_lock);
        for (auto& [number, record] : m_accounts)
            f(number, record);
    }

    CJuxCriticalSection& Lock() { return m_lock; }

private:
    CJuxCriticalSection m_lock;
    std::map<int, AccountRecord> m_accounts;
    int m_next = FirstNumber;
};
