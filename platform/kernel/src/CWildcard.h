// Matches a name against a pattern with '*' (any run) and '?' (one unit).
// Case-sensitive; "*.*" matches every name, as on the device.
#pragma once

#include <string>

class CWildcard
{
public:
    static bool HasWildcards(const std::u16string& pattern);
    static bool Matches(const std::u16string& pattern, const std::u16string& name);
};
