/*
 * Turns numeric login, close and list-edit codes into text for the user. The tables map a code to
 * a text id and an English default. Get asks the installed text source for the id first and falls
 * back to the English. The source is one global pointer shared by all callers.
 */
#include "CVupTexts.h"

#include "IVupTextSource.h"
#include "VupText.h"

#include <atomic>

namespace {

// Atomic, so one thread can replace the source while another looks up a text; it does not keep the
// source alive.
std::atomic<IVupTextSource*> g_source{nullptr};

struct CodeText {
    unsigned code;
    int id;
    const char* english;
};

// Codes 1 to 30 have id code + 116, but 31 and 33 have no row, so 32 maps to 147 and 34 to 148.
const CodeText kLoginErrors[] = {
    {1, 117, "Invalid UIN or password"},
    {2, 118, "Service temporarily unavailable"},
    {3, 119, "Unknown error"},
    {4, 120, "Incorrect UIN or password, re-enter"},
    {5, 121, "Mismatch UIN or password, re-enter"},
    {6, 122, "Internal client error (bad input to authorizer)"},
    {7, 123, "Invalid account"},
    {8, 124, "Deleted account"},
    {9, 125, "Expired account"},
    {10, 126, "No access to database"},
    {11, 127, "No access to resolver"},
    {12, 128, "Invalid database fields"},
    {13, 129, "Bad database status"},
    {14, 130, "Bad resolver status"},
    {15, 131, "Internal error"},
    {16, 132, "Service temporarily offline"},
    {17, 133, "Suspended account"},
    {18, 134, "DB send error"},
    {19, 135, "DB link error"},
    {20, 136, "Reservation map error"},
    {21, 137, "Reservation link error"},
    {22, 138, "The users num connected from this IP has reached the maximum"},
    {23, 139, "The users num connected from this IP has reached the maximum (reservation)"},
    {24, 140, "Rate limit exceeded (reservation). Please try to reconnect in a few minutes"},
    {25, 141, "User too heavily warned"},
    {26, 142, "Reservation timeout"},
    {27, 143, "You are using an older version of Jux. Upgrade required"},
    {28, 144, "You are using an older version of Jux. Upgrade recommended"},
    {29, 145, "Rate limit exceeded. Please try to reconnect in a few minutes"},
    {30, 146, "Can't register on the Vup network. Reconnect in a few minutes"},
    {32, 147, "Invalid SecurID"},
    {34, 148, "Account suspended because of your age (age < 13)"},
};

const CodeText kListEditResults[] = {
    {0x0002, 111, "Item not found"},
    {0x0003, 112, "Item already exist"},
    {0x000A, 113, "Error adding item"},
    {0x000C, 114, "Can't add item (limit of this type of items exceeded)"},
    {0x000D, 115, "Trying to add Vup contact to AIM list"},
    {0x000E, 116, "Contact is authorization required"},
};

// N is deduced from the table, so a new row needs no other change. List-edit code 0x000A finds id
// 113.
template <size_t N>
CJuxString Lookup(const CodeText (&table)[N], unsigned code)
{
    for (const CodeText& row : table) {
        if (row.code == code)
            return CVupTexts::Get(row.id, row.english);
    }
    // An unknown code gives an empty string, which callers can tell from a real text.
    return CJuxString();
}

}  // namespace

// No ownership is taken: the source must outlive its use here. Null brings back the English texts.
void CVupTexts::SetSource(IVupTextSource* source)
{
    g_source.store(source);
}

CJuxString CVupTexts::Get(int id, const char* englishFallback)
{
    CJuxString text;
    if (Find(id, text))
        return text;
    return VupText::FromAscii(englishFallback);
}

bool CVupTexts::Find(int id, CJuxString& out)
{
    // Loaded once, so the null test and the call use the same pointer even if SetSource runs in
    // between.
    IVupTextSource* source = g_source.load();
    CJuxString text;
    if (!source || !source->GetString(id, text))
        return false;
    // out changes only on success, so a failed lookup keeps the caller's value.
    out = text;
    return true;
}

CJuxString CVupTexts::LoginErrorText(unsigned code)
{
    return Lookup(kLoginErrors, code);
}

// Unlike the table lookups, this gives a text for each code: 1 means another login, and the rest
// share one message.
CJuxString CVupTexts::CloseReasonText(unsigned code)
{
    if (code == 1)
        return Get(149, "Your account used on another computer");
    return Get(150, "Server error");
}

CJuxString CVupTexts::ListEditResultText(unsigned code)
{
    return Lookup(kListEditResults, code);
}
