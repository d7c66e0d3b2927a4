// Where a Vup account's dialog pages come from. The page files of the
// plug-in register one builder per page request ("Get options dlg info",
// "Get account details dlg info", ...) when the plug-in loads; the account
// hands such a request to its builder, on the account's queue thread.
// Without a builder the account offers no pages for that request.
#pragma once

#include "CJuxString.h"

class CEventArg;
class VupAccount;

namespace VupPageHooks {

// Gets the request's two arguments as the account received them.
using Builder = void (*)(VupAccount& account, CEventArg* first, CEventArg* second);

// Registers the builder of a request; null removes it.
void Set(const char16_t* request, Builder builder);
// Runs the request's builder; false when none is registered.
bool Build(VupAccount& account, const CJuxString& request, CEventArg* first, CEventArg* second);

}  // namespace VupPageHooks
