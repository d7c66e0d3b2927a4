/*
 * Makes event arguments that carry a text; the factory returns null when allocation fails.
 */
#include "CEventArgString.h"

#include <new>

CEventArgString::CEventArgString(const CJuxString& text) : m_text(text) {}

CEventArgString::~CEventArgString() = default;

CEventArgString* CreateStringEventArg(const CJuxString& text)
{
    return new (std::nothrow) CEventArgString(text);
}
