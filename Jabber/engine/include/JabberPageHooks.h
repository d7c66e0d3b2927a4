// Where the account's dialog pages come from. The pages live in their own
// files of the plug-in and register their builders when the plug-in loads
// (a static object of theirs calls the setter); without them the account
// offers no pages.
#pragma once

#include <functional>

#include "CJuxArray.h"
#include "DlgPageInfo.h"

class JabberAccount;

namespace JabberPageHooks {

using PageBuilder = std::function<void(JabberAccount& account, CJuxArray<DlgPageInfo>* pages)>;

void SetOptionsPages(PageBuilder builder);
void AppendOptionsPages(JabberAccount& account, CJuxArray<DlgPageInfo>* pages);

// The details pages: contact 0 for the account's own details.
using DetailsBuilder = std::function<void(JabberAccount& account, int contact, CJuxArray<DlgPageInfo>* pages)>;
void SetDetailsPages(DetailsBuilder builder);
void AppendDetailsPages(JabberAccount& account, int contact, CJuxArray<DlgPageInfo>* pages);

}  // namespace JabberPageHooks
