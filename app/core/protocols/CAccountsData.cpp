/*
 * Turns accounts into the bytes of one stored value and back. Serialize writes each settings bag
 * to bytes, puts these as items into an outer bag and serializes that. Items undoes the outer
 * layer alone, and Parse goes on to rebuild the inner bags through StoredAccount.
 */
#include "CAccountsData.h"

#include <string>

#include "CPropertyItem.h"

JUX_GUID StoredAccount::Protocol() const
{
    JUX_GUID protocol{};
    // The name still has its ordinal behind the GUID text, so this relies on SetString reading
    // just the GUID.
    protocol.SetString(name);
    return protocol;
}

std::unique_ptr<CPropertyBag> StoredAccount::Settings() const
{
    // The bag is made even for an empty value, so the result is not null.
    auto settings = std::make_unique<CPropertyBag>();
    if (!value.empty())
        settings->Parse(value.data(), static_cast<unsigned>(value.size()));
    return settings;
}

std::vector<unsigned char> CAccountsData::Serialize(const std::vector<const SavedAccount*>& accounts,
                                                    const std::vector<StoredAccount>& kept)
{
    CPropertyBag all;
    for (const StoredAccount& account : kept)
        all.Insert(CPropertyItem(account.name, account.value.data(), static_cast<int>(account.value.size())));
    int ordinal = 0;
    for (const SavedAccount* account : accounts) {
        // The count runs on across protocols: accounts of A, B and A again are named A1, B2 and
        // A3.
        ++ordinal;
        // An account without settings is still stored, with an empty value.
        std::vector<unsigned char> value(account->settings ? account->settings->GetSerializedSize() : 0);
        if (!value.empty())
            account->settings->Serialize(value.data(), static_cast<unsigned>(value.size()));
        CJuxString name = account->protocol.GetString() + CJuxString(std::to_string(ordinal).c_str(), 65001);
        all.Insert(CPropertyItem(name, value.data(), static_cast<int>(value.size())));
    }
    std::vector<unsigned char> bytes(all.GetSerializedSize());
    if (!bytes.empty())
        all.Serialize(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

std::vector<StoredAccount> CAccountsData::Items(const void* data, unsigned size)
{
    std::vector<StoredAccount> items;
    CPropertyBag all;
    if (data && size)
        all.Parse(data, size);
    for (unsigned i = 0; const CPropertyItem* item = all.GetAt(i); ++i) {
        const unsigned char* bytes = item->GetData();
        // The bytes are copied because the outer bag is destroyed on return.
        items.push_back({item->GetName(), bytes ? std::vector<unsigned char>(bytes, bytes + item->GetLength())
                                                : std::vector<unsigned char>()});
    }
    return items;
}

std::vector<SavedAccount> CAccountsData::Parse(const void* data, unsigned size)
{
    std::vector<SavedAccount> accounts;
    for (const StoredAccount& item : Items(data, size))
        accounts.push_back({item.Protocol(), item.Settings()});
    return accounts;
}
