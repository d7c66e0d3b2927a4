#include "JabberAccounts.h"

#include <map>
#include <mutex>

#include "JabberAccount.h"

namespace {

std::mutex g_lock;

std::map<unsigned, std::unique_ptr<JabberAccount>>& Map()
{
    static std::map<unsigned, std::unique_ptr<JabberAccount>> accounts;
    return accounts;
}

}  // namespace

namespace JabberAccounts {

void Insert(unsigned handle, std::unique_ptr<JabberAccount> account)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Map()[handle] = std::move(account);
}

std::unique_ptr<JabberAccount> Take(unsigned handle)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Map().find(handle);
    if (it == Map().end())
        return nullptr;
    std::unique_ptr<JabberAccount> account = std::move(it->second);
    Map().erase(it);
    return account;
}

bool IsEmpty()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return Map().empty();
}

}  // namespace JabberAccounts

JabberAccount* FindAccountByKey(int accountNumber)
{
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto& [handle, account] : Map()) {
        if (account->AccountNumber() == accountNumber)
            return account.get();
    }
    return nullptr;
}
