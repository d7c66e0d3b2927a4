/*
 * Fills in the text for a status number, taking the localized one first and the built-in one from
 * the table otherwise.
 */
#include "StatusTable.h"

#include "JabberTexts.h"
#include "ProtocolStatus.h"

namespace StatusTable {

namespace {

struct Row {
    int status;
    int textId;
    const char16_t* text;
};

constexpr Row kRows[] = {
    {0, 12, u"Offline"},       {1, 3, u"Connection"},   {2, 13, u"Online"},    {3, 8, u"Invisible"},
    {5, 7, u"Free for chat"},  {6, 6, u"Evil"},          {7, 4, u"Depression"}, {8, 0, u"@ Home"},
    {9, 1, u"@ Work"},         {10, 9, u"Lunch"},        {11, 2, u"Away"},      {12, 10, u"Not available"},
    {13, 11, u"Occupied"},     {14, 5, u"Do not disturb"},
};

}  // namespace

void GetStatusInfo(int status, AccountStatusInfo& info)
{
    // The table has no row for 4; it is reported as 3, in the number as well as the text.
    if (status == 4)
        status = 3;
    // An unknown status such as 20 keeps its number, with empty text and no images.
    info.status = status;
    info.text = CJuxString();
    info.images.RemoveAll();
    for (const Row& row : kRows) {
        if (row.status == status) {
            info.text = JabberTexts::Get(row.textId, row.text);
            return;
        }
    }
}

}  // namespace StatusTable
