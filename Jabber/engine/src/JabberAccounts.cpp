/*
 * Holds the program's accounts by handle in one map, built on first use; Insert takes over an
 * account's ownership, Take hands it back, and FindAccountByKey searches by account number, which
 * is not the handle.
 */
#include "JabberAccounts.h"

#include "CLendingMap.h"
#include "JabberAccount.h"

namespace {

CLendingMap<unsigned, JabberAccount>& Map()
{
    static CLendingMap<unsigned, JabberAccount> accounts;
    return accounts;
}

}  // namespace

namespace JabberAccounts {

void Insert(unsigned handle, std::unique_ptr<JabberAccount> account)
{
    Map().Insert(handle, std::move(account));
}

std::unique_ptr<JabberAccount> Take(unsigned handle)
{
    return Map().Take(handle);
}

bool IsEmpty()
{
    return Map().IsEmpty();
}

}  // namespace JabberAccounts

std::shared_ptr<JabberAccount> FindAccountByKey(int accountNumber)
{
    return Map().FindIf([accountNumber](const JabberAccount& account) { return account.AccountNumber() == accountNumber; });
}
