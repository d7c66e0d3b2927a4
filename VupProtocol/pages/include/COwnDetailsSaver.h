// Compares the controls of an own-details page with the account's stored
// details and collects every changed field as a TLV of the save request.
// With apply, changed values are also written to the settings; without it
// the saver only finds out whether anything changed.
// GUI thread (the page's).
#pragma once

#include <windows.h>

#include <string>

#include "CJuxString.h"
#include "CTLVCol.h"

class IVupSettingsStore;
class LookupTable;

class COwnDetailsSaver {
public:
    static constexpr int MaxText = 254;
    static constexpr int MaxNote = 1023;

    COwnDetailsSaver(IVupSettingsStore& store, int account, HWND page, bool apply)
        : m_store(store), m_account(account), m_page(page), m_apply(apply)
    {
    }

    // A text edit: TLV of the text in code page 1251 with its length.
    void SaveString(const char16_t* key, int control, WORD tlv);
    // The e-mail: the same with one more zero byte.
    void SaveEmail(const char16_t* key, int control, WORD tlv);
    // The work zip: stored as text, sent as its leading number (32-bit).
    void SaveZip(const char16_t* key, int control, WORD tlv);
    // A code combo; wide keys hold 16 bits, the others one byte.
    void SaveCode(const char16_t* key, int control, WORD tlv, bool wide);
    // The birthday picker against the stored year, month and day; the keys
    // themselves are left to the network's answer.
    void SaveBirthday(int control, WORD tlv);
    // The four interest rows: all four go when any changed.
    void SaveInterests(const int combos[4], const int edits[4], WORD tlv);

    const CTLVCol& Fields() const { return m_fields; }

    // The control's text, cut to limit units.
    static CJuxString ControlText(HWND page, int control, int limit);

private:
    CJuxString StoredString(const char16_t* key);
    WORD StoredNumber(const char16_t* key, bool wide);
    void Add(WORD tlv, const std::string& value);

    IVupSettingsStore& m_store;
    int m_account;
    HWND m_page;
    bool m_apply;
    CTLVCol m_fields;
};
