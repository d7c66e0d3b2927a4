// Event argument carrying a copy of a SearchResultInfo ("Search result").
// Header-only: every module that sends one gets its own class of this layout.
#pragma once

#include <new>

#include "CEventArg.h"
#include "SearchResultInfo.h"

class CSearchResultEventArg : public CEventArg {
public:
    explicit CSearchResultEventArg(const SearchResultInfo& info) : m_info(info) {}

    const SearchResultInfo& GetInfo() const { return m_info; }

protected:
    ~CSearchResultEventArg() override = default;

private:
    SearchResultInfo m_info;
};

// A new heap argument holding a copy of the record; null when memory runs out.
inline CSearchResultEventArg* CreateSearchResultEventArg(const SearchResultInfo& info)
{
    return new (std::nothrow) CSearchResultEventArg(info);
}
