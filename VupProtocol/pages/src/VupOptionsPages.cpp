/*
 * Appends two option pages to a list and provides input helpers for them: one turns typed text
 * into an account id, another into a port. A process-wide atomic flag, false at first, holds the
 * show-password choice.
 */
#include "VupOptionsPages.h"

#include <atomic>

#include "CVupTexts.h"
#include "VupModule.h"
#include "VupPageIds.h"

namespace VupOptionsPages {

namespace {

std::atomic<bool> g_showPassword{false};

DlgPageInfo Page(int titleId, const char* title, int dialogId, DlgPageExchangeProc exchange,
                 DlgPageCommandProc command)
{
    DlgPageInfo page;
    page.title = CVupTexts::Get(titleId, title);
    page.image = -1;
    page.module = VupModuleInstance();
    page.dialogId = dialogId;
    page.exchange = exchange;
    page.command = command;
    return page;
}

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

}  // namespace

void Append(CJuxArray<DlgPageInfo>* pages)
{
    if (!pages)
        return;
    pages->Append(Page(49, "Account", IDD_VUP_ACCOUNT_PAGE, &AccountPageExchange, &AccountPageCommand));
    pages->Append(Page(53, "Connection", IDD_VUP_CONNECTION_PAGE, &ConnectionPageExchange, &ConnectionPageCommand));
}

bool GetShowPassword() { return g_showPassword.load(); }

void SetShowPassword(bool show) { g_showPassword.store(show); }

// Returns 1 and the text unchanged when it contains an @, otherwise 0 and just its digits, so
// "123-456" becomes "123456". Without a digit the result is -1 and `out` keeps its old value.
int NormalizeAccountId(const CJuxString& text, CJuxString& out)
{
    const WCHAR* units = text.GetUnits();
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        if (units[i] == u'@') {
            out = text;
            return 1;
        }
    }
    std::u16string digits;
    for (int i = 0; i < length; ++i) {
        if (IsDigit(units[i]))
            digits.push_back(units[i]);
    }
    if (digits.empty())
        return -1;
    out = CJuxString(digits.c_str());
    return 0;
}

// Returns 0 for anything but digits up to 65535, so 0 doubles as the mark of an unusable port.
// Testing the limit after each digit keeps `value` below 655360.
int ParsePort(const CJuxString& text)
{
    const WCHAR* units = text.GetUnits();
    const int length = text.GetLength();
    if (length == 0)
        return 0;
    long value = 0;
    for (int i = 0; i < length; ++i) {
        if (!IsDigit(units[i]))
            return 0;
        value = value * 10 + (units[i] - u'0');
        if (value > 65535)
            return 0;
    }
    return static_cast<int>(value);
}

}  // namespace VupOptionsPages
