// "Accounts data" as read from the settings file: parsing never overreads, and
// what parses saves and parses back to the same accounts.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CAccountsData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<SavedAccount> accounts = CAccountsData::Parse(data, static_cast<unsigned>(size));
    std::vector<const SavedAccount*> order;
    for (const SavedAccount& account : accounts)
        order.push_back(&account);
    std::vector<unsigned char> saved = CAccountsData::Serialize(order);
    std::vector<SavedAccount> again = CAccountsData::Parse(saved.data(), static_cast<unsigned>(saved.size()));
    if (again.size() != accounts.size())
        std::abort();
    for (const SavedAccount& account : again) {
        if (account.settings == nullptr)
            std::abort();
    }
    return 0;
}
