// A plug-in that offers one dialog page from its own resources.
#include <windows.h>

#include "DlgPageInfo.h"

namespace {

constexpr int kPage = 300;
constexpr int kValue = 1002;

CJuxString g_value(u"from the module");

DlgPageResult Exchange(HWND page, int direction, int)
{
    if (direction == kDlgPageLoad) {
        SetDlgItemTextW(page, kValue, g_value);
    } else if (direction == kDlgPageStore) {
        WCHAR text[64] = {};
        GetDlgItemTextW(page, kValue, text, 64);
        g_value = CJuxString(text);
    }
    return DlgPageResult{};
}

}  // namespace

extern "C" void PageModuleFill(DlgPageInfo* page, HINSTANCE self)
{
    page->title = CJuxString(u"Module");
    page->module = self;
    page->dialogId = kPage;
    page->exchange = &Exchange;
    page->command = &DlgPageNoCommand;
}

// The stored value, as UTF-16 into out.
extern "C" void PageModuleValue(WCHAR* out, int size)
{
    int i = 0;
    for (; i + 1 < size && i < g_value.GetLength(); ++i)
        out[i] = g_value.GetUnits()[i];
    out[i] = 0;
}
