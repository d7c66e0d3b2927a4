/*
 * Copies values between a caller's memory and the items of a property bag. The getters check the
 * item and the caller's room before they write anything; the setters share FindOrCreate. No lock
 * is taken here, so the caller must hold the one that guards the bag.
 */
#include "CAccountSettings.h"

#include <cstring>

#include "CPropertyBag.h"
#include "CPropertyItem.h"

namespace {

// The item is looked up again after the insertion to get the bag's own copy; the result can still
// be null, which the setters check.
CPropertyItem* FindOrCreate(CPropertyBag& bag, const CJuxString& key)
{
    CPropertyItem* item = bag.Find(key);
    if (!item) {
        bag.Insert(CPropertyItem(key, nullptr, 0));
        item = bag.Find(key);
    }
    return item;
}

}  // namespace

bool CAccountSettings::GetSize(CPropertyBag& bag, const CJuxString& key, int* size)
{
    const CPropertyItem* item = bag.Find(key);
    if (!item || !size)
        return false;
    *size = static_cast<int>(item->GetLength());
    return true;
}

bool CAccountSettings::GetBinary(CPropertyBag& bag, const CJuxString& key, void* buffer, unsigned* size)
{
    const CPropertyItem* item = bag.Find(key);
    // On entry *size is the room, on success the stored length: 4 stored bytes fit a room of 8 and
    // set it to 4, while a room of 3 fails and stays 3.
    if (!item || !size || *size < item->GetLength() || (!buffer && item->GetLength()))
        return false;
    if (item->GetLength())
        std::memcpy(buffer, item->GetData(), item->GetLength());
    *size = item->GetLength();
    return true;
}

bool CAccountSettings::GetString(CPropertyBag& bag, const CJuxString& key, CJuxString& value)
{
    const CPropertyItem* item = bag.Find(key);
    if (!item)
        return false;
    value = item->GetString();
    return true;
}

bool CAccountSettings::GetFixed(CPropertyBag& bag, const CJuxString& key, void* value, unsigned width)
{
    const CPropertyItem* item = bag.Find(key);
    if (!item || !value || item->GetLength() != width)
        return false;
    std::memcpy(value, item->GetData(), width);
    return true;
}

void CAccountSettings::SetBinary(CPropertyBag& bag, const CJuxString& key, const void* data, int size)
{
    // Null data with size 0 is let through and stores an empty value.
    if (size < 0 || (!data && size > 0))
        return;
    if (CPropertyItem* item = FindOrCreate(bag, key))
        item->SetBinary(data, size);
}

void CAccountSettings::SetString(CPropertyBag& bag, const CJuxString& key, const CJuxString& value)
{
    if (CPropertyItem* item = FindOrCreate(bag, key))
        item->SetString(value);
}
