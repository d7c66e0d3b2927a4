/*
 * Builds the descriptors of the account's option pages and offers them to the accounts through a
 * hook that is set while the library is loaded. The hook's callback runs AppendOptionsPages, which
 * pairs each dialog template in this module with the exchange and command functions of its page.
 * The rest are small control helpers the pages call when they load and store; ItemNumber reads its
 * text through ItemText.
 */
#include "OptionsPages.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <vector>

#include "JabberPageHooks.h"
#include "JabberTexts.h"

namespace JabberPages {

HINSTANCE ModuleInstance()
{
    // The loader's handle of the library that holds this function, found
    // by its path without keeping a reference.
    static const HINSTANCE instance = [] {
        // The link map gives the path under which the loader knows this library. The main program
        // has an empty name there, so that case falls back to the program's own module.
        Dl_info info{};
        struct link_map* map = nullptr;
        if (!dladdr1(reinterpret_cast<void*>(&ModuleInstance), &info, reinterpret_cast<void**>(&map),
                     RTLD_DL_LINKMAP) ||
            !map || !map->l_name || !map->l_name[0])
            return GetModuleHandleW(nullptr);
        // RTLD_NOLOAD yields a handle only if the library is already loaded, so no second copy can
        // come in. It still counts a reference, which the dlclose below gives back; the handle
        // stays valid because this very code keeps running from the library.
        void* handle = dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD);
        if (!handle)
            return GetModuleHandleW(nullptr);
        dlclose(handle);
        return static_cast<HINSTANCE>(handle);
    }();
    return instance;
}

namespace {

DlgPageInfo Page(int titleId, const char16_t* title, int dialogId, DlgPageExchangeProc exchange,
                 DlgPageCommandProc command)
{
    DlgPageInfo page;
    page.title = JabberTexts::Get(titleId, title);
    page.module = ModuleInstance();
    page.dialogId = dialogId;
    page.exchange = exchange;
    page.command = command;
    return page;
}

}  // namespace

void AppendOptionsPages(CJuxArray<DlgPageInfo>* pages)
{
    if (!pages)
        return;
    pages->Append(Page(14, u"Account", AccountDialog, &AccountPageProc, &AccountPageCommand));
    pages->Append(Page(22, u"Expert", ExpertDialog, &ExpertPageProc, &ExpertPageCommand));
}

void SetLabel(HWND page, int control, int textId, const char16_t* fallback)
{
    CJuxString text = JabberTexts::Get(textId, fallback);
    SetDlgItemTextW(page, control, text.GetUnits() ? text.GetUnits() : u"");
}

CJuxString ItemText(HWND page, int control, int limit)
{
    // One unit more than the limit leaves room for the terminating zero, and an empty control
    // yields an empty string.
    std::vector<WCHAR> text(static_cast<size_t>(limit) + 1, 0);
    GetDlgItemTextW(page, control, text.data(), limit + 1);
    return CJuxString(text.data());
}

// Takes plain decimal digits from 0 to 65535; a sign, a space or an empty field gives false and
// leaves *value untouched, so callers can keep what they had.
bool ItemNumber(HWND page, int control, int* value)
{
    CJuxString text = ItemText(page, control, 15);
    if (text.GetLength() == 0)
        return false;
    long number = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        WCHAR c = text.GetUnits()[i];
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
        // Checked after each digit, so the number never grows beyond 655359 and cannot overflow.
        if (number > 65535)
            return false;
    }
    *value = static_cast<int>(number);
    return true;
}

void EnableItems(HWND page, const int* controls, int count, bool enable)
{
    for (int i = 0; i < count; ++i)
        EnableWindow(GetDlgItem(page, controls[i]), enable ? TRUE : FALSE);
}

namespace {

// Registers the pages with the accounts when the plug-in loads.
struct Registration {
    Registration()
    {
        JabberPageHooks::SetOptionsPages(
            [](JabberAccount&, CJuxArray<DlgPageInfo>* pages) { AppendOptionsPages(pages); });
    }
    // Takes the callback away when the library's statics are destroyed, since its code goes with
    // the library.
    ~Registration() { JabberPageHooks::SetOptionsPages(nullptr); }
};
Registration g_registration;

}  // namespace

}  // namespace JabberPages
