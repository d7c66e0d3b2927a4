// A text of the program's language pack by its id, or the English text given
// when the pack has none. Lets code below the appearance manager speak the
// user's language without knowing the manager.
#pragma once

#include <functional>

#include "CJuxString.h"

using TextLookup = std::function<CJuxString(int id, const char16_t* english)>;

// The English text itself when no lookup is given.
inline CJuxString LookUpText(const TextLookup& lookup, int id, const char16_t* english)
{
    return lookup ? lookup(id, english) : CJuxString(english);
}
