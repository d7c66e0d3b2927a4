/*
 * Keeps one callback for contact details pages and one for options pages, each replaced by the
 * next one set. The append functions copy it under a shared mutex and call it unlocked, so a
 * builder may itself call these functions. An empty builder or null list adds nothing.
 */
#include "JabberPageHooks.h"

#include <mutex>

namespace JabberPageHooks {

namespace {

std::mutex& Lock()
{
    // Built on first use, so the setters work even during static initialisation.
    static std::mutex lock;
    return lock;
}

PageBuilder& OptionsPages()
{
    static PageBuilder builder;
    return builder;
}

DetailsBuilder& DetailsPages()
{
    static DetailsBuilder builder;
    return builder;
}

}  // namespace

void SetDetailsPages(DetailsBuilder builder)
{
    std::lock_guard<std::mutex> lock(Lock());
    DetailsPages() = std::move(builder);
}

void AppendDetailsPages(JabberAccount& account, int contact, CJuxArray<DlgPageInfo>* pages)
{
    DetailsBuilder builder;
    {
        std::lock_guard<std::mutex> lock(Lock());
        builder = DetailsPages();
    }
    if (builder && pages)
        builder(account, contact, pages);
}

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
