/*
 * Compares the controls of one details page with the account's stored values and turns each
 * difference into a TLV for a save request. A Save method reads its control, returns early when
 * the value equals the stored one, and otherwise appends the encoded value to m_fields through
 * Add. Writes to the store happen only with m_apply set; without it the same calls are a dry run
 * whose collected fields merely tell whether something on the page was changed.
 */
#include "COwnDetailsSaver.h"

#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "IVupSettingsStore.h"
#include "LookupTable.h"
#include "VupDetailKeys.h"
#include "VupText.h"

namespace {

// Low byte first: 0x0154 goes out as 54 01. Bits above the sixteenth are dropped, so larger values
// must be split by the caller.
void PutLE16(std::string& out, unsigned value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The text as the network keeps it: 16-bit length counting the closing
// zero, the bytes in code page 1251, the zero.
std::string Lnts(const CJuxString& text)
{
    std::string bytes = VupText::Encode(text, VupText::CodePageCyrillic);
    // The cut keeps the counted length within 16 bits: at most 0xFFF0 + 1 = 0xFFF1. It also leaves
    // room for the bytes callers put around the text, so that Add can still hold the whole size in
    // a WORD.
    if (bytes.size() > 0xFFF0)
        bytes.resize(0xFFF0);
    std::string out;
    // The length counts the closing zero but not itself: "ab" becomes 03 00 61 62 00, and an empty
    // text 01 00 00.
    PutLE16(out, static_cast<unsigned>(bytes.size() + 1));
    out += bytes;
    out.push_back('\0');
    return out;
}

std::string Code(WORD code)
{
    std::string out;
    PutLE16(out, code);
    return out;
}

}  // namespace

CJuxString COwnDetailsSaver::ControlText(HWND page, int control, int limit)
{
    // One unit more than the limit, for the closing zero. The buffer starts zeroed, so a control
    // that yields no text gives an empty string.
    std::vector<WCHAR> buffer(static_cast<size_t>(limit) + 1, 0);
    GetDlgItemTextW(page, control, buffer.data(), limit + 1);
    return CJuxString(buffer.data());
}

CJuxString COwnDetailsSaver::StoredString(const char16_t* key)
{
    CJuxString value;
    m_store.GetString(m_account, CJuxString(key), value);
    return value;
}

// A missing number reads as 0, so "never stored" and "stored as 0" compare equal and neither
// counts as a change against a control that shows nothing.
WORD COwnDetailsSaver::StoredNumber(const char16_t* key, bool wide)
{
    if (wide) {
        WORD value = 0;
        return m_store.GetWord(m_account, CJuxString(key), value) ? value : 0;
    }
    BYTE value = 0;
    return m_store.GetByte(m_account, CJuxString(key), value) ? value : 0;
}

void COwnDetailsSaver::Add(WORD tlv, const std::string& value)
{
    m_fields.push_back(CTLV(tlv, static_cast<WORD>(value.size()), reinterpret_cast<const unsigned char*>(value.data())));
}

void COwnDetailsSaver::SaveString(const char16_t* key, int control, WORD tlv)
{
    CJuxString text = ControlText(m_page, control, MaxText);
    if (text == StoredString(key))
        return;
    if (m_apply)
        m_store.SetString(m_account, CJuxString(key), text);
    Add(tlv, Lnts(text));
}

void COwnDetailsSaver::SaveEmail(const char16_t* key, int control, WORD tlv)
{
    CJuxString text = ControlText(m_page, control, MaxText);
    if (text == StoredString(key))
        return;
    if (m_apply)
        m_store.SetString(m_account, CJuxString(key), text);
    // An e-mail carries one more byte after the text, here zero: "a" becomes 02 00 61 00 00.
    Add(tlv, Lnts(text) + std::string(1, '\0'));
}

void COwnDetailsSaver::SaveZip(const char16_t* key, int control, WORD tlv)
{
    CJuxString text = ControlText(m_page, control, MaxText);
    if (text == StoredString(key))
        return;
    if (m_apply)
        m_store.SetString(m_account, CJuxString(key), text);
    // Digits up to the first other character; 0 when there are none.
    DWORD number = 0;
    // The length is tested before the units are touched, so an empty text never reads them. "12a4"
    // gives 12.
    for (int i = 0; i < text.GetLength() && text.GetUnits()[i] >= u'0' && text.GetUnits()[i] <= u'9'; ++i)
        number = number * 10 + static_cast<DWORD>(text.GetUnits()[i] - u'0');
    std::string value;
    // A 32-bit number, low half first: 190000 is 0x2E630 and goes out as 30 E6 02 00.
    PutLE16(value, number & 0xFFFF);
    PutLE16(value, number >> 16);
    Add(tlv, value);
}

// The wide flag picks a word or a byte in the store, and must match the way the key is read
// elsewhere. The network value is two bytes in both cases.
void COwnDetailsSaver::SaveCode(const char16_t* key, int control, WORD tlv, bool wide)
{
    const WORD stored = StoredNumber(key, wide);
    const WORD chosen = static_cast<WORD>(SelectedCode(m_page, control));
    if (stored == chosen)
        return;
    if (m_apply) {
        if (wide)
            m_store.SetWord(m_account, CJuxString(key), chosen);
        else
            m_store.SetByte(m_account, CJuxString(key), static_cast<BYTE>(chosen));
    }
    Add(tlv, Code(chosen));
}

void COwnDetailsSaver::SaveBirthday(int control, WORD tlv)
{
    HWND picker = GetDlgItem(m_page, control);
    if (!picker)
        return;
    const WORD year = StoredNumber(VupDetailKeys::BirthYear, true);
    const WORD month = StoredNumber(VupDetailKeys::BirthMonth, false);
    const WORD day = StoredNumber(VupDetailKeys::BirthDay, false);
    SYSTEMTIME date{};
    // A picker without a date counts as all zeros, the same as a birthday missing from the store,
    // so leaving it unset sends nothing. Clearing a stored birthday differs and sends three zero
    // words.
    if (DateTime_GetSystemtime(picker, &date) != GDT_VALID)
        date = SYSTEMTIME{};
    if (date.wYear == year && date.wMonth == month && date.wDay == day)
        return;
    Add(tlv, Code(date.wYear) + Code(date.wMonth) + Code(date.wDay));
}

// The four rows go out together: one changed row sends all four, each as its own TLV of the same
// type.
void COwnDetailsSaver::SaveInterests(const int combos[4], const int edits[4], WORD tlv)
{
    WORD categories[4];
    CJuxString keywords[4];
    bool changed = false;
    for (int row = 0; row < 4; ++row) {
        // Both values are read before the comparison, which stops evaluating once a change is
        // found; the later rows must still be filled in because they are sent too.
        categories[row] = static_cast<WORD>(SelectedCode(m_page, combos[row]));
        keywords[row] = ControlText(m_page, edits[row], MaxText);
        changed = changed || categories[row] != StoredNumber(VupDetailKeys::Interest[row], true) ||
                  keywords[row] != StoredString(VupDetailKeys::InterestKeys[row]);
    }
    if (!changed)
        return;
    for (int row = 0; row < 4; ++row) {
        if (m_apply) {
            m_store.SetWord(m_account, CJuxString(VupDetailKeys::Interest[row]), categories[row]);
            m_store.SetString(m_account, CJuxString(VupDetailKeys::InterestKeys[row]), keywords[row]);
        }
        Add(tlv, Code(categories[row]) + Lnts(keywords[row]));
    }
}
