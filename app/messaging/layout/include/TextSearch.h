// Searching the chat log's texts. Character classes and case folding come
// from our own tables, so results do not depend on the C library's locale.
#pragma once

#include <windows.h>

#include "FindOptions.h"

namespace Layout {

// White space of Unicode (tabs, line breaks, spaces of every width).
bool IsSpaceChar(WCHAR c);
// White space or punctuation: what may stand beside a whole word.
bool IsSpaceOrPunct(WCHAR c);

// First acceptable occurrence of the needle in haystack[0, n) that starts at
// or after `from`, or -1. The whole-word test looks at the characters beside
// the occurrence in the whole haystack; its ends count as boundaries. An
// empty needle is never found.
int FindText(const WCHAR* haystack, int n, int from, const WCHAR* needle, int needleLength,
             const FindOptions& options);

}  // namespace Layout
