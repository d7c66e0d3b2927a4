// A contact's chat page as the history viewer holds it: looked up again at
// each use, so a page closed while the viewer runs (the contact deleted or
// moved) is simply no longer there, and one opened again takes the quotes.
//
// GUI thread only.
#pragma once

#include <functional>
#include <utility>

#include "IChatLogOwner.h"

class CChatPageLink final : public IChatLogOwner {
public:
    explicit CChatPageLink(std::function<IChatLogOwner*()> find) : m_find(std::move(find)) {}

    HWND GetOwnerWindow() override
    {
        IChatLogOwner* page = m_find();
        return page ? page->GetOwnerWindow() : nullptr;
    }
    void InsertText(const WCHAR* text) override
    {
        if (IChatLogOwner* page = m_find())
            page->InsertText(text);
    }

private:
    std::function<IChatLogOwner*()> m_find;
};
