/*
 * Reads and writes typed values in a property bag by key. The fixed-width getters go through
 * GetExact and their setters through SetBinary, so both sides agree on the byte width. Setters
 * change an item already in the bag in place and insert a new one only when the key is missing. A
 * getter that fails leaves the caller's output untouched.
 */
#include "CPropertyAccess.h"

#include <cstring>

#include "CPropertyBag.h"

bool CPropertyAccess::GetBinary(const CPropertyBag& bag, const CJuxString& key, void* buffer, unsigned size)
{
    const CPropertyItem* item = bag.Find(key);
    // Too long a value is refused, not cut: 5 stored bytes with a size of 4 give false.
    if (!item || item->GetLength() > size)
        return false;
    // An empty value counts as read even when buffer is null; a buffer is needed only when there
    // are bytes to copy.
    if (item->GetLength() == 0)
        return true;
    if (!buffer)
        return false;
    std::memcpy(buffer, item->GetData(), item->GetLength());
    return true;
}

bool CPropertyAccess::GetString(const CPropertyBag& bag, const CJuxString& key, CJuxString& value)
{
    const CPropertyItem* item = bag.Find(key);
    if (!item || item->GetLength() == 0)
        return false;
    value = item->GetString();
    return true;
}

bool CPropertyAccess::GetExact(const CPropertyBag& bag, const CJuxString& key, void* value, unsigned size)
{
    const CPropertyItem* item = bag.Find(key);
    // A 2-byte value asked for through GetDword fails here; copying 4 bytes would read past its
    // end.
    if (!item || item->GetLength() != size)
        return false;
    // The machine is little-endian, like the stored form.
    std::memcpy(value, item->GetData(), size);
    return true;
}

bool CPropertyAccess::GetDword(const CPropertyBag& bag, const CJuxString& key, int& value)
{
    return GetExact(bag, key, &value, sizeof(value));
}

bool CPropertyAccess::GetWord(const CPropertyBag& bag, const CJuxString& key, short& value)
{
    return GetExact(bag, key, &value, sizeof(value));
}

bool CPropertyAccess::GetByte(const CPropertyBag& bag, const CJuxString& key, unsigned char& value)
{
    return GetExact(bag, key, &value, sizeof(value));
}

void CPropertyAccess::SetBinary(CPropertyBag& bag, const CJuxString& key, const void* data, int length)
{
    if (length > 0 && !data)
        return;
    if (CPropertyItem* item = bag.Find(key)) {
        item->SetBinary(data, length);
        return;
    }
    bag.InsertOwned(std::make_unique<CPropertyItem>(key, data, length));
}

void CPropertyAccess::SetString(CPropertyBag& bag, const CJuxString& key, const CJuxString& value)
{
    if (CPropertyItem* item = bag.Find(key)) {
        item->SetString(value);
        return;
    }
    // Created empty and then filled by SetString, so new and existing items store text the same
    // way.
    auto item = std::make_unique<CPropertyItem>(key, nullptr, 0);
    item->SetString(value);
    bag.InsertOwned(std::move(item));
}

void CPropertyAccess::SetDword(CPropertyBag& bag, const CJuxString& key, int value)
{
    SetBinary(bag, key, &value, sizeof(value));
}

void CPropertyAccess::SetWord(CPropertyBag& bag, const CJuxString& key, short value)
{
    SetBinary(bag, key, &value, sizeof(value));
}

void CPropertyAccess::SetByte(CPropertyBag& bag, const CJuxString& key, unsigned char value)
{
    SetBinary(bag, key, &value, sizeof(value));
}
