// The shape both option pages share: fill the page from its live account,
// or check it and, when storing, store it. A page whose account is gone does
// nothing and succeeds. GUI thread only.
#pragma once

#include "CVupPlugin.h"
#include "DlgPageInfo.h"
#include "VupAccount.h"

namespace VupPageExchange {

// fill(page, account); check(page, values) -> DlgPageResult;
// store(page, account, values).
template <class Values, class Fill, class Check, class Store>
DlgPageResult WithAccount(HWND page, int direction, int accountNo, Fill fill, Check check, Store store)
{
    std::shared_ptr<VupAccount> account = CVupPlugin::Instance().FindAccount(accountNo);
    if (!account)
        return DlgPageResult{};
    if (direction == kDlgPageLoad) {
        fill(page, *account);
        return DlgPageResult{};
    }
    Values values{};
    DlgPageResult result = check(page, values);
    if (!result.failed && direction == kDlgPageStore)
        store(page, *account, values);
    return result;
}

}  // namespace VupPageExchange
