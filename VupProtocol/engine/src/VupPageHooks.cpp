/*
 * Keeps a locked table from request names to builder functions: Set adds, replaces or removes an
 * entry, and Build runs the one that matches.
 */
#include "VupPageHooks.h"

#include <map>
#include <mutex>
#include <string>

namespace VupPageHooks {

namespace {

std::mutex g_lock;

// Made on first use; callers hold g_lock while they touch the map.
std::map<std::u16string, Builder>& Builders()
{
    static std::map<std::u16string, Builder> builders;
    return builders;
}

}  // namespace

void Set(const char16_t* request, Builder builder)
{
    if (!request)
        return;
    std::lock_guard<std::mutex> lock(g_lock);
    if (builder)
        Builders()[request] = builder;
    else
        Builders().erase(request);
}

bool Build(VupAccount& account, const CJuxString& request, CEventArg* first, CEventArg* second)
{
    Builder builder = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = Builders().find(std::u16string(request.GetUnits() ? request.GetUnits() : u"",
                                                    static_cast<size_t>(request.GetLength())));
        if (found == Builders().end())
            return false;
        builder = found->second;
    }
    // Runs after the lock is released, so a builder may call Set or Build itself.
    builder(account, first, second);
    return true;
}

}  // namespace VupPageHooks
