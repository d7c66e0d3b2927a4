// The Vup account's search pages in the program's user search dialog: by
// number, by e-mail and the two white-pages pages. Their stores write the
// account's search criteria; "Search" then sends the request of the page
// the user chose. The pages register themselves for "Get find user dlg
// info" when the plug-in loads. GUI thread only.
#pragma once

#include <windows.h>

#include "CJuxArray.h"
#include "DlgPageInfo.h"

namespace SearchPages {

// The page templates.
constexpr int ByNumberDialog = 101;
constexpr int ByEmailDialog = 102;
constexpr int GlobalDialog1 = 103;
constexpr int GlobalDialog2 = 104;

// One row of the age combo: its label and the range it searches.
struct AgeRange {
    const char16_t* label;
    BYTE minimum;
    BYTE maximum;
};
constexpr int AgeRangeCount = 8;
extern const AgeRange AgeRangeTable[AgeRangeCount];

// The four pages, in tab order.
void AppendPages(CJuxArray<DlgPageInfo>& pages);

DlgPageResult SearchByNumberPageExchange(HWND page, int direction, int accountNo);
DlgPageResult SearchByEmailPageExchange(HWND page, int direction, int accountNo);
DlgPageResult GlobalSearchPage1Exchange(HWND page, int direction, int accountNo);
DlgPageResult GlobalSearchPage2Exchange(HWND page, int direction, int accountNo);

}  // namespace SearchPages
