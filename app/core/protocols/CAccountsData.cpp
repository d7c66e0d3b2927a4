#include "CAccountsData.h"

#include <string>

#include "CPropertyItem.h"

std::vector<unsigned char> CAccountsData::Serialize(const std::vector<const SavedAccount*>& accounts)
{
    CPropertyBag all;
    int ordinal = 0;
    for (const SavedAccount* account : accounts) {
        ++ordinal;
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

std::vector<SavedAccount> CAccountsData::Parse(const void* data, unsigned size)
{
    std::vector<SavedAccount> accounts;
    CPropertyBag all;
    if (data && size)
        all.Parse(data, size);
    for (unsigned i = 0; const CPropertyItem* item = all.GetAt(i); ++i) {
        SavedAccount account;
        account.protocol.SetString(item->GetName());
        account.settings = std::make_unique<CPropertyBag>();
        if (item->GetLength())
            account.settings->Parse(item->GetData(), item->GetLength());
        accounts.push_back(std::move(account));
    }
    return accounts;
}
