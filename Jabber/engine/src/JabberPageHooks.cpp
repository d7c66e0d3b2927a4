#include "JabberPageHooks.h"

#include <mutex>

namespace JabberPageHooks {

namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

PageBuilder& OptionsPages()
{
    static PageBuilder builder;
    return builder;
}

}  // namespace

void SetOptionsPages(PageBuilder builder)
{
    std::lock_guard<std::mutex> lock(Lock());
    OptionsPages() = std::move(builder);
}

void AppendOptionsPages(JabberAccount& account, CJuxArray<DlgPageInfo>* pages)
{
    PageBuilder builder;
    {
        std::lock_guard<std::mutex> lock(Lock());
        builder = OptionsPages();
    }
    if (builder && pages)
        builder(account, pages);
}

}  // namespace JabberPageHooks
