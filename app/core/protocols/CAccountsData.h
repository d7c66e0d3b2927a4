// The "Accounts data" value: a property bag with one item per account, named
// by the protocol GUID text followed by a decimal ordinal (1, 2, ... in account
// number order across all protocols), whose value is the account's serialized
// settings bag. Bags keep names in text order, so accounts come back grouped by
// protocol and, within one, in the text order of the ordinals (1, 10, 11, 2).
#pragma once

#include <memory>
#include <vector>

#include "CPropertyBag.h"
#include "JUX_GUID.h"

struct SavedAccount {
    JUX_GUID protocol{};
    std::unique_ptr<CPropertyBag> settings;
};

// An item of "Accounts data" as it is stored: kept byte for byte for an
// account that was not re-created this run (its plug-in did not load).
struct StoredAccount {
    CJuxString name;
    std::vector<unsigned char> value;

    JUX_GUID Protocol() const;
    std::unique_ptr<CPropertyBag> Settings() const;
};

class CAccountsData {
public:
    // Accounts in number order in, serialized bag out; kept items go in
    // under their own names, as they were.
    static std::vector<unsigned char> Serialize(const std::vector<const SavedAccount*>& accounts,
                                                const std::vector<StoredAccount>& kept = {});
    // The stored items in the order they are to be re-created.
    static std::vector<StoredAccount> Items(const void* data, unsigned size);
    // The accounts in the order they are to be re-created. A name that is no
    // GUID gives the all-zero GUID; a malformed value gives empty settings.
    static std::vector<SavedAccount> Parse(const void* data, unsigned size);
};
